// The sharing program's main window against a scripted chooser: a row per
// listed scanner tied to its scanner-array record, new scanners taken in
// at the 5-second refresh, the selection following the scanner, the
// chooser missing or failing, Setting, and what a reopening keeps.
#include <gtest/gtest.h>

#include <mutex>

#include "netshare/nud_records.h"
#include "platform/ui/controls.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/window.h"
#include "tests/netshare/windows_fixture.h"

namespace netshare_test {
namespace {

using netshare::CMainDialog;

class MainWindow : public WindowsFixture {
protected:
    void open() {
        frame().OnOpen();
        pump();
    }
    // A click on the list's row, as the user makes it.
    void select_row(int row) {
        platform::CListCtrl& list = list_control();
        list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list.SetSelectionMark(row);
        platform::NMITEMACTIVATE click{};
        click.hdr.hwndFrom = list.GetSafeHwnd();
        click.hdr.idFrom = CMainDialog::kIdScannerList;
        click.hdr.code = NM_CLICK;
        click.iItem = row;
        platform::SendMessageA(main().GetSafeHwnd(), WM_NOTIFY, CMainDialog::kIdScannerList,
                               reinterpret_cast<LPARAM>(&click));
        pump();
    }
    platform::CListCtrl& list_control() {
        return *static_cast<platform::CListCtrl*>(
            platform::CWnd::FromHandlePermanent(platform::GetDlgItem(main().GetSafeHwnd(), CMainDialog::kIdScannerList)));
    }
    std::vector<std::string> sharing_of(int index) {
        std::lock_guard<std::mutex> guard(state().lock);
        if (index < 0 || static_cast<size_t>(index) >= state().scanners.size())
            return {"(no record)"};
        return state().scanners[static_cast<size_t>(index)].sharing_list;
    }
    std::string selected_id() {
        std::lock_guard<std::mutex> guard(state().lock);
        return state().selected_scanner_id;
    }
    int column_count() {
        int count = 0;
        platform::LVCOLUMNA c{};
        c.mask = LVCF_WIDTH;
        while (list_control().GetColumn(count, &c))
            ++count;
        return count;
    }
};

TEST_F(MainWindow, UsbAndScsiScannersWithOneProductGetDistinctRows) {
    chooser().records = {usb_scanner("LUMORA 525", "6&1A2B3C&0&2"), scsi_scanner("LUMORA 525", 0xFFFFFFFFFFFFFFF3ull)};
    ASSERT_TRUE(start());
    open();
    EXPECT_EQ(column(0), (std::vector<std::string>{"LUMORA 525", "LUMORA 525"}));
    EXPECT_EQ(column(1), (std::vector<std::string>{"Ready", "Ready"}));
    const std::vector<int> rows = row_indexes();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0], rows[1]);
    const std::vector<std::string> ids = scanner_ids();
    ASSERT_GT(ids.size(), static_cast<size_t>(std::max(rows[0], rows[1])));
    EXPECT_EQ(ids[static_cast<size_t>(rows[0])], "6&1A2B3C&0&2") << "USB: the instance-id tail";
    EXPECT_EQ(ids[static_cast<size_t>(rows[1])], "-13") << "SCSI: the device id, signed";
    EXPECT_EQ(selected_row(), 0);
    EXPECT_EQ(selected_id(), "6&1A2B3C&0&2");
    EXPECT_EQ(control_text(main().GetSafeHwnd(), CMainDialog::kIdUser), "No user");
    EXPECT_EQ(control_text(main().GetSafeHwnd(), CMainDialog::kIdImageSize), "0 bytes");
    EXPECT_EQ(control_text(main().GetSafeHwnd(), CMainDialog::kIdRemaining), "0 s");
}

TEST_F(MainWindow, AScannerThatAppearsGetsARowAndARecordAtTheNextRefresh) {
    chooser().records = {scsi_scanner("LUMORA 525", 41)};
    ASSERT_TRUE(start());
    open();
    ASSERT_EQ(column(0).size(), 1u);
    const size_t before = scanner_ids().size();
    chooser().records.push_back(usb_scanner("LUMORA 510", "7&AA&0&1"));
    struct Step {
        uint64_t advance_ms;
        size_t rows;
    };
    const Step steps[] = {{4999, 1}, {1, 2}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.advance_ms);
        tick(step.advance_ms);
        EXPECT_EQ(column(0).size(), step.rows);
    }
    ASSERT_EQ(scanner_ids().size(), before + 1);
    EXPECT_EQ(scanner_ids().back(), "7&AA&0&1");
    EXPECT_EQ(row_indexes().back(), static_cast<int>(before));
    EXPECT_EQ(sharing_of(static_cast<int>(before)), std::vector<std::string>{"Hoven"})
        << "shared with the default account alone";
    std::lock_guard<std::mutex> guard(state().lock);
    EXPECT_EQ(netshare::field_text(state().scanners.back().name, netshare::kScannerNameSize), "LUMORA 510");
}

TEST_F(MainWindow, TheSelectionFollowsTheScannerAndFallsToTheFirstRowWhenItGoes) {
    const ScannerListRecord a = scsi_scanner("LUMORA 525", 11), b = scsi_scanner("LUMORA 510", 12),
                            c = usb_scanner("LUMORA 525", "8&C&0&3");
    chooser().records = {a, b, c};
    ASSERT_TRUE(start());
    open();
    select_row(1);
    EXPECT_EQ(selected_id(), "12");
    struct Step {
        std::vector<ScannerListRecord> listed;
        int row;
        std::string id;
    };
    const Step steps[] = {
        {{c, a, b}, 2, "12"},  // the order changed: the scanner is followed
        {{b, c}, 0, "12"},
        {{c, a}, 0, "8&C&0&3"},  // it went: the first row
        {{}, -1, "8&C&0&3"},     // nothing listed: nothing selected
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.id + " at row " + std::to_string(step.row));
        chooser().records = step.listed;
        tick(5000);
        EXPECT_EQ(column(0).size(), step.listed.size());
        EXPECT_EQ(selected_row(), step.row);
        EXPECT_EQ(selected_id(), step.id);
    }
}

TEST_F(MainWindow, WithoutAChooserTheTimerStopsUntilTheNextOpen) {
    remove_scripted_chooser();
    chooser().records = {scsi_scanner("LUMORA 525", 5)};
    ASSERT_TRUE(start());
    (void)boxes();
    open();
    EXPECT_EQ(boxes(), std::vector<std::string>{"Network Scanning|The local scanner library could not be found."});
    EXPECT_TRUE(column(0).empty());
    install_scripted_chooser();
    tick(5000);
    tick(5000);
    EXPECT_TRUE(column(0).empty()) << "no refresh while the timer is stopped";
    EXPECT_TRUE(boxes().empty());
    open();  // restarts the timer
    tick(5000);
    EXPECT_EQ(column(0).size(), 1u);
}

TEST_F(MainWindow, AListingErrorIsShownAndTheNextTickTriesAgain) {
    chooser().records = {scsi_scanner("LUMORA 525", 5)};
    chooser().status = -3;
    ASSERT_TRUE(start());
    (void)boxes();
    open();
    EXPECT_EQ(boxes(), std::vector<std::string>{"Network Scanning|Error in listing"});
    EXPECT_TRUE(column(0).empty());
    chooser().status = 0;
    tick(5000);
    EXPECT_EQ(column(0).size(), 1u);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(MainWindow, SettingOpensOnManageWithoutAScannerAndOnGeneralWithOne) {
    struct Case {
        std::vector<ScannerListRecord> listed;
        bool free;
        int tab;
    };
    const Case cases[] = {
        {{}, false, 2},
        {{scsi_scanner("LUMORA 525", 5)}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed.size());
        chooser().records = c.listed;
        if (!m_frame)
            ASSERT_TRUE(start());
        open();
        tick(5000);
        platform::SendMessageA(main().GetSafeHwnd(), WM_COMMAND, clicked(CMainDialog::kIdSetting), 0);
        pump();
        ASSERT_NE(dialog().GetSafeHwnd(), nullptr);
        EXPECT_TRUE(dialog().IsWindowVisible());
        EXPECT_EQ(dialog().tabs().free(), c.free);
        EXPECT_EQ(dialog().tabs().GetCurSel(), c.tab);
        EXPECT_TRUE(platform::IsWindowEnabled(platform::GetDlgItem(main().GetSafeHwnd(), CMainDialog::kIdSetting)));
    }
}

TEST_F(MainWindow, SettingWhileTheDialogIsOpenOpensAFreshOne) {
    chooser().records = {scsi_scanner("LUMORA 525", 5)};
    ASSERT_TRUE(start());
    open();
    platform::SendMessageA(main().GetSafeHwnd(), WM_COMMAND, clicked(CMainDialog::kIdSetting), 0);
    pump();
    const HWND first = dialog().GetSafeHwnd();
    ASSERT_NE(first, nullptr);
    dialog().tabs().SetCurSel(2);
    platform::SendMessageA(main().GetSafeHwnd(), WM_COMMAND, clicked(CMainDialog::kIdSetting), 0);
    pump();
    EXPECT_FALSE(platform::IsWindow(first)) << "the open one is closed";
    ASSERT_NE(dialog().GetSafeHwnd(), nullptr);
    EXPECT_EQ(dialog().tabs().GetCurSel(), 0) << "the fresh one starts on its start page";
    EXPECT_FALSE(frame().exit_allowed());
}

TEST_F(MainWindow, ReopeningKeepsShareAllAndAddsNoSecondPairOfColumns) {
    chooser().records = {scsi_scanner("LUMORA 525", 5)};
    ASSERT_TRUE(start());
    open();
    EXPECT_EQ(column_count(), 2);
    const HWND box = platform::GetDlgItem(main().GetSafeHwnd(), CMainDialog::kIdShareAll);
    platform::SendMessageA(box, BM_SETCHECK, 1, 0);
    platform::SendMessageA(main().GetSafeHwnd(), WM_COMMAND, clicked(CMainDialog::kIdShareAll),
                           reinterpret_cast<LPARAM>(box));
    {
        std::lock_guard<std::mutex> guard(state().lock);
        EXPECT_TRUE(state().share_all);
    }
    platform::PostMessageA(main().GetSafeHwnd(), WM_CLOSE, 0, 0);
    pump();
    EXPECT_FALSE(main().IsWindowVisible());
    tick(5000);  // hidden: the timer was stopped
    open();
    tick(5000);
    EXPECT_EQ(column_count(), 2);
    EXPECT_EQ(platform::SendMessageA(box, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(column(1), std::vector<std::string>{"Ready"});
    std::lock_guard<std::mutex> guard(state().lock);
    EXPECT_TRUE(state().share_all);
}

TEST_F(MainWindow, TheServersRowStatusAppliesToTheRowOfItsIndex) {
    chooser().records = {scsi_scanner("LUMORA 525", 5), scsi_scanner("LUMORA 510", 6)};
    ASSERT_TRUE(start());
    frame().relay()->post_row(row_indexes().empty() ? 0 : 0, true);  // before the window: dropped
    pump();
    open();
    const std::vector<int> rows = row_indexes();
    ASSERT_EQ(rows.size(), 2u);
    struct Step {
        int index;
        bool busy;
        std::vector<std::string> status;
    };
    const Step steps[] = {
        {rows[1], true, {"Ready", "Busy"}},
        {rows[0], true, {"Busy", "Busy"}},
        {rows[1], false, {"Busy", "Ready"}},
        {99, true, {"Busy", "Ready"}},  // an index without a row
        {-1, true, {"Busy", "Ready"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.index);
        frame().relay()->post_row(step.index, step.busy);
        pump();
        EXPECT_EQ(column(1), step.status);
    }
}

}  // namespace
}  // namespace netshare_test

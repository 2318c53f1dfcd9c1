// The settings dialog: its tabs (restricted to Manage and drawn grey when
// not free), the start page, Apply, OK, Cancel and the close box over the
// three data files, writes that fail, files that cannot be read at Cancel,
// Escape on a page, and the minimised dialog's icon.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <mutex>

#include "netshare/nud_codec.h"
#include "netshare/ui/program_icon.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/input.h"
#include "platform/ui/snapshot.h"
#include "platform/ui/window.h"
#include "tests/netshare/windows_fixture.h"

namespace netshare_test {
namespace {

using netshare::CScannerSettingsDlg;

// Drives the real dialog through messages and injected input, while the tests change the shared
// state behind its back and then read back what Apply, OK or Cancel made of it.
class SettingsDialog : public WindowsFixture {
protected:
    void SetUp() override {
        WindowsFixture::SetUp();
        // The scanner list is set before start(), so the program comes up with scanner 5; the test
        // of Cancel without files expects that id again.
        chooser().records = {scsi_scanner("LUMORA 525", 5)};
        ASSERT_TRUE(start());
    }
    // Opens through the tray's Manage: restricted, on Manage.
    void open_restricted() {
        frame().OnManage();
        pump();
        ASSERT_NE(dialog().GetSafeHwnd(), nullptr);
    }
    // Opens through the main window's Setting with its first scanner
    // selected: free tabs, on General.
    void open_free() {
        frame().OnOpen();
        pump();
        platform::SendMessageA(main().GetSafeHwnd(), WM_COMMAND,
                               clicked(netshare::CMainDialog::kIdSetting), 0);
        pump();
        ASSERT_NE(dialog().GetSafeHwnd(), nullptr);
    }
    // The rectangle is in the tab control's client coordinates; click_tab() and pixels_of() each
    // convert it to the space they need.
    RECT tab_rect(int tab) {
        RECT r{};
        dialog().tabs().GetItemRect(tab, &r);
        return r;
    }
    // A real mouse click, so the tab control itself decides whether to switch. The injected
    // position is in screen coordinates, and the pump lets the click take effect before the caller
    // looks.
    void click_tab(int tab) {
        RECT r = tab_rect(tab);
        POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        platform::ClientToScreen(dialog().tabs().GetSafeHwnd(), &centre);
        platform::inject_left_click(centre.x, centre.y);
        pump();
    }
    // Sends the dialog the command a pressed button would send, with no mouse or focus involved.
    // The dialog may be gone when this returns.
    void click(int id) {
        platform::SendMessageA(dialog().GetSafeHwnd(), WM_COMMAND, clicked(id),
                               reinterpret_cast<LPARAM>(platform::GetDlgItem(dialog().GetSafeHwnd(), id)));
        pump();
    }
    // Which tab's page shows; -1 for none, -2 for more than one.
    int shown_page() {
        // The first visible page replaces -1 with its tab; a second one gives -2, which then
        // stays. Pages 0 and 2 both visible go -1, 0, -2.
        int shown = -1;
        for (int tab = 0; tab < 3; ++tab) {
            platform::CWnd* page = dialog().tabs().page(tab);
            if (page == nullptr || !platform::IsWindowVisible(page->GetSafeHwnd()))
                continue;
            shown = shown == -1 ? tab : -2;
        }
        return shown;
    }
    bool apply_enabled() {
        return platform::IsWindowEnabled(platform::GetDlgItem(dialog().GetSafeHwnd(), CScannerSettingsDlg::kIdApply));
    }
    // Goes straight into the shared state, not through the Manage page, so the dialog does not
    // notice a change and Apply stays disabled. Takes the lock itself, so the caller must not hold
    // it.
    void add_account(const std::string& name) {
        std::lock_guard<std::mutex> guard(state().lock);
        state().users.push_back(account(name, "pw", netshare::kPermissionScan));
    }
    // Copies the names out under the lock; calling this with the lock already held would deadlock.
    std::vector<std::string> user_names() {
        std::vector<std::string> out;
        std::lock_guard<std::mutex> guard(state().lock);
        for (const netshare::UserRecord& u : state().users)
            out.push_back(netshare::field_text(u.user_name, netshare::kUserNameSize));
        return out;
    }
    std::string user_file() { return m_settings.data_folder + "User.nud"; }
    // Pixels of colour (0x00RRGGBB) inside the tab's text area; with
    // darker_than, those whose every channel lies below it.
    int pixels_of(int tab, uint32_t colour, int darker_than = -1) {
        int width = 0, height = 0;
        const std::vector<uint32_t> pixels = platform::window_pixels(dialog().GetSafeHwnd(), &width, &height);
        RECT r = tab_rect(tab);
        // A RECT is laid out as two POINTs, hence the count of 2: both corners move from the tab
        // control's client area to the dialog's.
        platform::MapWindowPoints(dialog().tabs().GetSafeHwnd(), dialog().GetSafeHwnd(),
                                  reinterpret_cast<POINT*>(&r), 2);
        // window_pixels covers the whole window: the client starts below
        // the frame and caption.
        RECT window{}, client{0, 0, 0, 0};
        platform::GetWindowRect(dialog().GetSafeHwnd(), &window);
        POINT origin{0, 0};
        platform::ClientToScreen(dialog().GetSafeHwnd(), &origin);
        // The offset from the window's corner to its client area. With the window at 100,80 and
        // the client origin at 103,105 it is 3,25, which is added to a client position to find its
        // pixel.
        const int dx = origin.x - window.left, dy = origin.y - window.top;
        (void)client;
        int count = 0;
        // The inset keeps the tab's own edges out of the count, as their dark lines would pass for
        // text.
        for (int y = r.top + 3; y < r.bottom - 2; ++y)
            for (int x = r.left + 3; x < r.right - 3; ++x) {
                const int px = x + dx, py = y + dy;
                if (px < 0 || py < 0 || px >= width || py >= height)
                    continue;
                // Drops the top byte, which is no part of the 0x00RRGGBB colour and would spoil
                // the comparison.
                const uint32_t p = pixels[static_cast<size_t>(py * width + px)] & 0xFFFFFFu;
                const bool dark = static_cast<int>(p >> 16) < darker_than &&
                                  static_cast<int>((p >> 8) & 0xFF) < darker_than &&
                                  static_cast<int>(p & 0xFF) < darker_than;
                // With darker_than left at -1 the exact colour counts. Otherwise colour is ignored
                // and all three channels must lie below the limit: 0x505050 counts for 0x60 but
                // not for 0x40.
                if (darker_than < 0 ? p == colour : dark)
                    ++count;
            }
        return count;
    }
};

TEST_F(SettingsDialog, RestrictedTabsRefuseGeneralAndSharingAndDrawThemGrey) {
    open_restricted();
    EXPECT_EQ(dialog().tabs().GetCurSel(), 2);
    // Tab 2 is clicked as well: refusing the other two must not upset the page that is allowed.
    for (int tab : {0, 1, 2}) {
        SCOPED_TRACE(tab);
        click_tab(tab);
        EXPECT_EQ(dialog().tabs().GetCurSel(), 2);
        EXPECT_EQ(shown_page(), 2);
    }
    // Grey text has its full-strength pixels in the grey-text colour and
    // none darker; black text has dark ones.
    const uint32_t grey = 0x808080u;
    EXPECT_EQ(platform::GetSysColor(COLOR_GRAYTEXT) & 0xFFFFFFu, grey);
    for (int tab : {0, 1}) {
        SCOPED_TRACE(tab);
        EXPECT_GT(pixels_of(tab, grey), 3);
        // 0x60 lies below the grey's 0x80, so grey text and its lighter edges count nothing, while
        // black text would.
        EXPECT_EQ(pixels_of(tab, 0, 0x60), 0);
    }
    EXPECT_GT(pixels_of(2, 0, 0x40), 3);
}

TEST_F(SettingsDialog, FreeTabsStartOnGeneralAndSwitchPages) {
    open_free();
    EXPECT_TRUE(dialog().tabs().free());
    EXPECT_EQ(dialog().tabs().GetCurSel(), 0);
    EXPECT_EQ(shown_page(), 0);
    // In this order each click goes to a tab other than the current one, so no step can pass by
    // standing still.
    for (int tab : {1, 2, 0, 2}) {
        SCOPED_TRACE(tab);
        click_tab(tab);
        EXPECT_EQ(dialog().tabs().GetCurSel(), tab);
        EXPECT_EQ(shown_page(), tab);
    }
    for (int tab : {0, 1, 2})
        EXPECT_GT(pixels_of(tab, 0, 0x40), 3) << tab;
}

TEST_F(SettingsDialog, TheTraysManageBringsAFreeDialogToTheFrontAsItIs) {
    open_free();
    click_tab(1);
    // Kept to tell the same window from a new one: Manage without an open dialog would create a
    // restricted one on tab 2.
    const HWND open = dialog().GetSafeHwnd();
    frame().OnManage();
    pump();
    EXPECT_EQ(dialog().GetSafeHwnd(), open);
    EXPECT_TRUE(dialog().tabs().free());
    EXPECT_EQ(dialog().tabs().GetCurSel(), 1);
    EXPECT_EQ(shown_page(), 1);
    ASSERT_FALSE(platform::top_level_windows().empty());
    EXPECT_EQ(platform::top_level_windows().front(), open);
}

TEST_F(SettingsDialog, ApplyThenCancelKeepsWhatApplyWrote) {
    open_restricted();
    EXPECT_FALSE(apply_enabled());
    add_account("Dana");
    // The account was added behind the dialog's back, so the button is enabled by hand, as an edit
    // on a page would have left it.
    dialog().GetDlgItem(CScannerSettingsDlg::kIdApply)->EnableWindow(TRUE);
    click(CScannerSettingsDlg::kIdApply);
    EXPECT_FALSE(apply_enabled());
    add_account("Erin");
    // Cancel goes back to the files: Dana was written by Apply and stays, Erin was in memory alone
    // and goes.
    click(IDCANCEL);
    EXPECT_EQ(dialog().GetSafeHwnd(), nullptr);
    EXPECT_EQ(user_names(), (std::vector<std::string>{"Hoven", "Dana"}));
    EXPECT_TRUE(frame().exit_allowed());
}

TEST_F(SettingsDialog, TheCloseBoxCancelsAndOkWrites) {
    struct Case {
        const char* how;
        std::vector<std::string> users;
    };
    // The close box has to come first. OK writes Finn to the user file, and a later cancel would
    // read him back from there.
    const Case cases[] = {{"close box", {"Hoven"}}, {"OK", {"Hoven", "Finn"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        open_restricted();
        {
            std::lock_guard<std::mutex> guard(state().lock);
            // Cuts the list back to Hoven. The block ends before add_account(), which takes the
            // same lock.
            state().users.resize(1);
        }
        add_account("Finn");
        if (std::string(c.how) == "OK")
            click(IDOK);
        else
            platform::PostMessageA(dialog().GetSafeHwnd(), WM_CLOSE, 0, 0);
        // WM_CLOSE was posted, not sent, so it is handled here at the latest.
        pump();
        EXPECT_EQ(dialog().GetSafeHwnd(), nullptr);
        EXPECT_EQ(user_names(), c.users);
        EXPECT_TRUE(frame().exit_allowed());
    }
}

TEST_F(SettingsDialog, EscapeOnAPageClosesNothing) {
    open_free();
    const HWND page = dialog().pages().general().GetSafeHwnd();
    // With the focus on the page, Escape reaches the page and not the dialog. Both are checked
    // afterwards, since the page could vanish while the dialog stays.
    platform::SetFocus(page);
    platform::inject_key(VK_ESCAPE);
    pump();
    ASSERT_NE(dialog().GetSafeHwnd(), nullptr);
    EXPECT_TRUE(dialog().IsWindowVisible());
    EXPECT_TRUE(platform::IsWindowVisible(page));
}

TEST_F(SettingsDialog, AWriteThatFailsIsNamedAndKeepsTheDialogOpen) {
    open_restricted();
    add_account("Gale");
    // A folder where the user file should be: the rename onto it fails.
    ::unlink(user_file().c_str());
    // The file was removed first because mkdir needs the name free; a file cannot be renamed onto
    // a folder.
    ASSERT_EQ(::mkdir(user_file().c_str(), 0700), 0);
    dialog().GetDlgItem(CScannerSettingsDlg::kIdApply)->EnableWindow(TRUE);
    (void)boxes();
    // Both buttons are pressed on the same dialog, so the failed Apply must leave it fit for OK.
    for (int button : {static_cast<int>(CScannerSettingsDlg::kIdApply), IDOK}) {
        SCOPED_TRACE(button);
        click(button);
        // boxes() hands over the messages since its last call, so one press must give exactly one.
        const std::vector<std::string> shown = boxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find(user_file()), std::string::npos) << shown[0];
        ASSERT_NE(dialog().GetSafeHwnd(), nullptr) << "OK keeps the dialog open";
        // Still enabled because the change is not on disk yet and can be tried again.
        EXPECT_TRUE(apply_enabled());
    }
    ::rmdir(user_file().c_str());
    // With the folder gone the same dialog can write, so the earlier failures left nothing that
    // blocks it.
    click(IDOK);
    EXPECT_EQ(dialog().GetSafeHwnd(), nullptr);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(SettingsDialog, CancelWhereAFileCannotBeReadGivesWhatTheStartGives) {
    open_restricted();
    {
        std::lock_guard<std::mutex> guard(state().lock);
        // Each of the three lists gets an entry that was never saved, so a list that Cancel fails
        // to reset would show it.
        state().bookings.push_back(netshare::BookingRecord{});
        state().scanners.push_back(scanner("999", {"Nobody"}));
    }
    add_account("Hana");
    for (const char* name : {"User.nud", "Scanner.nud", "Booking.nud"})
        ::unlink((m_settings.data_folder + name).c_str());
    click(IDCANCEL);
    EXPECT_EQ(user_names(), std::vector<std::string>{"Hoven"}) << "the default account alone";
    EXPECT_EQ(scanner_ids(), std::vector<std::string>{"5"}) << "the local scanners merged";
    // Taken after user_names() has returned, as that locks the same mutex.
    std::lock_guard<std::mutex> guard(state().lock);
    EXPECT_TRUE(state().bookings.empty());
}

TEST_F(SettingsDialog, TheMinimisedDialogShowsTheProgramIcon) {
    open_restricted();
    EXPECT_EQ(platform::window_icon(dialog().GetSafeHwnd(), ICON_BIG), netshare::program_icon());
    dialog().ShowWindow(SW_MINIMIZE);
    pump();
    EXPECT_TRUE(dialog().IsIconic());
    // The icon set on the window and the one shown for it when minimised are asked for separately,
    // so both have to be the program's.
    EXPECT_EQ(platform::minimised_icon(dialog().GetSafeHwnd()), netshare::program_icon());
    EXPECT_EQ(platform::icon_resource_id(netshare::program_icon()), 128u);
}

}  // namespace
}  // namespace netshare_test

// The main window over a real session on loopback: the network client
// module of a using machine logs in and reads the selected scanner; the
// window shows who scans, the image size and how far the transfer has
// come, the row is Busy, and another row shows no user and zeros. The
// accounts are edited and written from the window thread meanwhile.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "interfaces/device_module.h"
#include "netshare/server_settings.h"
#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"
#include "platform/win/library.h"
#include "tests/netshare/windows_fixture.h"

namespace netshare_test {
namespace {

using netshare::CMainDialog;

struct AsyncCollector {
    std::mutex mutex;
    std::vector<uint8_t> data;
    bool finished = false;
};
// The read callback gets no context argument, so collect() finds its collector here. It must point
// to a live collector from before the asynchronous read starts until the scanner handle is
// released.
AsyncCollector* g_collector = nullptr;

// Appends each non-empty block in the order it arrives. A state other than started or data ends
// the read, so a failed read ends the wait as well, and the later comparison of the data tells the
// two apart.
void collect(uint8_t* data, int32_t length, int32_t state) {
    std::lock_guard<std::mutex> guard(g_collector->mutex);
    if (length > 0)
        g_collector->data.insert(g_collector->data.end(), data, data + length);
    if (state != QVD_READ_STARTED && state != QVD_READ_DATA)
        g_collector->finished = true;
}

// The cast is unchecked, so Proc has to match the signature of the export called name. Callers
// test the pointers they looked up before using one.
template <typename Proc>
Proc entry(HMODULE module, const char* name) {
    return reinterpret_cast<Proc>(platform::GetProcAddress(module, name));
}

class WindowsSession : public WindowsFixture {
protected:
    bool scripted_chooser() const override { return false; }
    platform::ClockMode clock_mode() const override { return platform::ClockMode::Real; }
    // Client and server must agree on both ports: the ones set here are the ones SetUp writes to
    // NetScan.ini for the client module.
    netshare::ServerSettings settings() const override {
        netshare::ServerSettings s = WindowsFixture::settings();
        s.net.command_port = m_command_port;
        s.net.data_port = m_data_port;
        s.data_connection_wait_ms = 2000;
        s.transfer_timeout_ms = 5000;
        s.request_timeout_ms = 5000;
        return s;
    }
    // The order matters. The ports are picked first because settings() reads them. The library and
    // its NetScan.ini are in the folder before the module is loaded, and the server is up before a
    // test can connect to it.
    void SetUp() override {
        m_command_port = free_port(SOCK_STREAM);
        m_data_port = free_port(SOCK_STREAM);
        WindowsFixture::SetUp();
        ASSERT_TRUE(m_folder->copy_library("libQVNetScan.so"));
        ASSERT_TRUE(m_folder->folder().write_file(
            "NetScan.ini", "[NetScan]\nCommandPort=" + std::to_string(m_command_port) +
                               "\nDataPort=" + std::to_string(m_data_port) + "\n"));
        ASSERT_TRUE(start());
        // The port reads 0 until the server listens. Without this wait a test's first login could
        // come too early.
        ASSERT_TRUE(eventually([this] { return m_service->server().listening_port() != 0; }));
        frame().OnOpen();
        pump();
        m_listed = main().listing();
        m_module = platform::LoadLibraryA("QVNetScan.dll");
        ASSERT_NE(m_module, nullptr);
    }
    void TearDown() override {
        // SetUp may have stopped at a failed assertion before the module was loaded, so the handle
        // can still be null here. The module goes before the base fixture takes down the rest.
        if (m_module != nullptr)
            platform::FreeLibrary(m_module);
        WindowsFixture::TearDown();
    }
    // Delivers the server's posted updates until pred holds (5 s at most).
    bool shown_within(const std::function<bool()>& pred) {
        // Posted updates are handled only while this thread pumps, so the pump belongs inside the
        // polled condition. Waiting without it would look at the same window contents until the
        // time ran out.
        return eventually([&] {
            pump();
            return pred();
        }, 5000);
    }
    std::string shown(int id) { return control_text(main().GetSafeHwnd(), id); }
    int bar() {
        return static_cast<int>(platform::SendMessageA(platform::GetDlgItem(main().GetSafeHwnd(), CMainDialog::kIdProgress),
                                                       PBM_GETPOS, 0, 0));
    }
    // The listed record of a row, addressed to this machine.
    ScannerListRecord remote_record(int row) {
        // Works on a copy, so m_listed keeps the rows as first listed. A row outside the listing
        // throws from at() instead of reading past the end.
        ScannerListRecord r = m_listed.at(static_cast<size_t>(row));
        std::strncpy(r.ServerAddress, "127.0.0.1", sizeof r.ServerAddress - 1);
        std::strncpy(r.ServerHostName, "localhost", sizeof r.ServerHostName - 1);
        return r;
    }
    // Setting the row's state and the selection mark changes the list alone. The NM_CLICK
    // notification is what tells the main window, as a real click would, and the pump then handles
    // whatever that posted.
    void select(int row) {
        platform::CListCtrl* list = static_cast<platform::CListCtrl*>(platform::CWnd::FromHandlePermanent(
            platform::GetDlgItem(main().GetSafeHwnd(), CMainDialog::kIdScannerList)));
        list->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list->SetSelectionMark(row);
        platform::NMHDR click{list->GetSafeHwnd(), CMainDialog::kIdScannerList, static_cast<UINT>(NM_CLICK)};
        platform::SendMessageA(main().GetSafeHwnd(), WM_NOTIFY, CMainDialog::kIdScannerList,
                               reinterpret_cast<LPARAM>(&click));
        pump();
    }

    uint16_t m_command_port = 0;
    uint16_t m_data_port = 0;
    HMODULE m_module = nullptr;
    // The listing at the first Open, row by row.
    std::vector<ScannerListRecord> m_listed;
};

// One thread plays both sides: it calls the client module and, between calls, pumps the window
// that shows the server's progress. Column 0 gives the two rows, column 1 their state.
TEST_F(WindowsSession, TheSelectedScannersTransferIsFollowedAndOtherRowsShowNoUser) {
    ASSERT_EQ(column(0).size(), 2u);
    select(0);
    auto create = entry<QVdCreateScannerObjectProc>(m_module, "QVdCreateScannerObject");
    auto release = entry<QVdReleaseScannerObjectProc>(m_module, "QVdReleaseScannerObject");
    auto set = entry<QVdSetScanFrameParameterProc>(m_module, "QVdSetScanFrameParameter");
    auto scan = entry<QVdScanProc>(m_module, "QVdScan");
    auto status = entry<QVdGetStatusProc>(m_module, "QVdGetStatus");
    auto read = entry<QVdRawReadProc>(m_module, "QVdRawRead");
    auto read_async = entry<QVdRawReadAsyncProc>(m_module, "QVdRawReadAsync");
    ASSERT_TRUE(create && release && set && scan && status && read && read_async);

    ScannerListRecord record = remote_record(0);
    CredentialBlock credentials{};
    std::strcpy(credentials.UserName, "hoven");
    std::strcpy(credentials.Password, "Hoven");
    // The record holds only a pointer, so the credentials must outlive the create call.
    record.Credentials = &credentials;
    uint32_t handle = 0;
    ASSERT_EQ(create(&handle, &record), 0);
    // Busy arrives by a posted update and has to be waited for. Once it is there, the other row
    // must still read Ready, so the session marks its own scanner and not the whole list.
    EXPECT_TRUE(shown_within([&] { return column(1)[0] == "Busy"; }));
    EXPECT_EQ(column(1)[1], "Ready");

    // Grey, 40 pixels by 32 lines: read in four quarters of 320 bytes.
    ScanFrameParameters frame = frame_for(1200, 2400, 40, 32, 100, 2);
    ASSERT_EQ(set(handle, &frame), 0);
    ASSERT_EQ(scan(handle, 0), 0);
    uint8_t ready = 0;
    uint32_t ready_length = 1;
    ASSERT_EQ(status(handle, 3, &ready, &ready_length), 0);
    struct Step {
        int percent;
        const char* remaining;
    };
    // The image is 40 * 32 = 1280 bytes, so after one, two and three reads of 320 the bar stands
    // at 320, 640 and 960 of 1280. The fourth quarter is left for the time when another row is
    // selected.
    const Step steps[] = {{25, "Unknown"}, {50, "Unknown"}, {75, "Unknown"}};
    std::vector<uint8_t> quarter(320);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.percent);
        // The length goes in by pointer, so it is set afresh for each read.
        uint32_t length = static_cast<uint32_t>(quarter.size());
        ASSERT_EQ(read(handle, quarter.data(), &length, QVD_DATA_IMAGE), 0);
        // Only the bar is waited for. The user, the size and the remaining time are read once
        // after it, so they have to be on screen by the time the bar moves.
        EXPECT_TRUE(shown_within([&] { return bar() == step.percent; })) << bar();
        EXPECT_EQ(shown(CMainDialog::kIdUser), "Hoven");
        EXPECT_EQ(shown(CMainDialog::kIdImageSize), "1280 bytes");
        EXPECT_EQ(shown(CMainDialog::kIdRemaining), step.remaining);
        EXPECT_EQ(column(1)[0], "Busy");
    }

    // Another row: nobody scans there.
    select(1);
    // No wait is needed for these values, because select() has already pumped the messages.
    EXPECT_EQ(shown(CMainDialog::kIdUser), "No user");
    EXPECT_EQ(shown(CMainDialog::kIdImageSize), "0 bytes");
    EXPECT_EQ(shown(CMainDialog::kIdRemaining), "0 s");
    EXPECT_EQ(bar(), 0);
    uint32_t length = static_cast<uint32_t>(quarter.size());
    // The last 320 bytes of the first row's image arrive while the second row is selected. Their
    // progress must not reach the fields shown for the second row.
    ASSERT_EQ(read(handle, quarter.data(), &length, QVD_DATA_IMAGE), 0);
    pump();
    EXPECT_EQ(shown(CMainDialog::kIdUser), "No user") << "the server's updates follow the selection too";
    select(0);

    // An asynchronous read while the window thread edits and writes the
    // accounts: the server checks them at each login under the same lock.
    ScanFrameParameters again = frame_for(1200, 2400, 40, 30, 100, 2);
    // set() takes a pointer it could write through, so the expected picture is worked out from
    // this untouched copy.
    const ScanFrameParameters asked = again;
    ASSERT_EQ(set(handle, &again), 0);
    ASSERT_EQ(scan(handle, 0), 0);
    AsyncCollector collector;
    // Set before the read starts, since the first callback may come at once.
    g_collector = &collector;
    // Room for six lines of 40 bytes. The whole image is 40 * 30 = 1200 bytes, so it takes at
    // least five blocks of up to 240. The buffer has to stay alive until the read has finished.
    std::vector<uint8_t> buffer(40 * 6);
    ASSERT_EQ(read_async(handle, buffer.data(), 40 * 6, 40 * 30, QVD_DATA_IMAGE, &collect), 0);
    int edits = 0;
    // The condition does the work: each poll makes one edit, writes the accounts, and then asks
    // under the collector's mutex whether the read is over. The limit is 20 seconds from now.
    const bool finished = platform::run_until(
        [&] {
            {
                // Held for the edit only. The block ends before WriteUsers is called, so this
                // thread no longer holds the lock there.
                std::lock_guard<std::mutex> guard(state().lock);
                // Starting from one account, edits 0 to 6 add Guest0 to Guest6, which makes eight.
                // The next edit cuts the list back to one, and then it grows again. The first
                // account, at the front of the list, survives every round.
                if (state().users.size() < 8)
                    state().users.push_back(account("Guest" + std::to_string(edits), "pw", netshare::kPermissionScan));
                else
                    state().users.resize(1);
            }
            (void)m_service->store().WriteUsers(state());
            ++edits;
            std::lock_guard<std::mutex> guard(collector.mutex);
            return collector.finished;
        },
        platform::Clock::now_ms() + 20000);
    ASSERT_TRUE(finished);
    EXPECT_GT(edits, 0);
    {
        std::lock_guard<std::mutex> guard(collector.mutex);
        // Comparing the whole vector catches lost, doubled and reordered blocks alike.
        EXPECT_EQ(collector.data, expected_chart(asked));
    }
    // Released before the global pointer is cleared, so a callback that comes during the release
    // still finds its collector.
    EXPECT_EQ(release(&handle), 0);
    g_collector = nullptr;
    EXPECT_TRUE(shown_within([&] { return column(1)[0] == "Ready"; }));
    EXPECT_EQ(shown(CMainDialog::kIdUser), "No user");
}

}  // namespace
}  // namespace netshare_test

namespace netshare_test {
namespace {

using netshare::CMainDialog;
using netshare::CScannerSettingsDlg;

// The Manage page's Add button and the Add User dialog's fields.
constexpr int kManageAdd = 1041;
constexpr int kAddUserName = 1070;
constexpr int kAddUserPassword = 1071;
constexpr int kAddUserConfirm = 1072;

// Adds nothing of its own. The separate name gives the login tests a suite of their own on the
// same session setup.
class WindowsLogin : public WindowsSession {};

// The dialog stays open through the first logins, so they show that the server already uses an
// account that has been added but not applied. Cancel must then take that account away from the
// server too.
TEST_F(WindowsLogin, WithShareAllAnAccountAddedBeforeApplyLogsInAndCancelTakesItAway) {
    const HWND box = platform::GetDlgItem(main().GetSafeHwnd(), CMainDialog::kIdShareAll);
    // BM_SETCHECK changes the box without notifying its parent, so the WM_COMMAND of a click has
    // to follow for the main window to act on it.
    platform::SendMessageA(box, BM_SETCHECK, 1, 0);
    platform::SendMessageA(main().GetSafeHwnd(), WM_COMMAND, clicked(CMainDialog::kIdShareAll),
                           reinterpret_cast<LPARAM>(box));
    frame().OnManage();
    pump();
    ASSERT_NE(dialog().GetSafeHwnd(), nullptr);
    // Add on the Manage page, the Add User dialog filled in and confirmed.
    const HWND apply = platform::GetDlgItem(dialog().GetSafeHwnd(), CScannerSettingsDlg::kIdApply);
    EXPECT_FALSE(platform::IsWindowEnabled(apply));
    // The answers to the Add User dialog are queued before the click on Add, because that click is
    // sent and the dialog is answered while it is being handled.
    platform::ResponderStep fill;
    fill.action = [](HWND add) {
        const struct {
            int id;
            const char* text;
        } fields[] = {{kAddUserName, "Dana"}, {kAddUserPassword, "dana-pw"}, {kAddUserConfirm, "dana-pw"}};
        for (const auto& field : fields) {
            // Injected text goes to the control with the focus, so each field is focused first.
            platform::SetFocus(platform::GetDlgItem(add, field.id));
            platform::inject_text(field.text);
        }
    };
    platform::responder_script_step(platform::responder_kind::kDialog, fill);
    // Follows the filling step in the script, so OK is given only once all three fields hold their
    // text.
    platform::responder_script(platform::responder_kind::kDialog, IDOK);
    const HWND page = dialog().pages().manage().GetSafeHwnd();
    platform::SendMessageA(page, WM_COMMAND, clicked(kManageAdd), reinterpret_cast<LPARAM>(platform::GetDlgItem(page, kManageAdd)));
    pump();
    EXPECT_TRUE(platform::IsWindowEnabled(apply)) << "the page's change enables Apply";
    {
        // Logins on the server read the same list, hence the lock. Two accounts means the default
        // one plus Dana, although Apply has not been pressed.
        std::lock_guard<std::mutex> guard(state().lock);
        ASSERT_EQ(state().users.size(), 2u);
        EXPECT_EQ(netshare::field_text(state().users[1].user_name, netshare::kUserNameSize), "Dana");
    }
    auto create = entry<QVdCreateScannerObjectProc>(m_module, "QVdCreateScannerObject");
    auto release = entry<QVdReleaseScannerObjectProc>(m_module, "QVdReleaseScannerObject");
    ASSERT_TRUE(create && release);
    struct Step {
        const char* when;
        bool share_all;
        const char* user;
        const char* password;
        int32_t status;
    };
    // Each row changes one thing. The wrong password differs only in case and gives -63, and an
    // unknown name gives -62. With Share all off, Dana's correct password still ends in -64,
    // because this scanner is shared with the default account only. Switching it on again lets her
    // back in.
    const Step before_cancel[] = {
        {"before Apply", true, "Dana", "dana-pw", 0},
        {"wrong password", true, "Dana", "dana-PW", -63},
        {"unknown", true, "Erin", "x", -62},
        {"not on the sharing list", false, "Dana", "dana-pw", -64},
        {"Share all again", true, "Dana", "dana-pw", 0},
    };
    // Dana now gets -62, the code for an unknown user, so the account itself is gone and not
    // merely its permission. The default account shows that Cancel removed nothing else.
    const Step after_cancel[] = {
        {"after Cancel", true, "Dana", "dana-pw", -62},
        {"the default account", true, "hoven", "Hoven", 0},
    };
    // Sets Share all as the step wants it, then logs in from this same thread. A failed
    // expectation does not stop the run, so the later steps are still tried.
    auto run = [&](const Step& step) {
        SCOPED_TRACE(step.when);
        platform::SendMessageA(box, BM_SETCHECK, step.share_all ? 1 : 0, 0);
        platform::SendMessageA(main().GetSafeHwnd(), WM_COMMAND, clicked(CMainDialog::kIdShareAll),
                               reinterpret_cast<LPARAM>(box));
        ScannerListRecord record = remote_record(1);  // shared with the default account only
        CredentialBlock credentials{};
        // The block starts zeroed and its last byte is never written, so the text stays
        // terminated.
        std::strncpy(credentials.UserName, step.user, sizeof credentials.UserName - 1);
        std::strncpy(credentials.Password, step.password, sizeof credentials.Password - 1);
        record.Credentials = &credentials;
        uint32_t handle = 0;
        EXPECT_EQ(create(&handle, &record), step.status);
        // Only a successful login leaves a handle to give back. Keeping it would hold the server,
        // which serves one client at a time, and spoil the next step.
        if (step.status == 0)
            EXPECT_EQ(release(&handle), 0);
        pump();
    };
    for (const Step& step : before_cancel)
        run(step);
    // Sent as the Cancel button would send it. The pump lets the dialog finish closing before its
    // handle is checked.
    platform::SendMessageA(dialog().GetSafeHwnd(), WM_COMMAND, clicked(IDCANCEL),
                           reinterpret_cast<LPARAM>(platform::GetDlgItem(dialog().GetSafeHwnd(), IDCANCEL)));
    pump();
    EXPECT_EQ(dialog().GetSafeHwnd(), nullptr);
    for (const Step& step : after_cancel)
        run(step);
}

}  // namespace
}  // namespace netshare_test

// The sharing program's tray: the icon from the start, the menu it offers
// (no Exit while the settings dialog is open), Open twice making one main
// window, Manage on the restricted tabs, and Exit by menu or middle click.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "netshare/ui/program_icon.h"
#include "platform/ui/menu.h"
#include "platform/ui/notify_icon.h"
#include "platform/ui/window.h"
#include "tests/netshare/windows_fixture.h"

namespace netshare_test {
namespace {

using netshare::CMainFrame;
using netshare::CScannerSettingsDlg;

class TrayFrame : public WindowsFixture {
protected:
    void SetUp() override {
        WindowsFixture::SetUp();
        // One scanner is listed before the start. Without it, the check that Exit empties the
        // scanner array would prove nothing.
        chooser().records = {scsi_scanner("LUMORA 525", 7)};
        ASSERT_TRUE(start());
    }
    // The texts the tray menu offered at its last showing, one per line.
    std::string last_menu() {
        // Each menu record overwrites the one before, so the last showing wins. The result stays
        // empty if no menu was ever shown, which the test of the other mouse messages relies on.
        std::string text;
        for (const platform::ResponderRecord& r : platform::responder_log())
            if (r.kind == platform::responder_kind::kPopupMenu)
                text = r.text;
        return text;
    }
    // The commands of the menu a right click shows (0 for a separator),
    // read while it is open; it then closes choosing nothing.
    std::vector<UINT> menu_commands() {
        std::vector<UINT> commands;
        // The driver runs while tray() below is still showing the menu. It captures a local by
        // reference, so it has to be removed again before this method returns.
        platform::set_menu_driver([&commands](HWND popup) {
            const HMENU menu = platform::popup_window_menu(popup);
            for (int i = 0; i < platform::GetMenuItemCount(menu); ++i) {
                // Items are asked for by position because a separator has no command to be found
                // by. The full menu thus reads Open, Manage, 0, Exit.
                const bool separator = (platform::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) != 0;
                commands.push_back(separator ? 0u : platform::GetMenuItemID(menu, i));
            }
            return false;
        });
        tray(WM_RBUTTONDOWN);
        platform::set_menu_driver(nullptr);
        return commands;
    }
    // Right click with the menu answered by command (0: nothing chosen).
    void menu_choice(UINT command) {
        // The answer is queued first, since the menu opens and closes within the click.
        platform::responder_script(platform::responder_kind::kPopupMenu, static_cast<int>(command));
        tray(WM_RBUTTONDOWN);
    }
};

TEST_F(TrayFrame, TheIconIsThereFromTheStartWithTheTitleAsTip) {
    const auto calls = platform::tray_calls();
    ASSERT_FALSE(calls.empty());
    // The first call in the log, so nothing else touched the tray before the icon was added.
    const platform::TrayCall& add = calls.front();
    EXPECT_EQ(add.message, static_cast<DWORD>(NIM_ADD));
    // The size of the oldest ANSI NOTIFYICONDATA with 32-bit handles: six fields of 4 bytes and a
    // tip of 64 characters, 24 + 64 = 88.
    EXPECT_EQ(add.size, 88u);
    EXPECT_EQ(add.window, frame().GetSafeHwnd());
    EXPECT_EQ(add.id, 0u);
    // NIF_MESSAGE, NIF_ICON and NIF_TIP together, 1 + 2 + 4: the callback message, the icon and
    // the tip are all marked as valid.
    EXPECT_EQ(add.flags, 7u);
    EXPECT_EQ(add.callback_message, 4000u);
    EXPECT_EQ(platform::icon_resource_id(add.icon), 128u);
    EXPECT_EQ(add.icon, netshare::program_icon());
    EXPECT_EQ(add.tip, "Network Scanning");
    EXPECT_TRUE(add.result);
    EXPECT_FALSE(frame().IsWindowVisible()) << "the frame is never seen";
    EXPECT_EQ(main().GetSafeHwnd(), nullptr) << "no main window before the first Open";
}

// Runs closed, open and closed again, so Exit must also come back. While the dialog is open the
// separator goes together with Exit, which leaves two entries instead of four.
TEST_F(TrayFrame, TheMenuOffersExitOnlyWhileTheSettingsDialogIsClosed) {
    const std::vector<UINT> with_exit = {CMainFrame::kCommandOpen, CMainFrame::kCommandManage, 0,
                                         CMainFrame::kCommandExit};
    const std::vector<UINT> without_exit = {CMainFrame::kCommandOpen, CMainFrame::kCommandManage};
    struct Step {
        const char* what;
        bool settings_open;
        const std::vector<UINT>& commands;
        const char* texts;
    };
    const Step steps[] = {
        {"at start", false, with_exit, "Open\nManage...\nExit\n"},
        {"settings open", true, without_exit, "Open\nManage...\n"},
        {"settings closed again", false, with_exit, "Open\nManage...\nExit\n"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The dialog is opened or closed only if it is not yet as the step wants it, so a step
        // does not depend on the one before.
        if (step.settings_open && dialog().GetSafeHwnd() == nullptr)
            frame().OnManage();
        if (!step.settings_open && dialog().GetSafeHwnd() != nullptr) {
            platform::PostMessageA(dialog().GetSafeHwnd(), WM_CLOSE, 0, 0);
            pump();
        }
        pump();
        // The menu is shown twice in each step: here the driver reads the command numbers, and the
        // scripted showing below leaves the texts in the log.
        EXPECT_EQ(menu_commands(), step.commands);
        menu_choice(0);
        EXPECT_EQ(last_menu(), step.texts);
        // The frame's own answer has to agree with what the menu offered, and looking at the menu
        // must not have ended the program.
        EXPECT_EQ(frame().exit_allowed(), !step.settings_open);
        EXPECT_FALSE(frame().exited());
    }
}

TEST_F(TrayFrame, MenuCommandsReachTheFrame) {
    menu_choice(CMainFrame::kCommandOpen);
    ASSERT_NE(main().GetSafeHwnd(), nullptr);
    EXPECT_TRUE(main().IsWindowVisible());
    menu_choice(CMainFrame::kCommandManage);
    ASSERT_NE(dialog().GetSafeHwnd(), nullptr);
    EXPECT_EQ(dialog().tabs().GetCurSel(), 2);
    EXPECT_FALSE(dialog().tabs().free());
    // The menu has no Exit while the dialog is open, so the dialog must be closed before Exit can
    // be chosen.
    platform::PostMessageA(dialog().GetSafeHwnd(), WM_CLOSE, 0, 0);
    pump();
    menu_choice(CMainFrame::kCommandExit);
    EXPECT_TRUE(frame().exited());
    EXPECT_TRUE(platform::tray_icons().empty());
    // The flag is atomic and can be read as it is. The scanner array needs the lock taken below.
    EXPECT_TRUE(state().exiting.load());
    std::lock_guard<std::mutex> guard(state().lock);
    EXPECT_TRUE(state().scanners.empty()) << "Exit empties the scanner array";
}

TEST_F(TrayFrame, DoubleClickingTwiceGivesOneMainWindowInFront) {
    tray(WM_LBUTTONDBLCLK);
    const HWND first = main().GetSafeHwnd();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(platform::IsWindowVisible(first));
    // The window is only hidden, so its handle stays valid and the next double click must show
    // this same window again.
    platform::PostMessageA(first, WM_CLOSE, 0, 0);
    pump();
    EXPECT_FALSE(platform::IsWindowVisible(first)) << "closing only hides";
    tray(WM_LBUTTONDBLCLK);
    // The second double click finds the window already visible and must neither replace nor hide
    // it.
    tray(WM_LBUTTONDBLCLK);
    EXPECT_EQ(main().GetSafeHwnd(), first);
    EXPECT_TRUE(platform::IsWindowVisible(first));
    size_t main_windows = 0;
    for (HWND h : platform::top_level_windows())
        if (h == first)
            ++main_windows;
    EXPECT_EQ(main_windows, 1u);
    EXPECT_EQ(platform::GetWindowLongA(first, GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "in front, not on top";
}

// The menu would not offer Exit at this point, as exit_allowed() confirms. The middle click does
// not go through the menu and ends the program all the same.
TEST_F(TrayFrame, AMiddleClickExitsEvenWhileTheSettingsDialogIsOpen) {
    frame().OnManage();
    pump();
    ASSERT_NE(dialog().GetSafeHwnd(), nullptr);
    EXPECT_FALSE(frame().exit_allowed());
    tray(WM_MBUTTONDOWN);
    EXPECT_TRUE(frame().exited());
    EXPECT_TRUE(platform::tray_icons().empty());
    // Removing the icon is the last thing asked of the tray, so nothing puts it back after the
    // exit.
    EXPECT_EQ(platform::tray_calls().back().message, static_cast<DWORD>(NIM_DELETE));
}

// The second call must reuse the window, so the handle is compared and not just its presence. The
// front of the list of top-level windows is the one nearest the user.
TEST_F(TrayFrame, ManageBringsAnOpenDialogToTheFrontOnItsPage) {
    frame().OnManage();
    pump();
    const HWND first = dialog().GetSafeHwnd();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(dialog().tabs().GetCurSel(), 2);
    frame().OnManage();
    pump();
    EXPECT_EQ(dialog().GetSafeHwnd(), first) << "the open window, not a new one";
    EXPECT_TRUE(platform::IsWindowVisible(first));
    const auto windows = platform::top_level_windows();
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(windows.front(), first) << "brought to the front";
}

TEST_F(TrayFrame, OtherMouseMessagesDoNothing) {
    // The release of the right button is among them: the menu belongs to the press, and reacting
    // to both would show it twice.
    const UINT messages[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONUP, WM_MOUSEMOVE};
    for (UINT m : messages) {
        SCOPED_TRACE(m);
        tray(m);
        EXPECT_EQ(main().GetSafeHwnd(), nullptr);
        EXPECT_FALSE(frame().exited());
    }
    EXPECT_EQ(last_menu(), "");
}

}  // namespace
}  // namespace netshare_test

namespace netshare_test {
namespace {

// Something else listens on the server's command port.
class TrayFrameServerPortTaken : public WindowsFixture {
protected:
    platform::ClockMode clock_mode() const override { return platform::ClockMode::Real; }
    // The base settings with only the command port replaced, so the rest of the program starts as
    // usual.
    netshare::ServerSettings settings() const override {
        netshare::ServerSettings s = WindowsFixture::settings();
        s.net.command_port = m_taken_port;
        return s;
    }
    // The port is taken before the base fixture is set up, because settings() needs its number.
    // With sin_port left at 0, bind lets the system pick a free port, and getsockname then tells
    // which one it was.
    void SetUp() override {
        m_holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(m_holder, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof local;
        ASSERT_EQ(::bind(m_holder, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
        ASSERT_EQ(::listen(m_holder, 1), 0);
        ASSERT_EQ(::getsockname(m_holder, reinterpret_cast<sockaddr*>(&local), &length), 0);
        m_taken_port = ntohs(local.sin_port);
        WindowsFixture::SetUp();
    }
    // The server goes down first, so the port stays taken for as long as the program runs.
    void TearDown() override {
        WindowsFixture::TearDown();
        ::close(m_holder);
    }
    int m_holder = -1;
    uint16_t m_taken_port = 0;
};

// start() succeeds although the port is taken. The error reaches the user later as a message box,
// which the test has to pump for.
TEST_F(TrayFrameServerPortTaken, TheStartupErrorIsShownOnTheWindowThreadAndTheTrayStays) {
    ASSERT_TRUE(start());
    std::vector<platform::ResponderRecord> shown;
    ASSERT_TRUE(eventually([&] {
        pump();
        // Each poll reads the whole log again. Without the clearing, a box found in one pass would
        // be counted again in the next.
        shown.clear();
        for (const platform::ResponderRecord& r : platform::responder_log())
            if (r.kind == platform::responder_kind::kMessageBox)
                shown.push_back(r);
        return !shown.empty();
    }));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Network Scanning");
    EXPECT_EQ(shown[0].text,
              "The scan server could not be started. Other computers cannot use the scanners of this computer.");
    EXPECT_EQ(shown[0].thread, std::this_thread::get_id()) << "shown by the window thread, not the server's";
    // The failed server takes nothing else with it: the icon is still in the tray, and the
    // discovery responder gets its own port.
    EXPECT_EQ(platform::tray_icons().size(), 1u);
    EXPECT_TRUE(eventually([&] { return m_service->responder().bound_port() != 0; })) << "discovery runs on";
}

}  // namespace
}  // namespace netshare_test

// The tray: icons added, changed and removed, every call recorded with
// every field, and the mouse messages played back to the icon's window.
#include "platform/ui/notify_icon.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/ui/menu.h"
#include "ui_test_support.h"

using namespace platform;

namespace ui_test {
namespace {

class Tray : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        tray_clear();
        window = make_window(WS_OVERLAPPEDWINDOW, nullptr, "tray owner");
    }
    void TearDown() override {
        tray_clear();
        UiTest::TearDown();
    }
    NOTIFYICONDATAA record(UINT id, UINT flags, const char* tip) const {
        NOTIFYICONDATAA d{};
        d.cbSize = 88;  // the record's first form, as the programs give it
        d.hWnd = window;
        d.uID = id;
        d.uFlags = flags;
        d.uCallbackMessage = 4000;
        d.hIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(337));
        std::strncpy(d.szTip, tip, sizeof d.szTip - 1);
        return d;
    }
    HWND window = nullptr;
};

TEST_F(Tray, AddModifyAndDeleteKeepTheTrayAndTheRecord) {
    NOTIFYICONDATAA add = record(0, NIF_MESSAGE | NIF_ICON | NIF_TIP, "Sharing");
    EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &add));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &add));  // it is there already
    NOTIFYICONDATAA tip_only = record(0, NIF_TIP, "Busy");
    tip_only.uCallbackMessage = 5;  // not flagged: kept as it was
    tip_only.hIcon = nullptr;
    EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &tip_only));
    ASSERT_EQ(tray_icons().size(), 1u);
    const TrayIcon icon = tray_icons()[0];
    EXPECT_EQ(icon.window, window);
    EXPECT_EQ(icon.callback_message, 4000u);
    EXPECT_EQ(icon.icon, LoadIconA(nullptr, MAKEINTRESOURCEA(337)));
    EXPECT_EQ(icon.tip, "Busy");
    NOTIFYICONDATAA other = record(1, 0, "");
    EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &other));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &other));
    EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &add));
    EXPECT_TRUE(tray_icons().empty());

    const auto calls = tray_calls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(calls[0].size, 88u);
    EXPECT_EQ(calls[0].window, window);
    EXPECT_EQ(calls[0].id, 0u);
    EXPECT_EQ(calls[0].flags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(calls[0].callback_message, 4000u);
    EXPECT_EQ(calls[0].icon, add.hIcon);
    EXPECT_EQ(calls[0].tip, "Sharing");
    EXPECT_TRUE(calls[0].result);
    EXPECT_FALSE(calls[1].result);
    EXPECT_EQ(calls[2].callback_message, 5u);  // recorded as given, even where not taken
    EXPECT_EQ(calls[2].tip, "Busy");
    EXPECT_EQ(calls[5].message, static_cast<DWORD>(NIM_DELETE));
}

TEST_F(Tray, ATipFillsItsSixtyFourCharactersAtMost) {
    NOTIFYICONDATAA d = record(3, NIF_TIP, "");
    std::memset(d.szTip, 'x', sizeof d.szTip);  // no NUL at all
    EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
    EXPECT_EQ(tray_icons()[0].tip, std::string(64, 'x'));
    NOTIFYICONDATAA gone = record(4, NIF_TIP, "");
    gone.hWnd = reinterpret_cast<HWND>(0x99990);
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &gone));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, nullptr));
}

TEST_F(Tray, TheIconsMouseMessagesReachItsWindow) {
    NOTIFYICONDATAA d = record(7, NIF_MESSAGE | NIF_ICON | NIF_TIP, "Sharing");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
    EXPECT_TRUE(tray_notify(window, 7, WM_RBUTTONDOWN));
    EXPECT_FALSE(tray_notify(window, 8, WM_RBUTTONDOWN));
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, window, 4000, 4000, PM_REMOVE));
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_EQ(m.lParam, WM_RBUTTONDOWN);
    NOTIFYICONDATAA silent = record(9, NIF_ICON, "");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &silent));
    EXPECT_FALSE(tray_notify(window, 9, WM_LBUTTONDBLCLK));  // no callback message was given
}

}  // namespace
}  // namespace ui_test

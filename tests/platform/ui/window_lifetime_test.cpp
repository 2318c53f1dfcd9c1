#include "platform/ui/window.h"

#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace platform;
using ui_test::messages_of;
using ui_test::make_window;

class WindowLifetime : public ui_test::UiTest {};

TEST_F(WindowLifetime, CreateShowMoveRetitleDestroySendTheWin32Sequence) {
    HWND hwnd = make_window(WS_OVERLAPPEDWINDOW, nullptr, "First");
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    MoveWindow(hwnd, 40, 30, 310, 190, TRUE);
    SetWindowTextA(hwnd, "Second");
    DestroyWindow(hwnd);

    const std::vector<UINT> expected = {
        WM_NCCREATE, WM_CREATE,                 // creation
        WM_SHOWWINDOW, WM_SIZE, WM_MOVE,        // first show hears its size
        WM_GETMINMAXINFO, WM_MOVE, WM_SIZE,     // the move changed both, inside the size limits
        WM_SETTEXT,                             //
        WM_DESTROY, WM_NCDESTROY,               //
    };
    EXPECT_EQ(messages_of(hwnd), expected);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowLifetime, CreateStructCarriesTheArgumentsAndParam) {
    int marker = 0;
    CREATESTRUCTA seen{};
    ui_test::next_reaction() = [&](HWND, UINT msg, WPARAM, LPARAM lp, LRESULT&) {
        if (msg == WM_CREATE)
            seen = *reinterpret_cast<CREATESTRUCTA*>(lp);
        return false;
    };
    HWND hwnd = CreateWindowExA(WS_EX_TOOLWINDOW, ui_test::recording_class(), "Made",
                                WS_POPUP | WS_BORDER, 11, 13, 17, 19, nullptr, nullptr, nullptr,
                                &marker);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(seen.lpCreateParams, &marker);
    EXPECT_EQ(seen.x, 11);
    EXPECT_EQ(seen.y, 13);
    EXPECT_EQ(seen.cx, 17);
    EXPECT_EQ(seen.cy, 19);
    EXPECT_STREQ(seen.lpszName, "Made");
    EXPECT_TRUE(seen.dwExStyle & WS_EX_TOOLWINDOW);
}

TEST_F(WindowLifetime, VisibleStyleShowsAfterCreate) {
    HWND hwnd = make_window(WS_POPUP | WS_VISIBLE);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    const std::vector<UINT> expected = {WM_NCCREATE, WM_CREATE, WM_SHOWWINDOW, WM_SIZE, WM_MOVE};
    EXPECT_EQ(messages_of(hwnd), expected);
}

TEST_F(WindowLifetime, CreateFailsForUnknownClassOrMissingParent) {
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    EXPECT_EQ(make_window(WS_CHILD, nullptr), nullptr);
    EXPECT_EQ(live_window_count(), 0u);
}

TEST_F(WindowLifetime, MinusOneFromCreateDestroysTheWindow) {
    ui_test::next_reaction() = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT& result) {
        result = -1;
        return msg == WM_CREATE;
    };
    EXPECT_EQ(make_window(WS_POPUP), nullptr);
    EXPECT_EQ(live_window_count(), 0u);
    ASSERT_FALSE(ui_test::journal().empty());
    EXPECT_EQ(ui_test::journal().back().msg, static_cast<UINT>(WM_NCDESTROY));
}

TEST_F(WindowLifetime, DestroyReachesParentFirstThenFreesChildrenFirst) {
    HWND parent = make_window(WS_OVERLAPPED);
    HWND child = make_window(WS_CHILD, parent, "", RECT{1, 2, 30, 40}, 5);
    HWND grandchild = make_window(WS_CHILD, child, "", RECT{1, 1, 5, 5}, 6);
    ui_test::journal().clear();

    EXPECT_TRUE(DestroyWindow(parent));

    std::vector<std::pair<HWND, UINT>> seen;
    for (const auto& r : ui_test::journal())
        seen.emplace_back(r.hwnd, r.msg);
    const std::vector<std::pair<HWND, UINT>> expected = {
        {parent, WM_DESTROY},       {child, WM_DESTROY},   {grandchild, WM_DESTROY},
        {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(live_window_count(), 0u);
}

TEST_F(WindowLifetime, ChildrenStillExistDuringParentsDestroy) {
    HWND parent = make_window(WS_OVERLAPPED);
    HWND child = make_window(WS_CHILD, parent, "", RECT{0, 0, 5, 5}, 9);
    bool child_alive_in_destroy = false;
    ui_test::reactions()[parent] = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg == WM_DESTROY)
            child_alive_in_destroy = IsWindow(child) && GetDlgItem(h, 9) == child;
        return false;
    };
    DestroyWindow(parent);
    EXPECT_TRUE(child_alive_in_destroy);
}

TEST_F(WindowLifetime, OwnedWindowsGoBeforeTheirOwner) {
    HWND owner = make_window(WS_OVERLAPPED);
    HWND owned = make_window(WS_POPUP, owner);
    ui_test::journal().clear();
    DestroyWindow(owner);
    ASSERT_GE(ui_test::journal().size(), 4u);
    EXPECT_EQ(ui_test::journal()[0].hwnd, owned);
    EXPECT_EQ(ui_test::journal()[1].hwnd, owned);
    EXPECT_EQ(ui_test::journal()[2].hwnd, owner);
    EXPECT_FALSE(IsWindow(owned));
}

TEST_F(WindowLifetime, WindowDestroyedInsideItsOwnHandlerIsSafe) {
    HWND hwnd = make_window(WS_POPUP);
    ui_test::reactions()[hwnd] = [](HWND h, UINT msg, WPARAM, LPARAM, LRESULT& result) {
        if (msg == WM_USER) {
            DestroyWindow(h);
            result = 77;
            return true;
        }
        if (msg == WM_DESTROY) {
            EXPECT_TRUE(DestroyWindow(h));  // asking again while going away is harmless
        }
        return false;
    };
    EXPECT_EQ(SendMessageA(hwnd, WM_USER, 0, 0), 77);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(messages_of(hwnd, {WM_DESTROY, WM_NCDESTROY}),
              (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(SendMessageA(hwnd, WM_USER, 0, 0), 0);
    EXPECT_FALSE(DestroyWindow(hwnd));
}

TEST_F(WindowLifetime, WmCloseDestroysByDefault) {
    HWND hwnd = make_window(WS_OVERLAPPED);
    SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(messages_of(hwnd, {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}),
              (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
}

TEST_F(WindowLifetime, ClassWithLiveWindowsCannotBeUnregistered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "UiTestTransient";
    ASSERT_NE(RegisterClassA(&wc), 0);
    EXPECT_EQ(RegisterClassA(&wc), 0) << "names are unique, ignoring case";
    HWND hwnd = CreateWindowExA(0, "uitesttransient", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_FALSE(UnregisterClassA("UiTestTransient", nullptr));
    DestroyWindow(hwnd);
    EXPECT_TRUE(UnregisterClassA("UiTestTransient", nullptr));
    EXPECT_FALSE(UnregisterClassA("#32770", nullptr)) << "built-in classes stay";
}

}  // namespace

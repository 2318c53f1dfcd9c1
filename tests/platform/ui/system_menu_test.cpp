// The system menu: its standard commands, and a greyed Close that refuses
// SC_CLOSE until it is enabled again or the menu is reverted.
#include "menu_test_support.h"
#include "platform/ui/afx.h"

using namespace platform;

namespace ui_test {
namespace {

class SystemMenu : public MenuTest {};

TEST_F(SystemMenu, HoldsTheStandardCommandsOncePerWindow) {
    HMENU menu = GetSystemMenu(owner, FALSE);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetSystemMenu(owner, FALSE), menu);
    const UINT expected[] = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE};
    ASSERT_EQ(GetMenuItemCount(menu), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(GetMenuItemID(menu, i), expected[i]);
    HWND other = make_window(WS_OVERLAPPEDWINDOW, nullptr, "other");
    EXPECT_NE(GetSystemMenu(other, FALSE), menu);
    EXPECT_EQ(GetSystemMenu(nullptr, FALSE), nullptr);
}

TEST_F(SystemMenu, AGreyedCloseRefusesTheCloseCommand) {
    struct Case { UINT state; bool revert; bool closes; };
    const Case cases[] = {
        {MF_GRAYED, false, false}, {MF_DISABLED, false, false}, {MF_ENABLED, false, true},
        {MF_GRAYED, true, true},  // reverting gives the standard menu back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << (c.revert ? ", reverted" : ""));
        HWND window = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, "closing");
        EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | c.state);
        if (c.revert) {
            EXPECT_EQ(GetSystemMenu(window, TRUE), nullptr);
        }
        journal().clear();
        SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_EQ(IsWindow(window) == FALSE, c.closes);
        EXPECT_EQ(messages_of(window, {WM_CLOSE}).size(), c.closes ? 1u : 0u);
        if (IsWindow(window))
            DestroyWindow(window);
    }
    // Only the greyed command is refused.
    EnableMenuItem(GetSystemMenu(owner, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    SendMessageA(owner, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(owner));
}

TEST_F(SystemMenu, TheClassLayerGreysCloseThroughItsWrapper) {
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 210, 110)));
    frame.GetSystemMenu(FALSE)->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    frame.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(frame.GetSafeHwnd()));
}

}  // namespace
}  // namespace ui_test

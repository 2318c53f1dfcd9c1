// Dialogs from templates: their controls, the dialog keys, and the modal
// run answered by the responder.
#include "control_test_support.h"

#include "platform/ui/control_wrappers.h"
#include "platform/ui/dialog.h"
#include "platform/win/responder.h"

using namespace platform;

namespace ui_test {
namespace {

class KeyedDialog : public CDialog {
public:
    KeyedDialog() : CDialog(385, nullptr) {}
    std::vector<int> commands;
    bool cancelled = false;
    void OnCancel() override {
        cancelled = true;
        CDialog::OnCancel();
    }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.push_back(LOWORD(wParam));
        return CDialog::OnCommand(wParam, lParam);
    }
};

class Dialogs : public UiTest {
protected:
    void TearDown() override {
        responder_clear();
        reset_input_state();
        UiTest::TearDown();
    }
};

TEST_F(Dialogs, ControlsComeFromTheTemplateWithTheirClasses) {
    KeyedDialog dialog;
    ASSERT_TRUE(dialog.Create(385));
    char name[32];
    ASSERT_NE(GetDlgItem(dialog.GetSafeHwnd(), 20284), nullptr);
    GetClassNameA(GetDlgItem(dialog.GetSafeHwnd(), 20284), name, sizeof name);
    EXPECT_STREQ(name, "Static");
    GetClassNameA(GetDlgItem(dialog.GetSafeHwnd(), 22000), name, sizeof name);
    EXPECT_STREQ(name, "Button");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog.GetSafeHwnd(), 22011)));  // not WS_VISIBLE in the template
    EXPECT_EQ(dialog.Create(9999), FALSE);
}

TEST_F(Dialogs, ReturnPressesTheDefaultButtonAndEscapeCancels) {
    KeyedDialog dialog;
    ASSERT_TRUE(dialog.Create(385));
    dialog.ShowWindow(SW_SHOW);
    set_pre_translate_hook(walk_pre_translate_tree);
    SetFocus(GetDlgItem(dialog.GetSafeHwnd(), 20284));
    inject_key(VK_RETURN);
    PumpMessages();
    EXPECT_EQ(dialog.commands, (std::vector<int>{22000}));
    inject_key(VK_ESCAPE);
    PumpMessages();
    EXPECT_TRUE(dialog.cancelled);
    EXPECT_FALSE(dialog.IsWindowVisible());
}

TEST_F(Dialogs, AModalRunEndsWithTheResponderAnswerAndFreesTheOwner) {
    HWND owner = make_window(WS_POPUP | WS_VISIBLE);
    CWnd frame;
    ASSERT_TRUE(frame.Attach(owner));
    CDialog dialog(385, &frame);
    responder_set_strict(true);
    responder_script(responder_kind::kDialog, IDCANCEL);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    const auto log = responder_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].owner, owner);
    EXPECT_EQ(log[0].detail, "385");
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    frame.Detach();
}

TEST_F(Dialogs, APasswordEditIsDescribedByItsMaskOnly) {
    CDialog dialog(385, nullptr);
    ASSERT_TRUE(dialog.Create(385));
    dialog.ShowWindow(SW_SHOW);
    const HWND self = dialog.GetSafeHwnd();
    const struct {
        DWORD style;
        const char* typed;
        const char* described;
    } edits[] = {{ES_PASSWORD, "Secret7", "*******"}, {0, "plain", "plain"}};
    int id = 900;
    for (const auto& e : edits) {
        const HWND edit = CreateWindowExA(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE | e.style, 10, 10, 80, 20, self,
                                          reinterpret_cast<HMENU>(static_cast<uintptr_t>(id++)), nullptr, nullptr);
        SetWindowTextA(edit, e.typed);
    }
    const std::string described = dialog.describe();
    EXPECT_EQ(described.find("Secret7"), std::string::npos);
    for (const auto& e : edits)
        EXPECT_NE(described.find(std::string(e.described) + "\n"), std::string::npos) << e.described;
}

// A control the template made is bound to an object that sees its
// messages first, and let go when the control goes.
class CountingButton : public CButton {
public:
    int clicks = 0;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_LBUTTONDOWN)
            ++clicks;
        return CButton::WindowProc(msg, wParam, lParam);
    }
};

TEST_F(Dialogs, SubclassDlgItemRoutesATemplateControlThroughItsObject) {
    KeyedDialog dialog;
    ASSERT_TRUE(dialog.Create(385));
    dialog.ShowWindow(SW_SHOW);
    CountingButton button;
    EXPECT_FALSE(button.SubclassDlgItem(4711, &dialog));  // no such control
    ASSERT_TRUE(button.SubclassDlgItem(22000, &dialog));
    EXPECT_EQ(CWnd::FromHandlePermanent(button.GetSafeHwnd()), &button);
    CountingButton second;
    EXPECT_FALSE(second.SubclassDlgItem(22000, &dialog));  // bound already
    RECT r{};
    GetWindowRect(button.GetSafeHwnd(), &r);
    inject_left_click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    PumpMessages();
    EXPECT_EQ(button.clicks, 1);
    EXPECT_EQ(dialog.commands, (std::vector<int>{22000}));  // the control's own handling still runs
    dialog.DestroyWindow();
    EXPECT_EQ(button.GetSafeHwnd(), nullptr);
}

}  // namespace
}  // namespace ui_test

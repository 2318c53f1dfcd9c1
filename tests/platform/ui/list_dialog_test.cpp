// The list controls as dialog template items: list and combo boxes by their
// class ordinals, a list view by its class name, and a group box that lets
// clicks through to the radio buttons it frames.
#include "control_test_support.h"

#include "platform/ui/dialog.h"
#include "platform/ui/list_controls.h"

using namespace platform;

namespace ui_test {
namespace {

class ListDialog : public UiTest {
protected:
    void TearDown() override {
        reset_input_state();
        UiTest::TearDown();
    }
};

std::string class_of(HWND hwnd) {
    char name[32] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

TEST_F(ListDialog, TemplateItemsBecomeListControls) {
    CDialog dialog(9010, nullptr);
    ASSERT_TRUE(dialog.Create(9010));
    const HWND self = dialog.GetSafeHwnd();
    struct Case {
        int id;
        const char* cls;
    };
    for (const Case c : {Case{101, "ListBox"}, Case{102, "ComboBox"}, Case{103, "SysListView32"}}) {
        SCOPED_TRACE(c.cls);
        HWND item = GetDlgItem(self, c.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(class_of(item), c.cls);
    }
    HWND list = GetDlgItem(self, 101);
    EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Lumora 510")), 0);
    EXPECT_EQ(SendDlgItemMessageA(self, 102, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("TIFF")), 0);
    EXPECT_EQ(SendDlgItemMessageA(self, 102, CB_GETCOUNT, 0, 0), 1);
}

TEST_F(ListDialog, AGroupBoxLetsClicksReachTheButtonsInsideIt) {
    CDialog dialog(9010, nullptr);
    ASSERT_TRUE(dialog.Create(9010));
    dialog.ShowWindow(SW_SHOW);
    HWND gray = GetDlgItem(dialog.GetSafeHwnd(), 106);
    POINT p{4, 4};
    ClientToScreen(gray, &p);
    EXPECT_EQ(window_from_point(p), gray);
    inject_left_click(p.x, p.y);
    PumpMessages();
    EXPECT_EQ(SendMessageA(gray, BM_GETCHECK, 0, 0), BST_CHECKED);
    // The frame itself is transparent too: the dialog behind it takes the point.
    HWND group = GetDlgItem(dialog.GetSafeHwnd(), 104);
    POINT edge{1, 20};
    ClientToScreen(group, &edge);
    EXPECT_EQ(window_from_point(edge), dialog.GetSafeHwnd());
}

class CountingDialog : public CDialog {
public:
    CountingDialog() : CDialog(9010, nullptr) {}
    int cancels = 0;
    void OnCancel() override { ++cancels; }
};

TEST_F(ListDialog, ADroppedComboTakesEscapeFromTheDialog) {
    CountingDialog dialog;
    ASSERT_TRUE(dialog.Create(9010));
    dialog.ShowWindow(SW_SHOW);
    set_pre_translate_hook(walk_pre_translate_tree);
    HWND combo = GetDlgItem(dialog.GetSafeHwnd(), 102);
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("TIFF"));
    SetFocus(combo);
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    inject_key(VK_ESCAPE);
    PumpMessages();
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(dialog.cancels, 0);
    inject_key(VK_ESCAPE);  // closed, the combo leaves Escape to the dialog
    PumpMessages();
    EXPECT_EQ(dialog.cancels, 1);
}

}  // namespace
}  // namespace ui_test

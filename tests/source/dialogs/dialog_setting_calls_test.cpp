// The control window's table of setting dialogs runs the real dialogs: what
// goes in opens the dialog, and only an OK hands the user's choice back.
#include "source/dialogs/dialog_setting_calls.h"

#include "dialog_fixture.h"
#include "source/dialogs/dlg_prev.h"

namespace dialogs_test {
namespace {

constexpr int kInch = 1200;

class DialogSettingTable : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        CDlgPrev::reset_shared_state();
    }
    void TearDown() override {
        CDlgPrev::reset_shared_state();
        DialogTest::TearDown();
    }
};

TEST_F(DialogSettingTable, PreviewSizeOpensOnTheValuesAndTakesBackOnlyAnOk) {
    const struct {
        int answer;
        SIZE size;
        int alignment;
    } cases[] = {
        {IDOK, SIZE{3 * kInch, 2 * kInch}, CDlgPrev::kIdAlignRight},
        {IDCANCEL, SIZE{kInch, kInch}, CDlgPrev::kIdAlignCenter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        PreviewSizeDialogValues values;
        values.unit = 1031;
        values.resolution = 300;
        values.largest = SIZE{8 * kInch, 11 * kInch};
        values.smallest = SIZE{kInch / 2, kInch / 2};
        values.current = SIZE{kInch, kInch};
        values.alignment = CDlgPrev::kIdAlignCenter;
        std::string width;
        Step([&](HWND d) {
            width = item_text(d, CDlgPrev::kIdWidth);
            type_into(d, CDlgPrev::kIdWidth, "3");
            type_into(d, CDlgPrev::kIdHeight, "2");
            const POINT right = centre_of(platform::GetDlgItem(d, CDlgPrev::kIdAlignRight));
            platform::inject_left_click(right.x, right.y);
        });
        Answer(c.answer);
        EXPECT_EQ(DialogSettings().RunPreviewSize(nullptr, values), c.answer);
        EXPECT_EQ(width, "1.00");
        EXPECT_EQ(values.current.cx, c.size.cx);
        EXPECT_EQ(values.current.cy, c.size.cy);
        EXPECT_EQ(values.alignment, c.alignment);
        platform::responder_clear();
    }
}

}  // namespace
}  // namespace dialogs_test

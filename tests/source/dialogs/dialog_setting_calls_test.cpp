// The control window's table of setting dialogs runs the real dialogs: what
// goes in opens the dialog, and only an OK hands the user's choice back.
#include "source/dialogs/dialog_setting_calls.h"

#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "source/dialogs/dlg_num.h"
#include "source/dialogs/dlg_prev.h"

namespace dialogs_test {
namespace {

// Sizes and frames here count 1200 to the inch: kInch opens the preview size dialog on 1.00, and
// the new frame dialog on 100 pixels at resolution 100.
constexpr int kInch = 1200;

// Resets what CDlgPrev objects share before and after a test, so that one test's dialog can't
// decide how the next one opens. The base set-up comes first and its tear-down last, so both
// resets run while the base fixture is up.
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
        // The step is only queued here and runs while RunPreviewSize has the dialog open. It
        // writes to the local width by reference, which works because that call returns before the
        // local goes out of scope.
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
        // After OK the typed 3 and 2 come back as 3600 and 2400; after Cancel the same typing
        // leaves the 1200 by 1200 that went in.
        EXPECT_EQ(values.current.cx, c.size.cx);
        EXPECT_EQ(values.current.cy, c.size.cy);
        EXPECT_EQ(values.alignment, c.alignment);
        platform::responder_clear();
    }
}

TEST_F(DialogSettingTable, NewFrameOpensUnlockedOnTheValuesAndTakesBackOnlyAnOk) {
    const struct {
        int answer;
        RECT frame;
        float angle;
    } cases[] = {
        {IDOK, RECT{kInch, kInch, 4 * kInch, 2 * kInch}, 12.0f},
        {IDCANCEL, RECT{kInch, kInch, 3 * kInch, 2 * kInch}, 30.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        FrameDialogValues values;
        values.frame = RECT{kInch, kInch, 3 * kInch, 2 * kInch};
        values.angle = 30.0f;
        values.min_frame = SIZE{120, 120};
        values.area = RECT{0, 0, 8 * kInch, 11 * kInch};
        values.unit = 5;  // pixels, at the job's resolution
        values.resolution = 100;
        std::vector<std::string> shown;
        Step([&](HWND d) {
            // At 100 pixels to the inch, 1200 units show as 100 and the 2400 units of width as
            // 200.
            for (int id : {CDlgNum::kIdX, CDlgNum::kIdWidth, CDlgNum::kIdHeight, CDlgNum::kIdAngle})
                shown.push_back(item_text(d, id));
            // Unlocked: the height stays as it is.
            type_into(d, CDlgNum::kIdWidth, "300");
            type_into(d, CDlgNum::kIdAngle, "12");
        });
        Answer(c.answer);
        EXPECT_EQ(DialogSettings().RunNewFrame(nullptr, values), c.answer);
        EXPECT_EQ(shown, (std::vector<std::string>{"100", "200", "100", "30.00"}));
        // The typed 300 pixels are 3600 units, so right moves to 1200 + 3600 = 4800 while left
        // stays. Bottom stays at 2400; a height that followed the width at 2 to 1 would have put
        // it at 3000.
        EXPECT_EQ(values.frame.left, c.frame.left);
        EXPECT_EQ(values.frame.top, c.frame.top);
        EXPECT_EQ(values.frame.right, c.frame.right);
        EXPECT_EQ(values.frame.bottom, c.frame.bottom);
        EXPECT_FLOAT_EQ(values.angle, c.angle);
        platform::responder_clear();
    }
}

}  // namespace
}  // namespace dialogs_test

// The control window's table of setting dialogs runs the real dialogs: what
// goes in opens the dialog, and only an OK hands the user's choice back.
#include "source/dialogs/dialog_setting_calls.h"

#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "source/dialogs/dlg_info.h"
#include "source/dialogs/dlg_job.h"
#include "source/dialogs/dlg_mode.h"
#include "source/dialogs/dlg_num.h"
#include "source/dialogs/dlg_prev.h"
#include "source/dialogs/dlg_warnings.h"
#include "source/jobs/job.h"
#include "source/twain/text/text_ids.h"

namespace dialogs_test {
namespace {

constexpr int kInch = 1200;

class DialogSettingTable : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        CDlgPrev::reset_shared_state();
        CDlgMsg::reset_shared_state();
        CDlgNoFrm::reset_shared_state();
    }
    void TearDown() override {
        CDlgPrev::reset_shared_state();
        CDlgMsg::reset_shared_state();
        CDlgNoFrm::reset_shared_state();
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
            for (int id : {CDlgNum::kIdX, CDlgNum::kIdWidth, CDlgNum::kIdHeight, CDlgNum::kIdAngle})
                shown.push_back(item_text(d, id));
            // Unlocked: the height stays as it is.
            type_into(d, CDlgNum::kIdWidth, "300");
            type_into(d, CDlgNum::kIdAngle, "12");
        });
        Answer(c.answer);
        EXPECT_EQ(DialogSettings().RunNewFrame(nullptr, values), c.answer);
        EXPECT_EQ(shown, (std::vector<std::string>{"100", "200", "100", "30.00"}));
        EXPECT_EQ(values.frame.left, c.frame.left);
        EXPECT_EQ(values.frame.top, c.frame.top);
        EXPECT_EQ(values.frame.right, c.frame.right);
        EXPECT_EQ(values.frame.bottom, c.frame.bottom);
        EXPECT_FLOAT_EQ(values.angle, c.angle);
        platform::responder_clear();
    }
}

TEST_F(DialogSettingTable, ScanModeOpensOnTheJobsModeAndTakesBackOnlyAnOk) {
    const struct {
        int given;
        int clicked;  // 0: none
        int answer;
        int opened, mode_after;
    } cases[] = {
        {32826, 0, IDOK, 6247, 6247},        // plain RGB opens on 256 colours
        {6249, 0, IDOK, 6249, 6249},
        {32826, 6253, IDOK, 6247, 6253},
        {6249, 6251, IDCANCEL, 6249, 6249},  // Cancel keeps what came in
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        ScanModeDialogValues values;
        values.mode = c.given;
        values.help_topic = 4008;
        int opened = 0;
        Step([&](HWND d) {
            for (int mode = CDlgMode::kFirstMode; mode <= CDlgMode::kLastMode; ++mode)
                opened = platform::IsDlgButtonChecked(d, mode + CDlgMode::kRadioOffset) ? mode : opened;
            if (c.clicked == 0)
                return;
            const POINT p = centre_of(platform::GetDlgItem(d, c.clicked + CDlgMode::kRadioOffset));
            platform::inject_left_click(p.x, p.y);
        });
        Answer(c.answer);
        EXPECT_EQ(DialogSettings().RunScanMode(nullptr, values), c.answer);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(values.mode, c.answer == IDOK ? c.mode_after : c.given);
        platform::responder_clear();
    }
}

TEST_F(DialogSettingTable, ScannerInfoPutsEachTextInItsPlace) {
    ScannerInfoDialogValues values;
    values.texts = {"VENDORAB", "PRODUCT", "4.27", "V3.0", "", "8.500/11.690 inch", "9600 dpi", "a\nb\nc"};
    std::vector<std::string> shown;
    bool serial_visible = true;
    Step([&](HWND d) {
        for (int id : {CDlgInfo::kIdManufacturer, CDlgInfo::kIdModel, CDlgInfo::kIdFirmware, CDlgInfo::kIdDriver,
                       CDlgInfo::kIdSerialNumber, CDlgInfo::kIdScanArea, CDlgInfo::kIdMaxResolution,
                       CDlgInfo::kIdScanModes})
            shown.push_back(item_text(d, id));
        serial_visible = platform::IsWindowVisible(platform::GetDlgItem(d, CDlgInfo::kIdSerialNumber)) != 0;
    });
    Answer(IDOK);
    EXPECT_EQ(DialogSettings().RunScannerInfo(nullptr, values), IDOK);
    EXPECT_EQ(shown, std::vector<std::string>(values.texts.begin(), values.texts.end()));
    // No identifier: the serial-number line stays hidden.
    EXPECT_FALSE(serial_visible);
}

TEST_F(DialogSettingTable, JobInfoShowsTheGivenJob) {
    CJob job;
    job.SetJobName("Hafen.tif");
    std::string name;
    Step([&](HWND d) { name = item_text(d, CDlgJob::kIdName); });
    Answer(IDOK);
    EXPECT_EQ(DialogSettings().RunJobInfo(nullptr, job), IDOK);
    EXPECT_EQ(name, "Hafen");
}

// The switches are the dialogs' own: ticking the box in one run is what the
// table reports before the next.
TEST_F(DialogSettingTable, TheWarningsSwitchesFollowTheirNeverShowBoxes) {
    SettingDialogCalls& table = DialogSettings();
    EXPECT_TRUE(table.IsJobsResetMessageShown());
    EXPECT_TRUE(table.IsNoFrameWarningShown());
    const auto tick = [](HWND d) {
        const POINT p = centre_of(platform::GetDlgItem(d, CNeverShowDialog::kIdNeverShow));
        platform::inject_left_click(p.x, p.y);
    };
    Step(tick);
    Answer(IDCANCEL);
    EXPECT_EQ(table.RunJobsResetMessage(nullptr), IDCANCEL);
    EXPECT_FALSE(table.IsJobsResetMessageShown());
    EXPECT_TRUE(table.IsNoFrameWarningShown());
    std::string text;
    Step([&](HWND d) {
        text = item_text(d, CDlgNoFrm::kIdText);
        tick(d);
    });
    Answer(IDOK);
    text::shared_text_table().add(text::kTextNoStripDetectWarning, "Kein Streifen");
    EXPECT_EQ(table.RunNoFrameWarning(nullptr, 4), IDOK);
    EXPECT_EQ(text, "Kein Streifen");
    EXPECT_FALSE(table.IsNoFrameWarningShown());
}

}  // namespace
}  // namespace dialogs_test

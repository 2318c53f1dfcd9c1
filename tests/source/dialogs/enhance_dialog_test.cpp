// The enhancement dialog as the control window runs it, over a colour or a
// grey job on the simulated chart: the page it opens on and the pages a
// grey job refuses, what the samples show of the preview, the zoom buttons'
// limits, and the running-dialog pointer the pages rely on.
#include "enhance_dialog_fixture.h"

#include "source/dialogs/levels_panel.h"
#include "source/jobs/image_buffer.h"
#include "source/views/wnd_view.h"

namespace dialogs_test {
namespace {

class EnhanceDialogOpening : public EnhanceDialogTest {};

TEST_F(EnhanceDialogOpening, AGreyJobOpensOnLevelsAndRefusesTheColourPages) {
    const struct {
        JobKind kind;
        int first_tab;
        int shown;
        // After clicking tabs 2, 3 and 4 in turn.
        int after_clicks;
    } cases[] = {
        {JobKind::Grey, CDlgEnhan::kHueSaturation, CDlgEnhan::kLevels, CDlgEnhan::kLevels},
        {JobKind::Grey, CDlgEnhan::kNeutralise, CDlgEnhan::kLevels, CDlgEnhan::kLevels},
        {JobKind::Grey, CDlgEnhan::kCurves, CDlgEnhan::kCurves, CDlgEnhan::kCurves},
        {JobKind::Colour, CDlgEnhan::kHueSaturation, CDlgEnhan::kHueSaturation, CDlgEnhan::kBalance},
        {JobKind::Colour, CDlgEnhan::kNeutralise, CDlgEnhan::kNeutralise, CDlgEnhan::kBalance},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.kind == JobKind::Grey ? "grey " : "colour ") << c.first_tab);
        Prepare(c.kind);
        int shown = -1, after = -1, selection = -1;
        bool page_visible = false, others_hidden = true;
        Run(c.first_tab, {[&](CDlgEnhan& d) {
                              shown = d.current_tab();
                              page_visible = d.page(shown)->IsWindowVisible() != FALSE;
                              for (int tab = 0; tab < CDlgEnhan::kTabCount; ++tab)
                                  if (tab != shown && d.page(tab)->IsWindowVisible())
                                      others_hidden = false;
                              for (int tab : {2, 3, 4}) ClickTab(d, tab);
                          },
                          [&](CDlgEnhan& d) {
                              after = d.current_tab();
                              selection = d.tabs()->GetCurSel();
                          }});
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(page_visible);
        EXPECT_TRUE(others_hidden);
        EXPECT_EQ(after, c.after_clicks);
        EXPECT_EQ(selection, c.after_clicks);
    }
}

TEST_F(EnhanceDialogOpening, TheSamplesShowTheWholePreviewOrTheFrameCropped) {
    const struct {
        const char* what;
        float angle;
        int orientation;
        bool match_mode;
        int mode;
        bool cropped;
        RECT area;
    } cases[] = {
        {"upright", 0.0f, 6871, false, job_ids::kModeRgb, false, kFrame},
        // Colour matching of a plain RGB job is no colour-match job.
        {"upright, match mode", 0.0f, 6871, true, job_ids::kModeRgb, false, kFrame},
        {"upright, matched CMYK", 0.0f, 6871, true, job_ids::kModeCmyk, true, RECT{0, 0, 1800, 2400}},
        {"turned a quarter", 0.0f, 6872, false, job_ids::kModeRgb, true, RECT{0, 0, 2400, 1800}},
        {"flipped", 0.0f, 6873, false, job_ids::kModeRgb, true, RECT{0, 0, 1800, 2400}},
        {"at an angle", 10.0f, 6871, false, job_ids::kModeRgb, true, RECT{0, 0, 1800, 2400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare(JobKind::Colour, c.mode);
        m_job->SetRotation(c.angle);
        m_job->SetFlipRotateId(c.orientation);
        m_calls.match_mode = c.match_mode;
        bool cropped = false, shows_crop = false, shows_preview = false;
        platform::CRect area;
        bool colour_match = false;
        Run(0, {[&](CDlgEnhan& d) {
                cropped = d.crop_image() != nullptr;
                shows_crop = cropped && d.view()->GetImage() == d.crop_image();
                shows_preview = d.view()->GetImage() == m_preview.get();
                d.view()->GetArea(&area);
                colour_match = d.color_match();
            }});
        EXPECT_EQ(cropped, c.cropped);
        EXPECT_EQ(shows_crop, c.cropped);
        EXPECT_EQ(shows_preview, !c.cropped);
        EXPECT_EQ(area, c.area);
        EXPECT_EQ(colour_match, c.mode == job_ids::kModeCmyk);
        EXPECT_EQ(m_calls.match_setups, c.mode == job_ids::kModeCmyk ? 1 : 0);
        m_calls.match_setups = 0;
    }
}

TEST_F(EnhanceDialogOpening, ZoomRunsFrom100To2000InNineteenPresses) {
    Prepare(JobKind::Colour);
    struct Seen {
        int zoom;
        bool minus, plus;
        int view_zoom;
    };
    std::vector<Seen> seen;
    auto look = [&](CDlgEnhan& d) {
        seen.push_back({d.zoom(), d.GetDlgItem(CDlgEnhan::kIdZoomOut)->IsWindowEnabled() != FALSE,
                        d.GetDlgItem(CDlgEnhan::kIdZoomIn)->IsWindowEnabled() != FALSE, d.view()->GetZoom()});
    };
    auto press = [](int id) {
        return [id](CDlgEnhan& d) { d.SendMessage(WM_COMMAND, static_cast<WPARAM>(id), 0); };
    };
    std::vector<std::function<void(CDlgEnhan&)>> actions{look};
    for (int i = 0; i < 19; ++i) actions.push_back(press(CDlgEnhan::kIdZoomIn));
    actions.push_back(look);
    actions.push_back(press(CDlgEnhan::kIdZoomIn));  // beyond the top: nothing
    actions.push_back(look);
    actions.push_back(press(CDlgEnhan::kIdZoomOut));
    actions.push_back(look);
    Run(0, actions);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].zoom, 100);
    EXPECT_FALSE(seen[0].minus);
    EXPECT_TRUE(seen[0].plus);
    EXPECT_EQ(seen[1].zoom, 2000);
    EXPECT_EQ(seen[1].view_zoom, 2000);
    EXPECT_TRUE(seen[1].minus);
    EXPECT_FALSE(seen[1].plus);
    EXPECT_EQ(seen[2].zoom, 2000);
    EXPECT_EQ(seen[3].zoom, 1900);
    EXPECT_TRUE(seen[3].minus);
    EXPECT_TRUE(seen[3].plus);
}

TEST_F(EnhanceDialogOpening, TheRunningPointerIsClearedAfterEveryRun) {
    Prepare(JobKind::Colour);
    for (int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer);
        bool registered = false;
        EXPECT_EQ(Run(0, {[&](CDlgEnhan& d) { registered = GetEnhanceHost() == &d && GetColorPickHost() == &d; }},
                      answer),
                  answer);
        EXPECT_TRUE(registered);
        EXPECT_EQ(GetEnhanceDialog(), nullptr);
        EXPECT_EQ(GetEnhanceHost(), nullptr);
        EXPECT_EQ(GetColorPickHost(), nullptr);
    }
    // Without a running dialog the pages' calls reach nobody.
    RefreshEnhanceSamples(0);
    EndEnhanceFromPanel();
    StartEnhanceColorPick();
    EXPECT_EQ(GetEnhanceDialog(), nullptr);
}

}  // namespace
}  // namespace dialogs_test

// The enhancement dialog as the control window runs it, over a colour or a
// grey job on the simulated chart: the page it opens on and the pages a
// grey job refuses, what the samples show of the preview, the zoom buttons'
// limits, the help page of the page shown, and the running-dialog pointer
// the pages rely on.
#include "enhance_dialog_fixture.h"

#include <iterator>

#include "platform/ui/afx.h"
#include "platform/ui/gdi.h"
#include "platform/ui/resources.h"
#include "platform/ui/snapshot.h"
#include "platform/win/responder.h"
#include "source/dialogs/levels_panel.h"
#include "source/jobs/image_buffer.h"
#include "source/twain/text/text_ids.h"
#include "source/views/wnd_view.h"

namespace dialogs_test {
namespace {

// Runs the enhancement dialog over a prepared job and preview and checks its pages, samples, zoom,
// help and running pointers. Prepare has to come before Run, which queues each action as a step,
// starts the dialog and returns when it has closed. Actions therefore only record what they see,
// mostly into locals captured by reference, and the expectations follow Run. Injected input is
// given in one action and its effect read in a later one.
class EnhanceDialogOpening : public EnhanceDialogTest {};

// The help messages name the page they looked for.
class EnhanceDialogHelp : public EnhanceDialogTest {
protected:
    // The help messages get the page name in place of %s, which lets the help test read from the
    // box text which page was looked for.
    std::vector<std::pair<int, std::string>> texts() const override {
        return {{text::kTextNoHtmlFile, "No %s. Look for it?"}, {text::kTextInstallHtmlFile, "Install %s."}};
    }
};

TEST_F(EnhanceDialogOpening, AGreyJobOpensOnLevelsAndRefusesTheColourPages) {
    const struct {
        JobKind kind;
        int first_tab;
        // The page open before the clicks. A grey job falls back to levels when asked for a colour
        // page, but keeps curves when asked for that.
        int shown;
        // After clicking tabs 2, 3 and 4 in turn.
        int after_clicks;
        int mode;  // 0: the kind's own
    } cases[] = {
        {JobKind::Grey, CDlgEnhan::kHueSaturation, CDlgEnhan::kLevels, CDlgEnhan::kLevels, 0},
        {JobKind::Grey, CDlgEnhan::kNeutralise, CDlgEnhan::kLevels, CDlgEnhan::kLevels, 0},
        {JobKind::Grey, CDlgEnhan::kCurves, CDlgEnhan::kCurves, CDlgEnhan::kCurves, 0},
        // Grey to CMYK is a colour mode with nothing but grey to adjust.
        {JobKind::Grey, CDlgEnhan::kBalance, CDlgEnhan::kLevels, CDlgEnhan::kLevels, job_ids::kModeGreyToCmykBw},
        {JobKind::Colour, CDlgEnhan::kHueSaturation, CDlgEnhan::kHueSaturation, CDlgEnhan::kBalance, 0},
        {JobKind::Colour, CDlgEnhan::kNeutralise, CDlgEnhan::kNeutralise, CDlgEnhan::kBalance, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.kind == JobKind::Grey ? "grey " : "colour ") << c.first_tab << " "
                                        << c.mode);
        // Makes a new job and preview for each case, so nothing set on the previous job carries
        // over. Mode 0 selects plain RGB or grey by kind.
        Prepare(c.kind, c.mode);
        // The starting values are ones that fail the checks, apart from others_hidden, so an
        // action that never ran is noticed.
        int shown = -1, after = -1, selection = -1;
        bool page_visible = false, others_hidden = true;
        Run(c.first_tab, {[&](CDlgEnhan& d) {
                              shown = d.current_tab();
                              page_visible = d.page(shown)->IsWindowVisible() != FALSE;
                              // Exactly one page may be visible: the current one is checked above,
                              // and a single other visible page clears the flag.
                              for (int tab = 0; tab < CDlgEnhan::kTabCount; ++tab)
                                  if (tab != shown && d.page(tab)->IsWindowVisible())
                                      others_hidden = false;
                              // A colour job follows all three clicks and ends on the last,
                              // balance. A grey job refuses each and stays where it was.
                              for (int tab : {2, 3, 4}) ClickTab(d, tab);
                          },
                          [&](CDlgEnhan& d) {
                              after = d.current_tab();
                              // The tab strip has a selection of its own, so a refused click must
                              // leave the strip as well as the page on the old tab.
                              selection = d.tabs()->GetCurSel();
                          }});
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(page_visible);
        EXPECT_TRUE(others_hidden);
        EXPECT_EQ(after, c.after_clicks);
        EXPECT_EQ(selection, c.after_clicks);
    }
}

// An upright job without colour matching shows the preview itself with the frame as its area. A
// turn, a flip, an angle or a colour-match job needs a cropped image of its own, whose area starts
// at 0,0.
TEST_F(EnhanceDialogOpening, TheSamplesShowTheWholePreviewOrTheFrameCropped) {
    const struct {
        const char* what;
        float angle;
        int orientation;
        bool match_mode;
        int mode;
        bool cropped;
        // kFrame is 3300 - 1500 = 1800 wide and 3300 - 900 = 2400 high, hence the crop of 1800 x
        // 2400. A quarter turn swaps the sides to 2400 x 1800, while the 10 degree angle leaves
        // them as they are.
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
        // Set after Prepare, which replaces the job, and before Run, since the dialog has its
        // image by the first step.
        m_job->SetRotation(c.angle);
        m_job->SetFlipRotateId(c.orientation);
        m_calls.match_mode = c.match_mode;
        bool cropped = false, shows_crop = false, shows_preview = false;
        platform::CRect area;
        bool colour_match = false;
        Run(0, {[&](CDlgEnhan& d) {
                // The images are compared by address while the dialog runs: the view must show
                // either the dialog's crop or the very preview the control window holds.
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
        // Opening the dialog sets up the match once for the matched CMYK job and not at all for
        // the others, including RGB with match mode on.
        EXPECT_EQ(m_calls.match_setups, c.mode == job_ids::kModeCmyk ? 1 : 0);
        // The counter belongs to the fixture and would otherwise add up over the cases.
        m_calls.match_setups = 0;
    }
}

// The dialog's own pixels, 0x00RRGGBB, at a client point.
uint32_t pixel_at(const CDlgEnhan& d, int x, int y) {
    int width = 0, height = 0;
    // The picture covers the whole window, border and caption included, so a client point goes
    // through screen coordinates to an offset from the window's top left corner.
    const std::vector<uint32_t> pixels = platform::window_pixels(d.GetSafeHwnd(), &width, &height);
    RECT window{};
    d.GetWindowRect(&window);
    POINT p{x, y};
    d.ClientToScreen(&p);
    const int column = p.x - window.left, row = p.y - window.top;
    // A point outside the window gives a value with its top byte set, which no 0x00RRGGBB pixel
    // can equal.
    if (column < 0 || row < 0 || column >= width || row >= height)
        return 0xFFFFFFFFu;
    return pixels[static_cast<size_t>(row * width + column)];
}

// COLORREF keeps red in the low byte, the pixels keep it in the high one of the three. Pure red is
// 0x0000FF as a COLORREF and becomes 0xFF0000 here.
uint32_t rgb_of(COLORREF c) { return GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c); }

TEST_F(EnhanceDialogOpening, TheSelectedSampleIsFramedInRedAndEachShowsThePreview) {
    Prepare(JobKind::Colour);
    const uint32_t face = rgb_of(platform::GetSysColor(COLOR_BTNFACE));
    struct Seen {
        // Both arrays are indexed up to kSampleCount, so they must have at least that many
        // entries.
        uint32_t frame[3];
        uint32_t centre[3];
    };
    std::vector<Seen> seen;
    auto look = [&](CDlgEnhan& d) {
        // Invalidate only marks the window as needing paint; UpdateWindow paints it at once.
        // Without both, the pixels read below could date from before the selection changed.
        d.Invalidate(TRUE);
        d.UpdateWindow();
        Seen s{};
        for (int i = 0; i < CDlgEnhan::kSampleCount; ++i) {
            const RECT r = d.sample_rect(i);
            // The frame lies just outside the sample, so it is probed one pixel left of the
            // sample's edge at half height.
            s.frame[i] = pixel_at(d, r.left - 1, (r.top + r.bottom) / 2);
            s.centre[i] = pixel_at(d, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        }
        seen.push_back(s);
    };
    Run(0, {look, [](CDlgEnhan& d) { ClickSample(d, 2); }, look});
    ASSERT_EQ(seen.size(), 2u);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        // Sample 1 is selected when the dialog opens and sample 2 after the click. The old frame
        // must go back to the face colour, not merely gain a second red one beside it.
        const int selected = pass == 0 ? 1 : 2;
        const int other = pass == 0 ? 2 : 1;
        EXPECT_EQ(seen[pass].frame[selected], 0xFF0000u);
        EXPECT_EQ(seen[pass].frame[other], face);
        for (int i = 1; i < CDlgEnhan::kSampleCount; ++i) EXPECT_NE(seen[pass].centre[i], face) << i;
    }
}

// Each press changes the zoom by 100, so nineteen lead from 100 to 2000. At either end the button
// that would go further is disabled.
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
    // Sends the command straight to the dialog, which a disabled button does not prevent. The
    // twentieth press therefore reaches the dialog, and the zoom must still stay at 2000.
    auto press = [](int id) {
        return [id](CDlgEnhan& d) { d.SendMessage(WM_COMMAND, static_cast<WPARAM>(id), 0); };
    };
    // Four looks are taken: on opening, at the top, after the press beyond it, and one step back
    // down. They fill seen[0] to seen[3] in that order.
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

TEST_F(EnhanceDialogHelp, OpensThePageOfTheTabShownAndKeepsTheDialogOpen) {
    // A page of its own for each tab's topic, so a topic taken from the
    // wrong tab reads as the wrong page.
    const platform::StringResource topics[] = {{4025, "levels.htm#a"},
                                               {4026, "curves.htm#a"},
                                               {4027, "hue.htm#a"},
                                               {4028, "balance.htm#a"},
                                               {4029, "neutral.htm#a"}};
    platform::register_string_table(platform::AfxGetInstanceHandle(), topics, std::size(topics));
    // A destructor clears the tables because a failing ASSERT returns from the test early, and the
    // topics would then stay registered for later tests.
    struct Unregister {
        ~Unregister() { platform::clear_string_tables(); }
    } unregister;
    const struct {
        JobKind kind;
        int first_tab;
        int clicked_tab;  // -1: none
        const char* page;
    } cases[] = {
        {JobKind::Colour, CDlgEnhan::kLevels, -1, "levels.htm"},
        {JobKind::Colour, CDlgEnhan::kCurves, -1, "curves.htm"},
        {JobKind::Colour, CDlgEnhan::kNeutralise, -1, "neutral.htm"},
        {JobKind::Colour, CDlgEnhan::kHueSaturation, -1, "hue.htm"},
        {JobKind::Colour, CDlgEnhan::kBalance, -1, "balance.htm"},
        // The topic follows the tab the user went to.
        {JobKind::Colour, CDlgEnhan::kLevels, CDlgEnhan::kBalance, "balance.htm"},
        // A grey job asked for a colour page shows levels, and so its help.
        {JobKind::Grey, CDlgEnhan::kHueSaturation, -1, "levels.htm"},
        {JobKind::Grey, CDlgEnhan::kCurves, CDlgEnhan::kNeutralise, "curves.htm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.kind == JobKind::Grey ? "grey " : "colour ") << c.first_tab << " "
                                        << c.clicked_tab);
        Prepare(c.kind);
        // Empties the log as well, so the count of two boxes below covers this case alone. It has
        // to come before the answers are scripted and before Run queues its steps, or it would
        // drop them.
        platform::responder_clear();
        // No help is installed: the user declines to look for the page and
        // is told it is missing.
        platform::responder_script(platform::responder_kind::kMessageBox, IDCANCEL);
        // Answers the second box, the one saying that the page has to be installed.
        platform::responder_script(platform::responder_kind::kMessageBox, IDOK);
        bool open_after_help = false;
        std::vector<std::function<void(CDlgEnhan&)>> steps;
        if (c.clicked_tab >= 0)
            steps.push_back([&](CDlgEnhan& d) { ClickTab(d, c.clicked_tab); });
        steps.push_back([](CDlgEnhan& d) { ClickButton(d, CDlgEnhan::kIdHelp); });
        // Runs after both boxes are answered and before the closing IDCANCEL, so it shows that
        // asking for help did not end the dialog.
        steps.push_back([&](CDlgEnhan& d) { open_after_help = d.IsWindowVisible() != FALSE; });
        EXPECT_EQ(Run(c.first_tab, steps, IDCANCEL), IDCANCEL);
        EXPECT_TRUE(open_after_help);
        std::vector<std::string> boxes;
        for (const auto& r : platform::responder_log())
            if (r.kind == platform::responder_kind::kMessageBox)
                boxes.push_back(r.text);
        ASSERT_EQ(boxes.size(), 2u);
        for (const auto& text : boxes) {
            EXPECT_NE(text.find(c.page), std::string::npos) << text;
            // The topic's anchor must be cut off before the name is shown: "levels.htm#a" appears
            // as "levels.htm".
            EXPECT_EQ(text.find('#'), std::string::npos) << text;
        }
    }
}

// Both OK and Cancel have to clear the pointers, or the pages would call into a dialog that no
// longer exists.
TEST_F(EnhanceDialogOpening, TheRunningPointerIsClearedAfterEveryRun) {
    Prepare(JobKind::Colour);
    for (int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer);
        bool registered = false;
        // The same dialog object serves as the enhancement host and the colour pick host while it
        // runs, so both pointers are compared with its address.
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

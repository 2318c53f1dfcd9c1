// The levels page on a grey and a colour job: typed values corrected after
// the typing stops, markers dragged and pressed by injected mouse, Auto from
// the histograms, and what reaches the enhancement dialog.
#include "source/dialogs/levels_panel.h"

#include <gtest/gtest.h>

#include <memory>

#include "chart_preview.h"
#include "panel_fixture.h"

namespace dialogs_test {
namespace {


// A histogram with counts at the given levels.
CHistogram histogram_of(std::initializer_list<std::pair<int, uint32_t>> counts) {
    // Clear comes before the counts are written, so every level not named in the list counts as
    // zero.
    CHistogram h;
    h.Clear();
    for (const auto& [level, count] : counts) *h.At(level) = count;
    return h;
}

// Slots red, green, blue, master, grey, each its own value.
struct Levels {
    // No two numbers within a row are equal, so a value read from or written to the wrong slot
    // shows. Gammas are in hundredths: the master's 130 appears in its edit as 1.3.
    QChannel highlights{250, 245, 240, 235, 230};
    QChannel shadows{11, 12, 13, 14, 15};
    QChannel gammas{100, 110, 120, 130, 140};
    QChannel out_highlights{201, 202, 203, 204, 205};
    QChannel out_shadows{31, 32, 33, 34, 35};
};

// Drives a real panel window inside the base fixture's frame with injected keys and mouse moves.
// Tests call open first, act on the window, then compare the slots, the edit texts and the host's
// counters.
class LevelsPanelTest : public PanelTest {
protected:
    enum class Job { Grey, Colour };

    // Builds and shows a panel, then gives it histograms and levels. A single histogram makes it a
    // grey page, four make it a colour page. The final pump lets pending messages run before a
    // test reads marker positions or counts refreshes.
    void open(Job job, const Levels& levels = Levels()) {
        m_panel = std::make_unique<CDlgLevels>(&m_frame);
        ASSERT_TRUE(m_panel->Create(CDlgLevels::kTemplateId, &m_frame));
        m_panel->ShowWindow(SW_SHOW);
        // The dialog hands its pages the histograms of the preview.
        const ChartHistograms chart =
            chart_histograms(job == Job::Grey ? PreviewKind::Grey : PreviewKind::Colour);
        if (job == Job::Grey)
            m_panel->SetHistogram(chart.luminance);
        else
            m_panel->SetHistograms(chart.luminance, chart.red, chart.green, chart.blue);
        m_panel->SetLevels(levels.highlights, levels.shadows, levels.gammas, levels.out_highlights,
                           levels.out_shadows);
        pump();
    }
    void TearDown() override {
        // The window goes before its C++ object, and both before the base fixture is torn down,
        // since the panel is a child of m_frame. The pointer is null when a test has already reset
        // it.
        if (m_panel) m_panel->DestroyWindow();
        m_panel.reset();
        PanelTest::TearDown();
    }
    // Returns all five slots of each set, including those the page does not show, which lets tests
    // check that other channels are left alone.
    Levels read() const {
        Levels out;
        m_panel->GetLevels(out.highlights, out.shadows, out.gammas, out.out_highlights, out.out_shadows);
        return out;
    }
    // A height two pixels inside the input strip, where a press can take hold of a marker.
    int zone_y() const { return m_panel->input_zone().top + 2; }

    // Records what the panel reports to the dialog: the number of refreshes, the last index sent
    // and the number of OK requests. Declared before the panel, so it is destroyed after it.
    RecordingHost m_host;
    std::unique_ptr<CDlgLevels> m_panel;
};

TEST_F(LevelsPanelTest, GreyJobEditsTheGreySlotAndCarriesTheMaster) {
    open(Job::Grey);
    EXPECT_EQ(text_of(*m_panel, CDlgLevels::kIdHighlight), "230");  // display 0 is the grey slot
    EXPECT_EQ(text_of(*m_panel, CDlgLevels::kIdGamma), "1.4");
    // These are the red, green and blue channel buttons, which a grey job has no use for.
    for (int id : {22047, 22048, 22049}) EXPECT_FALSE(m_panel->GetDlgItem(id)->IsWindowEnabled()) << id;
    // The edit is emptied first, so that the typed digits form the whole text and do not join the
    // 230 already in it.
    m_panel->GetDlgItem(CDlgLevels::kIdHighlight)->SetWindowText("");
    type_into(*m_panel, CDlgLevels::kIdHighlight, "199");
    const Levels out = read();
    EXPECT_EQ(*out.highlights.At(QChannel::kGrey), 199);
    // Editing the grey slot must leave the master and the colours as they were given to SetLevels.
    EXPECT_EQ(*out.highlights.At(QChannel::kMaster), 235);
    EXPECT_EQ(*out.shadows.At(QChannel::kMaster), 14);
    EXPECT_EQ(*out.gammas.At(QChannel::kMaster), 130);
    EXPECT_EQ(*out.highlights.At(QChannel::kRed), 250);
}

TEST_F(LevelsPanelTest, TypedValuesTakeEffectClampedAndTheTextFollowsLater) {
    struct Case { int edit; const char* typed; int slot_value; const char* text_after; };
    // Each typed value lies outside its range. Gamma is typed as a factor and stored in
    // hundredths: 20 is limited to 10.0 and stored as 1000.
    const Case cases[] = {
        {CDlgLevels::kIdHighlight, "300", 255, "255"},
        {CDlgLevels::kIdGamma, "20", 1000, "10.0"},
        {CDlgLevels::kIdShadow, "250", 233, "233"},  // at most the highlight (235) less 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        open(Job::Colour);
        // Counted after open, so that refreshes caused by setting up the panel are not mistaken
        // for those of the typing.
        const int refreshes = m_host.refreshes;
        m_panel->GetDlgItem(c.edit)->SetWindowText("");
        type_into(*m_panel, c.edit, c.typed);
        const Levels out = read();
        // Picks the set that belongs to the edit under test; a colour page opens on the master, so
        // the master slot is the one that changes.
        const QChannel& set = c.edit == CDlgLevels::kIdHighlight ? out.highlights : c.edit == CDlgLevels::kIdGamma ? out.gammas : out.shadows;
        EXPECT_EQ(*set.At(QChannel::kMaster), c.slot_value);
        EXPECT_GT(m_host.refreshes, refreshes);  // at once, for every keystroke
        // The stored value is already limited here, but the edit keeps the typed text, so the user
        // is not interrupted while typing.
        EXPECT_EQ(text_of(*m_panel, c.edit), c.typed);
        // One tick short of the delay, then the last one: together they pin the correction to
        // exactly 1500 after the last keystroke.
        advance(1499);
        EXPECT_EQ(text_of(*m_panel, c.edit), c.typed);
        advance(1);
        EXPECT_EQ(text_of(*m_panel, c.edit), c.text_after);
        // The next open replaces m_panel, and make_unique creates the new object before the old
        // one is deleted. The old window therefore has to be gone by then.
        m_panel->DestroyWindow();
    }
}

// The midtone lies at 0.5 to the power of gamma along the span from shadow to highlight, so a
// higher gamma moves it left. The left end gives the largest gamma, 10.0, and the right end the
// smallest, 0.1.
TEST_F(LevelsPanelTest, MidtoneAtTheEndsOfItsStripGivesTheExtremeGammas) {
    open(Job::Colour);
    const int mid = m_panel->marker_x(CDlgLevels::kMidtone);
    press(*m_panel, mid, zone_y());
    ASSERT_EQ(m_panel->drag_marker(), CDlgLevels::kMidtone);
    move_to(*m_panel, 0, zone_y());  // the clip strip holds the cursor
    EXPECT_EQ(text_of(*m_panel, CDlgLevels::kIdGamma), "10.0");
    EXPECT_EQ(*read().gammas.At(QChannel::kMaster), 1000);
    // The same drag goes on to the other end without a new press, so the gamma must follow the
    // cursor and not stick at the first limit.
    move_to(*m_panel, 1000, zone_y());
    EXPECT_EQ(text_of(*m_panel, CDlgLevels::kIdGamma), "0.1");
    EXPECT_EQ(*read().gammas.At(QChannel::kMaster), 10);
    release(*m_panel, 1000, zone_y());
    EXPECT_EQ(m_panel->drag_marker(), CDlgLevels::kNone);
}

// Moving the shadow changes the span, not the gamma, so the midtone marker has to be placed anew.
// With gamma 1.0 it stays halfway between the two ends.
TEST_F(LevelsPanelTest, ShadowDragKeepsTheMidtonesFraction) {
    Levels levels;
    *levels.shadows.At(QChannel::kMaster) = 0;
    *levels.highlights.At(QChannel::kMaster) = 255;
    *levels.gammas.At(QChannel::kMaster) = 100;  // the midtone halfway
    open(Job::Colour, levels);
    const int shadow = m_panel->marker_x(CDlgLevels::kShadow);
    press(*m_panel, shadow, zone_y());
    ASSERT_EQ(m_panel->drag_marker(), CDlgLevels::kShadow);
    const int target = shadow + 60;
    move_to(*m_panel, target, zone_y());
    // Read after the move. If the markers stood at 70 and 270, the midtone would be expected at 70
    // + 200 / 2 = 170; the tolerance of 1 covers rounding to pixels.
    const int highlight = m_panel->marker_x(CDlgLevels::kHighlight);
    EXPECT_EQ(m_panel->marker_x(CDlgLevels::kShadow), target);
    EXPECT_NEAR(m_panel->marker_x(CDlgLevels::kMidtone), target + (highlight - target) / 2, 1);
    EXPECT_GT(*read().shadows.At(QChannel::kMaster), 0);
    release(*m_panel, target, zone_y());
}

// The output markers under the gradient: each runs to its end of the strip
// and stops one level short of the other, its edit following, and leaves
// the input levels alone.
TEST_F(LevelsPanelTest, OutputMarkersDragToTheirEndsAndStopShortOfEachOther) {
    // The master starts with an output highlight of 204 and an output shadow of 34. In each case
    // the marker that is not dragged must keep its level.
    const struct {
        const char* what;
        CDlgLevels::Marker marker;
        int to_x;  // 0: the strip's left end, 1: its right end, 2: onto the other marker
        int out_highlight, out_shadow;
        // A pixel of the strip spans more than one level, so a marker held
        // one pixel off the other lands within this many levels of it.
        int slack;
    } cases[] = {
        {"highlight to the right end", CDlgLevels::kOutHighlight, 1, 255, 34, 0},
        {"highlight onto the shadow", CDlgLevels::kOutHighlight, 2, 35, 34, 1},
        {"shadow to the left end", CDlgLevels::kOutShadow, 0, 204, 0, 0},
        {"shadow onto the highlight", CDlgLevels::kOutShadow, 2, 204, 203, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(Job::Colour);
        const RECT zone = m_panel->output_zone();
        const int y = zone.top + 2;
        const CDlgLevels::Marker other =
            c.marker == CDlgLevels::kOutHighlight ? CDlgLevels::kOutShadow : CDlgLevels::kOutHighlight;
        // Indexed by to_x. The first two targets lie 30 pixels outside the strip, so reaching 0 or
        // 255 also shows that the position is held to the strip.
        const int targets[] = {static_cast<int>(zone.left) - 30, static_cast<int>(zone.right) + 30,
                               m_panel->marker_x(other)};
        press(*m_panel, m_panel->marker_x(c.marker), y);
        ASSERT_EQ(m_panel->drag_marker(), c.marker);
        move_to(*m_panel, targets[c.to_x], y);
        release(*m_panel, targets[c.to_x], y);
        const Levels now = read();
        const int out_highlight = *now.out_highlights.At(QChannel::kMaster);
        const int out_shadow = *now.out_shadows.At(QChannel::kMaster);
        // With a slack of 0 this is an exact comparison; only the cases that push one marker
        // against the other allow a level of difference.
        EXPECT_NEAR(out_highlight, c.out_highlight, c.slack);
        EXPECT_NEAR(out_shadow, c.out_shadow, c.slack);
        // Must hold even where the slack allows another level: the two outputs may never meet or
        // cross.
        EXPECT_LT(out_shadow, out_highlight);
        EXPECT_EQ(text_of(*m_panel, CDlgLevels::kIdOutHighlight), std::to_string(out_highlight));
        EXPECT_EQ(text_of(*m_panel, CDlgLevels::kIdOutShadow), std::to_string(out_shadow));
        EXPECT_EQ(*now.highlights.At(QChannel::kMaster), 235);
        EXPECT_EQ(*now.shadows.At(QChannel::kMaster), 14);
        EXPECT_EQ(*now.out_highlights.At(QChannel::kRed), 201);
        m_panel->DestroyWindow();
        // Leaves the pointer null, so TearDown does not destroy the last case's window a second
        // time.
        m_panel.reset();
    }
}

TEST_F(LevelsPanelTest, APressBetweenMarkersTakesTheNearest) {
    // Gamma 10 puts the midtone at the shadow, so at the point halfway
    // between shadow and highlight all three are equally far.
    Levels levels;
    *levels.shadows.At(QChannel::kMaster) = 0;
    *levels.highlights.At(QChannel::kMaster) = 255;
    *levels.gammas.At(QChannel::kMaster) = 1000;
    open(Job::Colour, levels);
    const int s = m_panel->marker_x(CDlgLevels::kShadow);
    int h = m_panel->marker_x(CDlgLevels::kHighlight);
    // With an odd distance no pixel lies exactly between the two markers. One level less on the
    // highlight is tried to make it even, and the assertion below confirms that it did.
    if ((h - s) % 2 != 0) {
        // An exact tie needs an even distance.
        *levels.highlights.At(QChannel::kMaster) = 254;
        m_panel->SetLevels(levels.highlights, levels.shadows, levels.gammas, levels.out_highlights, levels.out_shadows);
        h = m_panel->marker_x(CDlgLevels::kHighlight);
    }
    ASSERT_EQ((h - s) % 2, 0);
    ASSERT_EQ(m_panel->marker_x(CDlgLevels::kMidtone), s);
    press(*m_panel, (s + h) / 2, zone_y());
    // In a tie the highlight wins over the shadow and the midtone. The midtone shares the shadow's
    // pixel here, so both are equally far from the press.
    EXPECT_EQ(m_panel->drag_marker(), CDlgLevels::kHighlight);
    release(*m_panel, (s + h) / 2, zone_y());

    // Gamma 1.0 in all slots moves the midtone halfway along, so that the three markers stand
    // apart for the cases below.
    levels.gammas = QChannel(100, 100, 100, 100, 100);
    m_panel->SetLevels(levels.highlights, levels.shadows, levels.gammas, levels.out_highlights, levels.out_shadows);
    struct Case { int x; int marker; };
    const int m = m_panel->marker_x(CDlgLevels::kMidtone);
    // The presses lie off the markers but clearly nearer to one. If shadow and midtone were 80
    // pixels apart, the first press would be 18 from the shadow and 62 from the midtone.
    const Case cases[] = {
        {s + 8 + (m - s) / 8, CDlgLevels::kShadow}, {m + 8 + (h - m) / 8, CDlgLevels::kMidtone},
        {h - 8, CDlgLevels::kHighlight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        // A press may already move the marker it takes. Setting the levels again puts all three
        // back, so the positions computed above still hold for each case.
        m_panel->SetLevels(levels.highlights, levels.shadows, levels.gammas, levels.out_highlights, levels.out_shadows);
        press(*m_panel, c.x, zone_y());
        EXPECT_EQ(m_panel->drag_marker(), c.marker);
        release(*m_panel, c.x, zone_y());
    }
}

TEST_F(LevelsPanelTest, DraggingRefreshesTheSamplesOnceAfterTheLastMove) {
    open(Job::Colour);
    const int refreshes = m_host.refreshes;
    const int x = m_panel->marker_x(CDlgLevels::kHighlight);
    press(*m_panel, x, zone_y());
    // Each move comes 60 after the one before, sooner than the refresh is due, and has to start
    // the wait again. Four moves take 240 in all, yet none may cause a refresh.
    for (int step = 1; step <= 4; ++step) {
        move_to(*m_panel, x - 3 * step, zone_y());
        advance(60);
    }
    EXPECT_EQ(m_host.refreshes, refreshes);
    // Brings the time since the last move to 100, by which the single refresh must have come.
    advance(40);
    EXPECT_EQ(m_host.refreshes, refreshes + 1);
    EXPECT_EQ(m_host.last_index, 0);
    // The wait must end with that one refresh and not go on repeating while the button is still
    // held.
    advance(500);
    EXPECT_EQ(m_host.refreshes, refreshes + 1);
    release(*m_panel, x - 12, zone_y());
}

TEST_F(LevelsPanelTest, AutoMovesEqualClipLevelsApart) {
    // All of the red counts sit at level 90, so both clip levels fall on the same place. Auto must
    // still leave a span of one level, since equal levels would give the channel no range.
    open(Job::Colour);
    m_panel->SetHistograms(histogram_of({{60, 500}}), histogram_of({{90, 1000}}), histogram_of({{80, 100}}),
                           histogram_of({{10, 1}}));
    m_panel->SendMessage(WM_COMMAND, clicked(22047), 0);  // red
    // Presses Auto, which works on the channel chosen just before.
    m_panel->SendMessage(WM_COMMAND, clicked(22006), 0);
    const Levels out = read();
    EXPECT_EQ(*out.highlights.At(QChannel::kRed) - *out.shadows.At(QChannel::kRed), 1);
    EXPECT_EQ(*out.highlights.At(QChannel::kGreen), 245);  // the others keep theirs
}

TEST_F(LevelsPanelTest, AutoOnAColourMasterSetsTheColoursFromTheLuminance) {
    open(Job::Colour);
    // The same chart that open gave the panel, so the expected levels come from the same counts
    // the panel used.
    CHistogram luminance = chart_histograms(PreviewKind::Colour).luminance;
    const int refreshes = m_host.refreshes;
    m_panel->SendMessage(WM_COMMAND, clicked(22006), 0);
    const int high = luminance.GetHighClipLevel();
    const int low = luminance.GetLowClipLevel();
    // These two checks keep the test meaningful: if the clip levels were 0 and 255, Auto would
    // have nothing to move.
    ASSERT_LT(low, high);
    ASSERT_TRUE(high != 255 || low != 0) << "the chart should move the levels";
    // The cast cuts off instead of rounding, so a factor of 1.239 would become 123 and not 124.
    const int gamma = static_cast<int>(luminance.AutoGamma(low, high) * 100);
    const Levels out = read();
    for (int slot : {QChannel::kRed, QChannel::kGreen, QChannel::kBlue}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(*out.highlights.At(slot), high);
        EXPECT_EQ(*out.shadows.At(slot), low);
        EXPECT_EQ(*out.gammas.At(slot), gamma);
    }
    // The master goes back to neutral, because the correction now sits in the three colours and
    // would otherwise be applied on top of the old master levels.
    EXPECT_EQ(*out.highlights.At(QChannel::kMaster), 255);
    EXPECT_EQ(*out.shadows.At(QChannel::kMaster), 0);
    EXPECT_EQ(*out.gammas.At(QChannel::kMaster), 100);
    EXPECT_EQ(*out.highlights.At(QChannel::kGrey), 230);  // carried
    EXPECT_EQ(*out.out_highlights.At(QChannel::kRed), 201);  // output levels stay
    EXPECT_EQ(m_host.refreshes, refreshes + 1);
}

// Highlight and shadow of red are both 80, so the midtone has no span to be a fraction of. Once
// the highlight is typed as 200, the midtone must stand halfway, as red's gamma of 1.0 asks.
TEST_F(LevelsPanelTest, AChannelWithNoSpanStillPlacesItsMidtone) {
    Levels levels;
    *levels.highlights.At(QChannel::kRed) = 80;
    *levels.shadows.At(QChannel::kRed) = 80;
    open(Job::Colour, levels);
    // The page opens on the master, so red has to be chosen before its highlight can be edited.
    m_panel->SendMessage(WM_COMMAND, clicked(22047), 0);
    m_panel->GetDlgItem(CDlgLevels::kIdHighlight)->SetWindowText("");
    type_into(*m_panel, CDlgLevels::kIdHighlight, "200");
    const int s = m_panel->marker_x(CDlgLevels::kShadow);
    const int h = m_panel->marker_x(CDlgLevels::kHighlight);
    EXPECT_NEAR(m_panel->marker_x(CDlgLevels::kMidtone), s + (h - s) / 2, 1);
}

TEST_F(LevelsPanelTest, EnterOrEscapeEndsTheDialogAsOk) {
    open(Job::Colour);
    // The keys are sent to an edit, where a user would press them. Each is pumped separately, so
    // both requests reach the host and the count is 2.
    m_panel->GetDlgItem(CDlgLevels::kIdShadow)->SetFocus();
    platform::inject_key(VK_RETURN);
    pump();
    platform::inject_key(VK_ESCAPE);
    pump();
    EXPECT_EQ(m_host.oks, 2);
}

// Does not use the fixture, so no recording host is present. There are no value checks after Auto:
// the test passes if the panel runs its course without a host to call.
TEST(LevelsPanelAlone, DoesNothingWithoutTheDialog) {
    SetEnhanceHost(nullptr);
    // Declared before the windows, so it is still in place when they are destroyed, as locals go
    // in reverse order.
    platform::ScopedClock clock(platform::ClockMode::Manual);
    platform::CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, platform::AfxRegisterWndClass(0), "x", WS_POPUP | WS_VISIBLE,
                               platform::CRect(0, 0, 400, 300), nullptr, 0));
    CDlgLevels panel(&frame);
    ASSERT_TRUE(panel.Create(CDlgLevels::kTemplateId, &frame));
    panel.SendMessage(WM_COMMAND, clicked(22006), 0);
    // Longer than the delays seen in the tests above, so any timer that Auto started has run out
    // while there is no host.
    platform::Clock::advance(2000);
    panel.DestroyWindow();
    frame.DestroyWindow();
}

TEST_F(LevelsPanelTest, ChannelButtonsShowThatChannelsLevels) {
    open(Job::Colour);
    struct Case { int radio; const char* highlight; const char* gamma; const char* shadow; };
    // The master comes last because the page already opens on it; this way it too is reached by a
    // click.
    const Case cases[] = {
        {22048, "245", "1.1", "12"}, {22049, "240", "1.2", "13"}, {22047, "250", "1.0", "11"},
        {22046, "235", "1.3", "14"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radio);
        m_panel->SendMessage(WM_COMMAND, clicked(c.radio), 0);
        // The shown channels count master, red, green, blue from 0, while the slots run red,
        // green, blue, master. Button 22048 is shown channel 1 + 1 = 2, green, whose highlight
        // sits in slot 1.
        EXPECT_EQ(m_panel->shown_channel(), c.radio - 22046);
        EXPECT_EQ(text_of(*m_panel, CDlgLevels::kIdHighlight), c.highlight);
        EXPECT_EQ(text_of(*m_panel, CDlgLevels::kIdGamma), c.gamma);
        EXPECT_EQ(text_of(*m_panel, CDlgLevels::kIdShadow), c.shadow);
    }
}

TEST_F(LevelsPanelTest, TheDragCursorShowsOverTheMarkerStrips) {
    open(Job::Colour);
    const RECT in = m_panel->input_zone();
    const RECT out = m_panel->output_zone();
    struct Case { int x, y; bool drag; };
    // One point inside each strip, one above the input strip and one to the right of it. As points
    // outside follow points inside, the cursor also has to change back.
    const Case cases[] = {
        {(in.left + in.right) / 2, in.top + 1, true}, {(out.left + out.right) / 2, out.top + 5, true},
        {(in.left + in.right) / 2, in.top - 20, false}, {in.right + 30, in.top + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        move_to(*m_panel, c.x, c.y);
        const UINT cursor = platform::cursor_resource_id(platform::GetCursor());
        if (c.drag)
            EXPECT_EQ(cursor, 316u);
        else
            EXPECT_NE(cursor, 316u);
    }
}

}  // namespace
}  // namespace dialogs_test

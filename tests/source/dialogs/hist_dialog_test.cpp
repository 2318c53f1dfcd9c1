// The histogram dialog, shown modeless for injected pointer input: its
// statistics, the level and share under the pointer, and a dragged range.
#include "source/dialogs/hist_dialog.h"

#include <gtest/gtest.h>

#include <memory>

#include "panel_fixture.h"
#include "source/dialogs/tone_geometry.h"

namespace dialogs_test {
namespace {

// Control ids of the text readouts; they have to match the dialog's template, since the tests read
// the texts by id.
constexpr int kMean = 20552;
constexpr int kDeviation = 20553;
constexpr int kMedian = 20554;
constexpr int kLevel = 20555;
constexpr int kPercent = 20556;

// 400 pixels: 50 at 0, 100 at 50, 150 at 120, 50 at 200, 50 at 255.
CHistogram sample_histogram() {
    // Cleared before filling, so the levels not named below count as zero.
    CHistogram h;
    h.Clear();
    *h.At(0) = 50;
    *h.At(50) = 100;
    *h.At(120) = 150;
    *h.At(200) = 50;
    *h.At(255) = 50;
    return h;
}

// With its pixels on one level, a channel has that level as mean and median and a deviation of
// 0.0, which makes the shown channel easy to tell. A count of 0 gives an empty histogram.
CHistogram single(int level, uint32_t count) {
    CHistogram h;
    h.Clear();
    *h.At(level) = count;
    return h;
}

class HistDialogTest : public PanelTest {
protected:
    void open_grey() {
        m_dialog = std::make_unique<CDlgHist>(&m_frame);
        m_dialog->SetHistogram(sample_histogram());
        create();
    }
    void open_colour() {
        m_dialog = std::make_unique<CDlgHist>(&m_frame);
        // Master comes first, and the channels follow in the order of their buttons: level 30
        // answers to 22047 and level 140 to 22049. Master is given separately and is not the sum
        // of the three.
        m_dialog->SetHistograms(sample_histogram(), single(30, 7), single(90, 3), single(140, 5));
        create();
    }
    void create() {
        ASSERT_TRUE(m_dialog->Create(CDlgHist::kTemplateId, &m_frame));
        m_dialog->ShowWindow(SW_SHOW);
        pump();
    }
    void TearDown() override {
        // The window goes before the object that handles its messages, and both go before the base
        // class takes down what the dialog was opened on.
        if (m_dialog) m_dialog->DestroyWindow();
        m_dialog.reset();
        PanelTest::TearDown();
    }
    // The client x that reads level, which every level has on a graph at
    // least 256 pixels wide.
    int x_of(int level) const {
        // Asks the dialog itself for the level at each x and takes the leftmost match, so the
        // tests do not repeat its scaling. The right edge is exclusive.
        const RECT g = m_dialog->graph_rect();
        for (int x = g.left; x < g.right; ++x)
            if (m_dialog->level_at(x) == level) return x;
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and a usable x handed back.
        ADD_FAILURE() << "no x reads level " << level;
        return g.left;
    }
    int graph_y() const { return (m_dialog->graph_rect().top + m_dialog->graph_rect().bottom) / 2; }

    std::unique_ptr<CDlgHist> m_dialog;
};

TEST_F(HistDialogTest, GreyJobShowsOnlyMasterWithItsStatistics) {
    open_grey();
    EXPECT_TRUE(m_dialog->GetDlgItem(22046)->IsWindowEnabled());
    for (int id : {22047, 22048, 22049}) EXPECT_FALSE(m_dialog->GetDlgItem(id)->IsWindowEnabled()) << id;
    // The sum 45750 over 400 pixels is 114.375. The mean square 19153.1 less 114.375 squared
    // leaves 6071.5, whose root is 77.9; dividing by 399 instead would show 78.0. The running
    // count is 150 at level 50 and 300 at level 120, so half the pixels are reached at 120.
    EXPECT_EQ(text_of(*m_dialog, kMean), "114.4");
    EXPECT_EQ(text_of(*m_dialog, kDeviation), "77.9");
    EXPECT_EQ(text_of(*m_dialog, kMedian), "120");
}

TEST_F(HistDialogTest, ChannelButtonsShowThatChannelsStatistics) {
    open_colour();
    struct Case { int button; const char* mean; const char* median; };
    // 22049 comes twice to show that pressing the button of the channel already shown changes
    // nothing, and 22046 last to show that master comes back.
    const Case cases[] = {{22047, "30.0", "30"}, {22049, "140.0", "140"}, {22049, "140.0", "140"}, {22046, "114.4", "120"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        m_dialog->SendMessage(WM_COMMAND, clicked(c.button), 0);
        EXPECT_EQ(text_of(*m_dialog, kMean), c.mean);
        EXPECT_EQ(text_of(*m_dialog, kDeviation), c.button == 22046 ? "77.9" : "0.0");
        EXPECT_EQ(text_of(*m_dialog, kMedian), c.median);
    }
}

TEST_F(HistDialogTest, ThePointerReadsTheLevelAndTheShareUpToIt) {
    open_grey();
    const RECT g = m_dialog->graph_rect();
    ASSERT_GE(g.right - g.left, 256);
    EXPECT_EQ(m_dialog->level_at(g.left), 0);
    EXPECT_EQ(m_dialog->level_at(g.right - 1), 255);
    struct Case { int x; const char* level; const char* percent; };
    // The share counts the pixels up to and including the level: 50 of 400 at level 0, 150 of 400
    // at level 50. Level 119 has the same share as 50 because nothing lies between them.
    const Case cases[] = {
        {g.left, "0", "12.50%"},
        {x_of(50), "50", "37.50%"},
        {x_of(119), "119", "37.50%"},
        {g.right - 1, "255", "100.00%"},
        {g.right + 5, "", ""},  // off the graph: both readouts empty
        {g.left - 4, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        move_to(*m_dialog, c.x, graph_y());
        EXPECT_EQ(text_of(*m_dialog, kLevel), c.level);
        EXPECT_EQ(text_of(*m_dialog, kPercent), c.percent);
    }
}

TEST_F(HistDialogTest, ADragDownwardsCountsTheRangeWithBothEnds) {
    open_grey();
    const int y = graph_y();
    // The drag starts at the higher level, so the readout has to put the two ends in order.
    press(*m_dialog, x_of(200), y);
    move_to(*m_dialog, x_of(50), y);
    EXPECT_EQ(text_of(*m_dialog, kLevel), "50 -> 200");
    EXPECT_EQ(text_of(*m_dialog, kPercent), "75.00%");  // 100 + 150 + 50 of 400
    EXPECT_TRUE(m_dialog->range_shown());
    move_to(*m_dialog, x_of(120), y);
    EXPECT_EQ(text_of(*m_dialog, kLevel), "120 -> 200");
    // Going back shrinks the range to 120 to 200, which holds 150 + 50 of 400.
    EXPECT_EQ(text_of(*m_dialog, kPercent), "50.00%");
    // Off the graph the readouts empty; back on it the range shows again.
    move_to(*m_dialog, m_dialog->graph_rect().right + 10, y);
    EXPECT_EQ(text_of(*m_dialog, kLevel), "");
    move_to(*m_dialog, x_of(50), y);
    EXPECT_EQ(text_of(*m_dialog, kLevel), "50 -> 200");
    release(*m_dialog, x_of(50), y);
    // Letting go ends the range, and the readout returns to the single level under the pointer.
    EXPECT_FALSE(m_dialog->range_shown());
    EXPECT_EQ(text_of(*m_dialog, kLevel), "50");
}

// A plain move off the graph empties the readouts, but a release there is held to the nearest end:
// level 255 on the right, level 0 on the left.
TEST_F(HistDialogTest, AReleaseOffTheGraphReadsTheNearestLevel) {
    open_grey();
    const RECT g = m_dialog->graph_rect();
    struct Case { int x; const char* level; const char* percent; };
    // Just beside the graph, still on the dialog and on none of its controls.
    const Case cases[] = {{g.right + 3, "255", "100.00%"}, {g.left - 3, "0", "12.50%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        press(*m_dialog, x_of(120), graph_y());
        release(*m_dialog, c.x, graph_y());
        EXPECT_EQ(text_of(*m_dialog, kLevel), c.level);
        EXPECT_EQ(text_of(*m_dialog, kPercent), c.percent);
    }
}

TEST_F(HistDialogTest, AnEmptyHistogramReadsNoShare) {
    m_dialog = std::make_unique<CDlgHist>(&m_frame);
    // No pixels at all, so there is no total to divide by. The level is still read, and the share
    // is a bare 0 without decimals or percent sign.
    m_dialog->SetHistogram(single(0, 0));
    create();
    move_to(*m_dialog, x_of(100), graph_y());
    EXPECT_EQ(text_of(*m_dialog, kLevel), "100");
    EXPECT_EQ(text_of(*m_dialog, kPercent), "0");
}

}  // namespace
}  // namespace dialogs_test

// The histograms the enhancement dialog hands out, counted from the chart:
// the tables they go through (identity, inverted, the colour-match table
// first) and when they are smoothed; and the Histogram button's dialog run
// inside the enhancement dialog's loop.
#include "source/dialogs/enhance_histograms.h"

#include "enhance_dialog_fixture.h"
#include "source/jobs/image_buffer.h"
#include "source/jobs/tone/lk_table.h"

namespace dialogs_test {
namespace {

// Flattens a histogram to one number per level, so that the expectations compare whole histograms
// in one step and a length other than the expected one also counts as a difference.
std::vector<uint32_t> counts(const CHistogram& h) {
    std::vector<uint32_t> out;
    for (int level = 0; level < h.GetCount(); ++level) out.push_back(h.GetValue(level));
    return out;
}

// The luminance of the job's frame through one table on every channel,
// smoothed when asked: what a count by hand gives.
CHistogram by_hand(const CImageBuffer& preview, const CJob& job, const CLkTable& table, bool smooth) {
    // The one table goes in for red, green and blue alike. A failed count is reported with
    // EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a value.
    CHistogram h;
    h.Clear();
    EXPECT_TRUE(preview.ComputeLumaHistogramInFrame(h, job.GetScanRect(), job.GetRotation(), FALSE, &table, &table,
                                                    &table));
    if (smooth)
        h.Smooth();
    return h;
}

class EnhanceHistograms : public EnhanceDialogTest {};

TEST_F(EnhanceHistograms, TheButtonsHistogramFollowsTheSamplesGreyTableSmoothedUnlessIdentity) {
    // The smoothed column is the expected outcome and is never passed to the code under test.
    // Gamma 100 leaves the grey table straight, while 160 bends it, and the invert flag does not
    // change which of the two applies.
    const struct {
        const char* what;
        int gamma;
        int invert;
        bool smoothed;
    } cases[] = {
        {"straight", 100, 0, false},
        // An inverted identity still counts as the identity.
        {"inverted", 100, 1, false},
        {"brighter", 160, 0, true},
        {"brighter and inverted", 160, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare(JobKind::Grey);
        m_job->SetGamma(c.gamma, QChannel::kGrey);
        // Highlight and shadow are pinned to the full range, which leaves gamma as the only
        // setting here that can bend the table away from the identity.
        m_job->SetHighlight(255, QChannel::kGrey);
        m_job->SetShadow(0, QChannel::kGrey);
        m_job->SetImageInvert(c.invert);
        enhance::HistogramContext context;
        context.grey = true;
        const enhance::HistogramSet set = enhance::sample_histograms(m_preview.get(), *m_job, context);
        CLkTable table(256);
        m_job->BuildGrayLut(table, c.invert);
        EXPECT_EQ(counts(set.luminance), counts(by_hand(*m_preview, *m_job, table, c.smoothed)));
        // This guards the check above: if smoothing left this picture's counts unchanged, the
        // expectation on c.smoothed would pass whichever way the dialog decided.
        EXPECT_NE(counts(set.luminance), counts(by_hand(*m_preview, *m_job, table, !c.smoothed)));
    }
}

TEST_F(EnhanceHistograms, TheLevelsPageCountsAColourMatchedJobThroughTheMatchTable) {
    // The last two columns describe the expected count and serve only to build the reference. In
    // the third row the job inverts, but match mode is on without a matched job, so inverted_count
    // is false and the plain count is expected.
    const struct {
        const char* what;
        bool color_match;
        bool match_mode;
        int invert;
        float gamma;
        bool inverted_count;
        bool smoothed;
    } cases[] = {
        {"plain", false, false, 0, 1.0f, false, false},
        {"inverted", false, false, 1, 1.0f, true, false},
        // In the colour-match mode only the matched job's table inverts.
        {"inverted, match mode", false, true, 1, 1.0f, false, false},
        {"matched, inverted", true, true, 1, 1.0f, true, false},
        {"matched with a model gamma", true, true, 0, 1.8f, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare(JobKind::Colour);
        m_job->SetImageInvert(c.invert);
        enhance::HistogramContext context;
        context.color_match = c.color_match;
        context.match_mode = c.match_mode;
        context.default_gamma = c.gamma;
        const enhance::HistogramSet set = enhance::opening_histograms(m_preview.get(), *m_job, context);
        // The reference starts from the table as constructed. A matched row replaces it with the
        // match table, inverted and bent by the row's gamma; an unmatched row inverts it or leaves
        // it alone.
        CLkTable table(256);
        if (c.color_match)
            enhance::build_match_table(table, c.inverted_count, c.gamma);
        else if (c.inverted_count)
            table.Invert();
        EXPECT_EQ(counts(set.luminance), counts(by_hand(*m_preview, *m_job, table, c.smoothed)));
        CHistogram red, green, blue;
        for (CHistogram* h : {&red, &green, &blue}) h->Clear();
        ASSERT_TRUE(m_preview->ComputeRgbHistogramsInFrame(red, green, blue, m_job->GetScanRect(), 0.0f, FALSE, &table,
                                                           &table, &table));
        // The count fills three histograms at once, but only red is compared, so only red needs
        // smoothing.
        if (c.smoothed)
            red.Smooth();
        EXPECT_EQ(counts(set.red), counts(red));
    }
}

TEST_F(EnhanceHistograms, WithoutAPreviewEveryHistogramIsEmpty) {
    Prepare(JobKind::Colour);
    // Both entry points must accept a null preview for grey and colour alike, and still return 256
    // levels of zero rather than a histogram without levels.
    for (bool grey : {false, true}) {
        enhance::HistogramContext context;
        context.grey = grey;
        for (const enhance::HistogramSet& set :
             {enhance::opening_histograms(nullptr, *m_job, context), enhance::sample_histograms(nullptr, *m_job, context)})
            for (const CHistogram* h : {&set.luminance, &set.red, &set.green, &set.blue})
                EXPECT_EQ(counts(*h), std::vector<uint32_t>(256, 0u));
    }
}

// The Histogram button opens the histogram dialog modally over the
// enhancement dialog: master only for a grey job, every channel for colour.
TEST_F(EnhanceHistograms, TheButtonRunsTheHistogramDialogInsideTheEnhancementDialog) {
    for (JobKind kind : {JobKind::Colour, JobKind::Grey}) {
        SCOPED_TRACE(kind == JobKind::Colour ? "colour" : "grey");
        Prepare(kind);
        // The starting values are chosen so that a second step that never runs is noticed: ran and
        // opened_over_enhance stay false and mean stays empty.
        bool ran = false, red_enabled = true, opened_over_enhance = false;
        std::string mean;
        HWND enhance_window = nullptr;
        // SendMessageA returns only once the command is handled, so the modal histogram dialog
        // opens and closes inside this step. The window is noted first because the next step
        // compares it with the new dialog's parent.
        Step([&](HWND d) {
            enhance_window = d;
            platform::SendMessageA(d, WM_COMMAND, CDlgEnhan::kIdHistogram, 0);
        });
        Step([&](HWND h) {
            ran = true;
            opened_over_enhance = platform::GetParent(h) == enhance_window;
            red_enabled = platform::IsWindowEnabled(platform::GetDlgItem(h, 22047)) != FALSE;
            mean = item_text(h, 20552);
        });
        // Steps and answer are queued ahead of the run, since RunEnhanceDialog does not return
        // until its modal loop has ended.
        Answer(IDOK);
        int apply = 1;
        EXPECT_EQ(RunEnhanceDialog(CDlgEnhan::kLevels, apply), IDOK);
        EXPECT_TRUE(ran);
        EXPECT_TRUE(opened_over_enhance);
        EXPECT_EQ(red_enabled, kind == JobKind::Colour);
        EXPECT_FALSE(mean.empty());
        // Whatever is left of the colour pass's script goes here, so that it cannot answer a
        // dialog of the grey pass.
        platform::responder_clear();
    }
}

}  // namespace
}  // namespace dialogs_test

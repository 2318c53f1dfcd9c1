/*
 * Counts the preview's pixels inside a job's scan frame, at its rotation, after passing them
 * through lookup tables. Both public functions choose the tables, hand them to count_frame and
 * then smooth what the tables may have left ragged. They differ in the source: opening_histograms
 * starts from plain tables, sample_histograms from the sample's own tone tables. A missing or
 * empty preview gives a cleared set.
 */
#include "source/dialogs/enhance_histograms.h"

#include "source/jobs/image_buffer.h"
#include "source/jobs/job.h"
#include "source/jobs/tone/lk_table.h"

namespace enhance {
namespace {

constexpr int kLevels = 256;

bool usable(const CImageBuffer* preview) { return preview != nullptr && !preview->IsEmpty(); }

// Counts the frame through the tables; the set stays cleared when the frame
// gives nothing.
void count_frame(const CImageBuffer& preview, const CJob& job, bool grey, const CLkTable& red,
                 const CLkTable& green, const CLkTable& blue, HistogramSet& out) {
    // The frame and the angle belong together; both counts below use the same pair, so luminance
    // and colours describe the same pixels.
    const RECT frame = job.GetScanRect();
    const float angle = job.GetRotation();
    if (!preview.ComputeLumaHistogramInFrame(out.luminance, frame, angle, FALSE, &red, &green, &blue))
        out.luminance.Clear();
    if (grey)
        return;
    if (!preview.ComputeRgbHistogramsInFrame(out.red, out.green, out.blue, frame, angle, FALSE, &red, &green,
                                             &blue)) {
        // A failed count clears all three channels together, so no partial result is shown beside
        // complete ones.
        out.red.Clear();
        out.green.Clear();
        out.blue.Clear();
    }
}

}  // namespace

HistogramSet::HistogramSet() {
    for (CHistogram* h : {&luminance, &red, &green, &blue}) h->Clear();
}

// Whatever the table held before is overwritten. A gamma of exactly 1 adds no step, which leaves a
// plain identity or inversion.
void build_match_table(CLkTable& table, bool invert, float default_gamma) {
    table.SetIdentity();
    if (invert)
        table.Invert();
    if (default_gamma != 1.0f) {
        CLkTable gamma(table.GetSize());
        gamma.SetGamma(default_gamma);
        table.Compose(gamma);
    }
}

HistogramSet opening_histograms(const CImageBuffer* preview, const CJob& job, const HistogramContext& context) {
    HistogramSet out;
    if (!usable(preview))
        return out;
    const bool invert = job.GetImageInvert() != 0;
    if (context.grey) {
        CLkTable grey(kLevels);
        if (invert)
            grey.Invert();
        count_frame(*preview, job, true, grey, grey, grey, out);
        return out;
    }
    CLkTable red(kLevels), green(kLevels), blue(kLevels);
    if (context.color_match) {
        CLkTable match(kLevels);
        build_match_table(match, invert, context.default_gamma);
        for (CLkTable* table : {&red, &green, &blue}) table->Assign(match.Composed(*table));
    } else if (invert && !context.match_mode) {
        // A colour-matched job takes its inversion from the match table above instead.
        for (CLkTable* table : {&red, &green, &blue}) table->Invert();
    }
    count_frame(*preview, job, false, red, green, blue, out);
    // A gamma over 256 levels merges some levels and skips others, which shows as spikes and gaps
    // in the counts.
    if (context.color_match && context.default_gamma != 1.0f)
        for (CHistogram* h : {&out.luminance, &out.red, &out.green, &out.blue}) h->Smooth();
    return out;
}

HistogramSet sample_histograms(const CImageBuffer* preview, const CJob& sample, const HistogramContext& context) {
    HistogramSet out;
    if (!usable(preview))
        return out;
    const bool invert = sample.GetImageInvert() != 0;
    if (context.grey) {
        CLkTable grey(kLevels);
        sample.BuildGrayLut(grey, invert ? TRUE : FALSE);
        count_frame(*preview, sample, true, grey, grey, grey, out);
        if (!grey.IsIdentity())
            out.luminance.Smooth();
        return out;
    }
    CLkTable red(kLevels), green(kLevels), blue(kLevels);
    // In match mode the tone tables are built without inversion; for a colour-matched job the
    // match table brings it, so it is not applied twice.
    sample.BuildRgbLuts(red, green, blue, invert && !context.match_mode ? TRUE : FALSE);
    if (context.color_match) {
        CLkTable match(kLevels);
        build_match_table(match, invert, context.default_gamma);
        for (CLkTable* table : {&red, &green, &blue}) table->Assign(match.Composed(*table));
    }
    count_frame(*preview, sample, false, red, green, blue, out);
    // Tested after the match table is composed in, so a match alone can cause smoothing. If just
    // red differs from the identity, red and luminance are smoothed while green and blue stay as
    // counted.
    const bool red_identity = red.IsIdentity() != 0;
    const bool green_identity = green.IsIdentity() != 0;
    const bool blue_identity = blue.IsIdentity() != 0;
    if (!red_identity)
        out.red.Smooth();
    if (!green_identity)
        out.green.Smooth();
    if (!blue_identity)
        out.blue.Smooth();
    if (!(red_identity && green_identity && blue_identity))
        out.luminance.Smooth();
    return out;
}

}  // namespace enhance

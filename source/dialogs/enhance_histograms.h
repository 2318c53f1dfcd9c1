// The histograms the enhancement dialog hands out: the levels page's when
// the dialog opens, and the Histogram button's of the selected sample, both
// counted from the preview inside the job's frame at its angle.
#pragma once

#include "source/jobs/histogram.h"

class CImageBuffer;
class CJob;
class CLkTable;

namespace enhance {

// What decides the tables the counts go through.
struct HistogramContext {
    bool grey = false;
    // The job is colour matched (colour-match mode and a CMYK or Lab job).
    bool color_match = false;
    // The operator mode is colour match, whatever the job's mode.
    bool match_mode = false;
    float default_gamma = 1.0f;
};

// Luminance first; a grey job fills luminance only.
struct HistogramSet {
    CHistogram luminance;
    CHistogram red;
    CHistogram green;
    CHistogram blue;
    HistogramSet();
};

// The table a colour-matched job's counts go through first: the identity,
// inverted for an inverted job, then the model's default gamma unless it
// is 1.
void build_match_table(CLkTable& table, bool invert, float default_gamma);

// The levels page's: identity tables (inverted for an inverted job, unless
// the mode matches colours), the match table first when colour matched,
// everything smoothed when that table carries a gamma.
HistogramSet opening_histograms(const CImageBuffer* preview, const CJob& job, const HistogramContext& context);

// The Histogram button's, through the sample's own tone tables; each
// smoothed unless its table is the identity (the luminance unless all are).
HistogramSet sample_histograms(const CImageBuffer* preview, const CJob& sample, const HistogramContext& context);

}  // namespace enhance

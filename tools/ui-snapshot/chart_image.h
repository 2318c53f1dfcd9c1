// The simulated scanner's chart as a preview image for ui-snapshot's
// samples: a colour window of the flatbed chart at a resolution, placed on
// the bed where it was taken.
#pragma once

#include <memory>

class CImageBuffer;

// pixels × lines at dpi from (left, top) in 1/1200 inch; null without memory.
std::unique_ptr<CImageBuffer> chart_image(int left, int top, int pixels, int lines, int dpi);

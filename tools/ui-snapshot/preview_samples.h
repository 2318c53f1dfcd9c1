// A sample of the preview view for the snapshots: the simulator's chart as
// the preview, three jobs' frames (the current one turned 30 degrees and
// shown as the selection box), the preview rectangle and the rulers.
#pragma once

#include <memory>

#include "platform/win/types.h"

class CImageBuffer;

class PreviewSample {
public:
    virtual ~PreviewSample() = default;
    virtual HWND window() const = 0;  // the top-level window, shown; null if not made
};

// zoom in percent, centred on the frames; unit 1031 inch .. 1036 point;
// palette_screen draws as on an 8-bit screen.
std::unique_ptr<PreviewSample> make_preview_sample(int zoom, int unit, bool palette_screen);

// The simulator's whole flatbed chart as a 24-bit preview at 50 dpi; null
// without memory.
std::unique_ptr<CImageBuffer> chart_preview();

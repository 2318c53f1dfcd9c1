// CHistGraph: draws a 256-level histogram as vertical lines into one
// rectangle and the channel's 65-step gradient into another. The levels
// panel and the histogram dialog each own one and call it while painting.
#pragma once

#include "platform/ui/gdi_wrappers.h"
#include "source/jobs/histogram.h"

class CHistGraph {
public:
    // Channel codes: 0 luminance or grey, 1 red, 2 green, 3 blue.
    CHistGraph();
    CHistGraph(const RECT& graphRect, const RECT& gradientRect);
    virtual ~CHistGraph();

    void DrawHistogram(platform::CDC* dc, int channel, const CHistogram& histogram, int forceFullScale) const;
    void DrawGradient(platform::CDC* dc, int channel) const;

private:
    RECT m_graph_rect{};
    RECT m_gradient_rect{};
};

/*
 * Paints one channel's histogram as one vertical line per pixel column and, in a second rectangle,
 * a ramp that brightens from black towards the channel's colour. Both rectangles are set at
 * construction and both draw calls are const, so nothing carries over from one paint to the next.
 * The device context is the caller's, and each call puts back what it selected into it.
 */
#include "source/dialogs/hist_graph.h"

#include <algorithm>

#include "source/dialogs/tone_geometry.h"

namespace {

// The pen of a channel's lines, and its gradient's colour of level v.
COLORREF pen_colour(int channel) {
    switch (channel) {
    case 1: return RGB(255, 0, 0);
    case 2: return RGB(0, 255, 0);
    case 3: return RGB(0, 0, 255);
    default: return RGB(0, 0, 0);
    }
}

COLORREF gradient_colour(int channel, int v) {
    switch (channel) {
    case 1: return RGB(v, 0, 0);
    case 2: return RGB(0, v, 0);
    case 3: return RGB(0, 0, v);
    default: return RGB(v, v, v);
    }
}

}  // namespace

CHistGraph::CHistGraph() = default;

CHistGraph::CHistGraph(const RECT& graphRect, const RECT& gradientRect)
    : m_graph_rect(graphRect), m_gradient_rect(gradientRect) {}

CHistGraph::~CHistGraph() = default;

void CHistGraph::DrawHistogram(platform::CDC* dc, int channel, const CHistogram& histogram,
                               int forceFullScale) const {
    const int w = m_graph_rect.right - m_graph_rect.left;
    const int h = m_graph_rect.bottom - m_graph_rect.top;
    const unsigned max = histogram.GetMax();
    // An empty histogram has nothing to scale by, and a width of 1 would divide by zero in the
    // step below.
    if (max == 0 || w <= 1) return;
    const double scale = dialogs::histogram_scale(max, histogram.GetNthLargest(4), h, forceFullScale != 0);
    const double step = 255.0 / (w - 1);
    const int last_level = histogram.GetCount() - 1;

    platform::CPen pen;
    pen.CreatePen(PS_SOLID, 1, pen_colour(channel));
    const HGDIOBJ old = dc->SelectObject(&pen);
    for (int i = 0; i < w; ++i) {
        // At 511 pixels wide the step is 0.5 and neighbouring columns share levels; at 128 pixels
        // it is about 2 and levels are skipped.
        const int level = std::min(static_cast<int>(i * step + 0.5), last_level);
        const int length = std::min(static_cast<int>(histogram.GetValue(level) * scale + 0.5), h);
        dc->MoveTo(m_graph_rect.left + i, m_graph_rect.bottom);
        // LineTo leaves out its end pixel, so a length of 0 draws nothing.
        dc->LineTo(m_graph_rect.left + i, m_graph_rect.bottom - length);
    }
    // The pen must leave the device context before its wrapper is destroyed at the end of the
    // method.
    dc->SelectObject(old);
}

void CHistGraph::DrawGradient(platform::CDC* dc, int channel) const {
    const int top = m_gradient_rect.top;
    const int bottom = m_gradient_rect.bottom + 1;
    const float right_edge = static_cast<float>(m_gradient_rect.right);
    const float step_width = static_cast<float>((m_gradient_rect.right - m_gradient_rect.left) / 64.0);
    float x = static_cast<float>(m_gradient_rect.left);

    const HGDIOBJ old_pen = dc->SelectStockObject(NULL_PEN);
    // Sixty-four steps span the width; the last, where 4 * 64 = 256 is held to 255, starts at or
    // near the right edge and closes what float rounding left short.
    for (int c = 0; c <= 64; ++c) {
        const int v = std::min(4 * c, 255);
        const int left = static_cast<int>(x);
        x = std::min(x + step_width, right_edge);
        // Without a pen a rectangle fills one pixel short on the right and
        // bottom; the one added to each takes that back, so the steps meet
        // edge to edge and the gradient fills its rectangle exactly.
        platform::CBrush brush(gradient_colour(channel, v));
        const HGDIOBJ old_brush = dc->SelectObject(&brush);
        dc->Rectangle(left, top, static_cast<int>(x) + 1, bottom);
        dc->SelectObject(old_brush);
    }
    dc->SelectObject(old_pen);
}

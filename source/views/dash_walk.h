// The crawling dashes of the preview's selection box: which pixels an outline
// sets and in which colour, four blue then two yellow, with one phase carried
// round every corner so the pattern never restarts. The view plots them with
// SetPixel; the bookkeeping of the drawn box is in selection_box.h.
#pragma once

#include "platform/win/types.h"

#include <cstdlib>

namespace views {

inline constexpr int kDashHalfPeriod = 3;
inline constexpr int kDashPeriod = 2 * kDashHalfPeriod;
inline constexpr COLORREF kDashBlue = 0x00FF0000;
inline constexpr COLORREF kDashYellow = 0x0000FFFF;

// Phases 0..3 are blue and 4, 5 yellow: the test is "greater than", so the
// blue run is one pixel longer than half the period.
inline COLORREF dash_colour(int phase) {
    return phase > kDashHalfPeriod ? kDashYellow : kDashBlue;
}

// Plots the pixels from p0 towards p1 with an integer line walk, p1 itself
// left out so the next edge starts there; answers the phase after the last.
template <typename Plot>
int walk_dashed_line(POINT p0, POINT p1, int phase, Plot&& plot) {
    const int dx = std::abs(p1.x - p0.x);
    const int dy = std::abs(p1.y - p0.y);
    const int step_x = p1.x < p0.x ? -1 : 1;
    const int step_y = p1.y < p0.y ? -1 : 1;
    const bool y_major = dy > dx;
    const int major = y_major ? dy : dx;
    const int minor = y_major ? dx : dy;
    int x = p0.x;
    int y = p0.y;
    int error = major / 2;
    for (int i = 0; i < major; ++i) {
        plot(x, y, dash_colour(phase));
        phase = (phase + 1) % kDashPeriod;
        error += minor;
        if (error >= major) {
            error -= major;
            if (y_major)
                x += step_x;
            else
                y += step_y;
        }
        if (y_major)
            y += step_y;
        else
            x += step_x;
    }
    return phase;
}

// Every edge corner i to i + 1, and the last back to the first.
template <typename Plot>
int walk_dashed_polygon(const POINT* corners, int count, int phase, Plot&& plot) {
    for (int i = 0; i < count; ++i)
        phase = walk_dashed_line(corners[i], corners[(i + 1) % count], phase, plot);
    return phase;
}

// A rectangle as the polygon top-left, top-right, bottom-right, bottom-left.
template <typename Plot>
int walk_dashed_rect(const RECT& rect, int phase, Plot&& plot) {
    const POINT corners[4] = {
        {rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom},
        {rect.left, rect.bottom}};
    return walk_dashed_polygon(corners, 4, phase, plot);
}

}  // namespace views

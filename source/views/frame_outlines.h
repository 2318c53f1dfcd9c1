// Which jobs' frames the preview draws as plain outlines. Outlines are drawn
// with the not-XOR mix, so a frame drawn twice would vanish: each distinct
// rectangle and angle is drawn once, by its first job in list order.
#pragma once

#include "platform/win/types.h"

#include <vector>

namespace views {

struct FrameOutline {
    RECT rect{0, 0, 0, 0};
    float angle = 0.0f;
};

// Indices into frames of the outlines to draw: never the current job's
// (it shows as the selection box), none while a preview runs.
std::vector<int> other_frames_to_draw(const std::vector<FrameOutline>& frames, int current,
                                      bool preview_running);

}  // namespace views

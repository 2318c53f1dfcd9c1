/*
 * Picks the outlines by comparing each frame with those before it in the list, so the result keeps
 * list order.
 */
#include "source/views/frame_outlines.h"

namespace views {
namespace {

bool same_outline(const FrameOutline& a, const FrameOutline& b) {
    return a.rect.left == b.rect.left && a.rect.top == b.rect.top &&
           a.rect.right == b.rect.right && a.rect.bottom == b.rect.bottom && a.angle == b.angle;
}

}  // namespace

std::vector<int> other_frames_to_draw(const std::vector<FrameOutline>& frames, int current,
                                      bool preview_running) {
    std::vector<int> drawn;
    if (preview_running)
        return drawn;
    const int count = static_cast<int>(frames.size());
    for (int a = 0; a < count; ++a) {
        if (a == current)
            continue;
        bool earlier_twin = false;
        // A twin that is the current frame does not count, because it is not drawn here: if frames
        // 0 and 1 match and 0 is current, 1 is still returned.
        for (int b = 0; b < a && !earlier_twin; ++b)
            earlier_twin = b != current && same_outline(frames[b], frames[a]);
        if (!earlier_twin)
            drawn.push_back(a);
    }
    return drawn;
}

}  // namespace views

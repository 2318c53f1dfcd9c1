#include "source/views/selection_box.h"

#include "source/views/dash_walk.h"

namespace views {

void note_selection_box_drawn(SelectionBox& box, const RECT& rect, float angle) {
    if (box.drawn) {
        // The second drawing lay over the first; the pattern moves on.
        box.drawn = false;
        box.phase = (box.phase + 2) % kDashPeriod;
        return;
    }
    box.rect = rect;
    box.angle = angle;
    box.drawn = true;
}

void note_selection_box_covered(SelectionBox& box) {
    box.drawn = false;
}

}  // namespace views

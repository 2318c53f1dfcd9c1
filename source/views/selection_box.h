// Where the preview's selection box was last put and how far its dashes have
// crawled. Each tick of the box timer draws the box; drawing toggles between
// recording a new box and, on the second pass over the same place, moving the
// pattern on by two pixels, so the dashes crawl 2 pixels every two ticks.
#pragma once

#include "platform/win/types.h"

namespace views {

struct SelectionBox {
    bool drawn = false;
    RECT rect{0, 0, 0, 0};  // 1/1200 inch
    float angle = 0.0f;     // degrees
    int phase = 0;          // 0..5, where the next drawing starts
};

// After the box has been drawn at rect and angle.
void note_selection_box_drawn(SelectionBox& box, const RECT& rect, float angle);
// A repaint covered the box: the next tick draws it afresh.
void note_selection_box_covered(SelectionBox& box);

}  // namespace views

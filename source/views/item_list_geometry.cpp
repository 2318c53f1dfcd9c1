/*
 * Computes the layout of a horizontal row of square items and moves a window of visible indexes
 * along it. item_list_geometry supplies the slot count and margin, slot_rect places each slot, and
 * the remaining functions work on an ItemListView. They shift first and last together, so the
 * distance between them survives every step and removal, while a jump sets both afresh from the
 * slot count.
 */
#include "source/views/item_list_geometry.h"

#include <algorithm>

namespace views {

// For 200 x 70 the area is 70 * 6 / 7 - 2 = 58 high, so three items of 58 fit; the 26 pixels left
// over are halved into a margin of 13.
ItemListGeometry item_list_geometry(int width, int height) {
    ItemListGeometry g;
    const int area_height = std::max(0, height * 6 / 7 - 2);
    g.item_area = RECT{0, 0, width, area_height};
    g.scroll_bar = RECT{0, height / 7 * 6 + 2, width, height};
    // Square items as high as the area: without any height no item fits,
    // and the division below would have nothing to divide by.
    if (area_height <= 0 || width <= 0)
        return g;
    g.slot_count = width / area_height;
    g.margin = (width % area_height) / 2;
    return g;
}

// Neighbours share an edge: with width 58 and margin 13, slot 2 runs from 129 to 187, where slot 3
// begins.
RECT slot_rect(int j, int margin, int width, int height) {
    return RECT{width * j + margin, 0, width * (j + 1) + margin, height};
}

// This is also the largest first index that still fills the row: 10 items in 4 slots give 6.
int scroll_maximum(const ItemListView& view) { return std::max(0, view.count - view.slots); }

bool step_right(ItemListView* view) {
    if (view->count <= view->slots || view->last >= view->count - 1)
        return false;
    ++view->first;
    ++view->last;
    return true;
}

bool step_left(ItemListView* view) {
    if (view->count <= view->slots || view->first <= 0)
        return false;
    --view->first;
    --view->last;
    return true;
}

// With 10 items in 4 slots, index 3 outside the view gives 3 to 6. Index 8 would need items up to
// 11, so the view stops at 6 to 9.
Reveal reveal_item(ItemListView* view, int index) {
    if (index < 0 || index >= view->count)
        return Reveal::Invalid;
    if (index >= view->first && index <= view->last)
        return Reveal::AlreadyVisible;
    if (index == view->first || view->count <= view->slots)
        return Reveal::Unchanged;
    if (index + view->slots > view->count) {
        view->last = view->count - 1;
        view->first = view->count - view->slots;
    } else {
        view->first = index;
        view->last = index + view->slots - 1;
    }
    return Reveal::Scrolled;
}

// Moving left keeps the last slot filled: 6 to 9 of 10 items becomes 5 to 8 of 9. At first 0 only
// the count falls.
void after_removal(ItemListView* view) {
    if (view->first > 0) {
        --view->first;
        --view->last;
    }
    view->count = std::max(0, view->count - 1);
}

}  // namespace views

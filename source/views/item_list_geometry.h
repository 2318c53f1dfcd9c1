// The scrolling item list's arithmetic: where the items, slots and scroll
// bar go in a client area, and which items are in view after a step, a
// jump to an item or a removal. The list window (wnd_list.h) applies it.
#pragma once

#include "platform/win/types.h"

namespace views {

struct ItemListGeometry {
    RECT item_area{0, 0, 0, 0};
    RECT scroll_bar{0, 0, 0, 0};
    // Slots in a row and the x of the first; both 0 when the item area has
    // no height, so a list too low for one item shows none.
    int slot_count = 0;
    int margin = 0;
};

ItemListGeometry item_list_geometry(int width, int height);

// Slot j for items of width x height placed from margin.
RECT slot_rect(int j, int margin, int width, int height);

// Which items the slots show: items first to last (last = first + slots - 1).
struct ItemListView {
    int count = 0;
    int slots = 0;
    int first = 0;
    int last = -1;
};

// The scroll bar's range goes from 0 to this.
int scroll_maximum(const ItemListView& view);
// One item right or left; false when the view could not move.
bool step_right(ItemListView* view);
bool step_left(ItemListView* view);

enum class Reveal { Invalid, AlreadyVisible, Scrolled, Unchanged };
// Brings index into view: as the first visible item, or near the end with
// the last item in the last slot.
Reveal reveal_item(ItemListView* view, int index);
// An item has left the list: a scrolled view moves one item left.
void after_removal(ItemListView* view);

}  // namespace views

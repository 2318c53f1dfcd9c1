// Small services the tone pages share: their control texts from the
// localised table, where a hidden frame control sits in the page, the drag
// cursor, and Enter or Escape ending the enhancement dialog.
#pragma once

#include <cstddef>

#include "platform/ui/afx.h"

namespace dialogs {

// Each control id is also its text's key; a key without a text keeps the
// template's own text.
void set_texts_by_key(platform::CWnd* dialog, const int* ids, size_t count);

// The rectangle of the dialog's child id in the dialog's client pixels.
RECT child_client_rect(const platform::CWnd* dialog, int id);

// The client point of a mouse message, and the cursor in window's client
// coordinates.
POINT point_of(LPARAM lParam);
POINT cursor_in(const platform::CWnd* window);

// The drag cursor over a page's marker strips, else the arrow.
void set_drag_cursor(bool over_strip);

// A key-down of Enter or Escape in a page ends the enhancement dialog as OK.
void end_on_enter_or_escape(const MSG* msg);

}  // namespace dialogs

// Where a dialog's control lies in the dialog's client pixels: the pages
// draw into the rectangles of hidden controls placed on their templates.
#pragma once

#include "platform/win/types.h"

// Empty when the dialog has no such control.
RECT control_client_rect(HWND dialog, int id);

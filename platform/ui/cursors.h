// Cursors beyond the recorded shape of input.h: the pictures of resource
// cursors (RT_CURSOR: hot spot, then a 1-bit DIB holding the colour mask
// above the transparency mask) and the wait cursor that CWaitCursor shows.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/input.h"

#define IDC_UPARROW MAKEINTRESOURCEA(32516)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_NO MAKEINTRESOURCEA(32648)
#define IDC_HAND MAKEINTRESOURCEA(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEA(32650)

namespace platform {

// A decoded cursor: 0x00RRGGBB pixels, rows top first, and whether each
// pixel lets the window show through.
struct CursorImage {
    int width = 0;
    int height = 0;
    POINT hot_spot{0, 0};
    std::vector<uint32_t> pixels;
    std::vector<bool> transparent;
};

// False for a stock cursor (it has no picture here) or a damaged resource.
bool cursor_image(HINSTANCE module, UINT id, CursorImage* out);

// The wait cursor: while at least one wait is begun, the wait cursor is
// shown and WM_SETCURSOR keeps it; the last end shows the cursor that was
// there before the first began.
void BeginWaitCursor();
void EndWaitCursor();
void RestoreWaitCursor();  // shows it again after something else set a cursor
bool wait_cursor_active();

// A wait for the length of a scope.
class CWaitCursor {
public:
    CWaitCursor() { BeginWaitCursor(); }
    ~CWaitCursor() { EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore() { RestoreWaitCursor(); }
};

namespace ui_detail {
// Stock ids always load; any other id loads when the module (or the
// built-in table) holds an RT_CURSOR resource of that id.
bool cursor_loadable(HINSTANCE module, UINT id);
}  // namespace ui_detail

}  // namespace platform

/*
 * The control's window rectangle comes in screen coordinates, so its two corners are converted one
 * by one into the dialog's client coordinates.
 */
#include "source/dialogs/control_rect.h"

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

RECT control_client_rect(HWND dialog, int id) {
    RECT r{};
    const HWND control = platform::GetDlgItem(dialog, id);
    if (control == nullptr)
        return r;
    platform::GetWindowRect(control, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    platform::ScreenToClient(dialog, &corners[0]);
    platform::ScreenToClient(dialog, &corners[1]);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

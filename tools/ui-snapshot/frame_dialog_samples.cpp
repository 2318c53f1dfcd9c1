#include "frame_dialog_samples.h"

#include "platform/ui/input.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"
#include "source/dialogs/dlg_num.h"

namespace {

void step(std::function<void(HWND)> action) {
    platform::responder_script_step(platform::responder_kind::kDialog, {std::move(action), nullptr, 0});
}

// Where the dial's centre lies on the screen: the square sits on the hidden
// placeholder, as high as it is wide.
POINT dial_centre(HWND dialog) {
    RECT r{};
    platform::GetWindowRect(platform::GetDlgItem(dialog, CDlgNum::kIdDial), &r);
    return POINT{(r.left + r.right) / 2, r.top + (r.right - r.left) / 2};
}

}  // namespace

bool save_frame_dialog_samples(const std::function<bool(HWND, const char*)>& save) {
    bool ok = true;
    {
        // A 4 x 2.5 inch frame in centimetres, dragged round to below left.
        CDlgNum dialog(nullptr);
        dialog.SetFrameRect(RECT{1200, 600, 6000, 3600});
        dialog.SetBounds(RECT{0, 0, 120, 120}, RECT{0, 0, 10200, 14040});
        dialog.SetAngle(0.0f);
        dialog.SetLocked(1);
        dialog.SetUnit(1);
        dialog.set_resolution(300);
        bool shot = false;
        step([](HWND self) {
            const POINT c = dial_centre(self);
            platform::inject_left_down(c.x + 10, c.y);
        });
        step([](HWND self) {
            const POINT c = dial_centre(self);
            platform::inject_mouse_move(c.x - 12, c.y + 20);
        });
        step([](HWND self) {
            const POINT c = dial_centre(self);
            platform::inject_left_up(c.x - 12, c.y + 20);
        });
        step([&](HWND self) { shot = save(self, "frame_dialog_turned.png"); });
        platform::responder_script(platform::responder_kind::kDialog, IDCANCEL);
        ok = dialog.DoModal() == IDCANCEL && shot && ok;
    }
    platform::responder_clear();
    return ok;
}

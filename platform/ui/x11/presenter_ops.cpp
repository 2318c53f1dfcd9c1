// The presenter's one export: the table the window layer binds.
#include "interfaces/presenter.h"
#include "platform/ui/x11/x11_display.h"


// Exported by name: the window layer binds it at run time.
extern "C" __attribute__((visibility("default"))) const PresenterOps* PresenterGetOps(void) {
    static const PresenterOps ops = {
        sizeof(PresenterOps), PRESENTER_ABI_VERSION, x11::connect, x11::disconnect, x11::screen_size,
        x11::create_window, x11::destroy_window, x11::show_window, x11::move_window, x11::set_title,
        x11::set_modal, x11::raise_window, x11::put, x11::flush, x11::next_event, x11::grab_pointer,
        x11::confine_pointer, x11::warp_pointer, x11::set_cursor, x11::tray_add, x11::tray_set_tip,
        x11::tray_remove,
    };
    return &ops;
}

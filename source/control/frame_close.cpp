#include "source/control/frame_close.h"

#include <atomic>

#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "source/control/ventora_control.h"
#include "source/twain/protocol/app_startup.h"

namespace control {
namespace {

// The frame's own procedure: every frame is of the one class registered at
// enable, so one is kept.
std::atomic<platform::WNDPROC> g_frame_proc{nullptr};

LRESULT frame_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CLOSE) {
        // The host decides: the frame stays until it disables the source.
        if (QVgVentoraControl* control = GetControlWindow())
            control->OnExit();
        return 0;
    }
    const platform::WNDPROC previous = g_frame_proc.load();
    return previous != nullptr ? platform::CallWindowProcA(previous, hwnd, message, wparam, lparam)
                               : platform::DefWindowProcA(hwnd, message, wparam, lparam);
}

}  // namespace

void close_frame_asks_host(HWND frame) {
    if (frame == nullptr)
        return;
    const auto previous = reinterpret_cast<platform::WNDPROC>(platform::GetWindowLongPtrA(frame, GWLP_WNDPROC));
    if (previous == &frame_proc)
        return;
    g_frame_proc = previous;
    platform::SetWindowLongPtrA(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&frame_proc));
}

}  // namespace control

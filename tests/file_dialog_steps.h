// A user's hands on a file dialog as steps of the responder's script, run
// inside the dialog's loop before it is answered: the type list moved, a
// radio of the child template clicked; and the responder's records of one
// kind for the checks afterwards.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/file_dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"

namespace tests_support {

inline void file_dialog_step(std::function<void(HWND)> action) {
    platform::responder_script_step(platform::responder_kind::kFileDialog,
                                    platform::ResponderStep{std::move(action), nullptr, 0});
}

// The child template inside the dialog's window: the child holding control.
inline HWND child_holding(HWND frame, int control) {
    for (HWND child = platform::GetWindow(frame, GW_CHILD); child != nullptr;
         child = platform::GetWindow(child, GW_HWNDNEXT)) {
        if (platform::GetDlgItem(child, control) != nullptr)
            return child;
    }
    return nullptr;
}

// A click on a radio inside its group frame goes to the radio itself.
inline void click_template_control(HWND frame, int control) {
    const HWND button = platform::GetDlgItem(child_holding(frame, control), control);
    platform::PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(3, 3));
    platform::PostMessageA(button, WM_LBUTTONUP, 0, MAKELONG(3, 3));
}

// The type list moves to entry (0-based) as the user's choice would.
inline void choose_file_type(HWND frame, int entry) {
    const HWND types = platform::GetDlgItem(frame, cmb1);
    platform::SendMessageA(types, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    platform::SendMessageA(frame, WM_COMMAND, static_cast<WPARAM>(MAKELONG(cmb1, CBN_SELCHANGE)),
                           reinterpret_cast<LPARAM>(types));
}

inline std::vector<platform::ResponderRecord> records_of_kind(const std::string& kind) {
    std::vector<platform::ResponderRecord> out;
    for (const platform::ResponderRecord& r : platform::responder_log())
        if (r.kind == kind)
            out.push_back(r);
    return out;
}

}  // namespace tests_support

// The user's choice in a file dialog's child template (Append or OverWrite,
// Current Job or All Job): a click on the radio, run inside the dialog's
// loop before it is answered.
#pragma once

#include "platform/ui/file_dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"

namespace twain_test {

inline void ScriptTemplateChoice(int radio) {
    platform::responder_script_step(
        platform::responder_kind::kFileDialog,
        platform::ResponderStep{[radio](HWND frame) {
                                    for (HWND child = platform::GetWindow(frame, GW_CHILD); child != nullptr;
                                         child = platform::GetWindow(child, GW_HWNDNEXT)) {
                                        const HWND button = platform::GetDlgItem(child, radio);
                                        if (button == nullptr)
                                            continue;
                                        platform::PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(3, 3));
                                        platform::PostMessageA(button, WM_LBUTTONUP, 0, MAKELONG(3, 3));
                                    }
                                },
                                nullptr, 0});
}

}  // namespace twain_test

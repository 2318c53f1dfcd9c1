// What the scan-setting dialogs share: their control texts from the
// localised table by text id, and the OK, Cancel and Help buttons every
// one of them carries under the same ids.
#pragma once

#include <cstddef>

#include "platform/ui/dialog.h"
#include "platform/win/types.h"

namespace dialogs {

inline constexpr int kIdOkButton = 22000;
inline constexpr int kIdCancelButton = 22001;
inline constexpr int kIdHelpButton = 22003;

struct ControlText {
    int control;
    int text;  // text id
};

// Each control's text; a text missing from the table leaves it empty.
void set_control_texts(HWND dialog, const ControlText* entries, size_t count);
template <size_t N>
void set_control_texts(HWND dialog, const ControlText (&entries)[N]) {
    set_control_texts(dialog, entries, N);
}
// The three buttons' texts.
void set_button_texts(HWND dialog);

// A click of one of the three: OK and Cancel go through the dialog's own
// OnOK and OnCancel, Help shows the topic. False for any other control.
bool press_button(platform::CDialog& dialog, int id, UINT help_topic);

}  // namespace dialogs

/*
 * Fills dialog controls with localised texts and routes clicks on the shared OK, Cancel and Help
 * ids; the shared button texts take the same path as a dialog's own list.
 */
#include "source/dialogs/dialog_buttons.h"

#include "platform/ui/controls.h"
#include "source/twain/shell/online_help.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace dialogs {

void set_control_texts(HWND dialog, const ControlText* entries, size_t count) {
    const CLocalizer localizer;
    for (size_t i = 0; i < count; ++i)
        platform::SetDlgItemTextA(dialog, entries[i].control, localizer.GetText(entries[i].text).c_str());
}

void set_button_texts(HWND dialog) {
    static constexpr ControlText kButtons[] = {
        {kIdOkButton, text::kTextDlgButtonOK},
        {kIdCancelButton, text::kTextDlgButtonCancel},
        {kIdHelpButton, text::kTextDlgButtonHelp},
    };
    // The template overload takes the count, here 3, from the array, so a row added to the table
    // needs no other change.
    set_control_texts(dialog, kButtons);
}

bool press_button(platform::CDialog& dialog, int id, UINT help_topic) {
    switch (id) {
    case kIdOkButton:
        dialog.OnOK();
        return true;
    case kIdCancelButton:
        dialog.OnCancel();
        return true;
    case kIdHelpButton:
        ShowHelp(help_topic);
        return true;
    default:
        return false;
    }
}

}  // namespace dialogs

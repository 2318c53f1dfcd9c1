/*
 * Fills a dialog's caption and controls with localised texts, and routes clicks on its two own
 * button ids to OnOK and OnCancel.
 */
#include "source/dialogs/setting_dialog_support.h"

#include "platform/ui/controls.h"
#include "source/twain/text/localizer.h"

namespace dialogs {

void set_localised_texts(platform::CWnd& dialog, int caption_text, const ControlText* texts, size_t count) {
    const CLocalizer localizer;
    dialog.SetWindowText(localizer.GetText(caption_text).c_str());
    for (size_t i = 0; i < count; ++i)
        platform::SetDlgItemTextA(dialog.GetSafeHwnd(), texts[i].control, localizer.GetText(texts[i].text).c_str());
}

bool end_on_ok_or_cancel(platform::CDialog& dialog, WPARAM wParam) {
    // The high word carries the notification code, so the buttons' other notifications, such as
    // focus changes, return false.
    if (HIWORD(wParam) != BN_CLICKED)
        return false;
    if (LOWORD(wParam) == kIdOkButton) {
        dialog.OnOK();
        return true;
    }
    if (LOWORD(wParam) == kIdCancelButton) {
        dialog.OnCancel();
        return true;
    }
    return false;
}

}  // namespace dialogs

/*
 * Fills in a file dialog's record before it opens and dresses the child template once it is up.
 * The dialogs' constructors call use_child_template; the other two functions run from
 * OnInitDialog, as they send messages to live windows.
 */
#include "source/dialogs/file_child_template.h"

#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"
#include "source/twain/text/localizer.h"

namespace file_dialogs {

void use_child_template(platform::OPENFILENAMEA& ofn, UINT template_id, LPCSTR title) {
    ofn.Flags |= OFN_ENABLETEMPLATE;
    ofn.lpTemplateName = MAKEINTRESOURCEA(template_id);
    ofn.lpstrTitle = title;
}

void log_setup(const platform::OPENFILENAMEA& ofn, HWND frame) {
    char folder[4096] = "";
    // The buffer starts as an empty string, so the detail is still valid text if nothing is
    // written to it.
    platform::SendMessageA(frame, CDM_GETFOLDERPATH, sizeof folder, reinterpret_cast<LPARAM>(folder));
    platform::Request note;
    note.kind = kFileDialogSetupKind;
    note.text = platform::filter_to_bars(ofn.lpstrFilter);
    note.style = ofn.Flags;
    note.owner = ofn.hwndOwner;
    // Folder C:\Scans, filter index 2 and extension tif give "C:\Scans|2|tif". A null extension
    // becomes an empty last field, because a null pointer must not be appended to a std::string.
    note.detail = std::string(folder) + "|" + std::to_string(ofn.nFilterIndex) + "|" +
                  (ofn.lpstrDefExt != nullptr ? ofn.lpstrDefExt : "");
    note.answers = false;
    platform::responder_request(note);
}

void localise_controls(HWND child, std::initializer_list<ControlText> texts) {
    const CLocalizer localizer;
    const LRESULT font = platform::SendMessageA(child, WM_GETFONT, 0, 0);
    for (const ControlText& entry : texts) {
        std::string shown;
        // A text missing from the localisation file leaves the template's.
        if (localizer.Lookup(entry.text, shown))
            platform::SetDlgItemTextA(child, entry.control, shown.c_str());
        // The font is set whether or not a text was found; FALSE asks for no immediate redraw.
        platform::SendMessageA(platform::GetDlgItem(child, entry.control), WM_SETFONT,
                               static_cast<WPARAM>(font), FALSE);
    }
}

}  // namespace file_dialogs

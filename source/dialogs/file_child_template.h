// What the three file dialogs with a child template share: the record set
// up for the template and title, and the template's controls given their
// localised texts and the dialog's font.
#pragma once

#include <initializer_list>

#include "platform/ui/file_dialog.h"

namespace file_dialogs {

struct ControlText {
    int control;
    int text;
};

// OFN_ENABLETEMPLATE with the template; the title stays the platform's
// when title is empty.
void use_child_template(platform::OPENFILENAMEA& ofn, UINT template_id, LPCSTR title);

// The responder's note of what a dialog opened on, beside the platform's
// own request: the filter as text, the flags as style, and as detail the
// start folder, the filter index and the default extension, '|' between.
inline constexpr char kFileDialogSetupKind[] = "FileDialogSetup";
void log_setup(const platform::OPENFILENAMEA& ofn, HWND frame);

// Each control takes its text and the child dialog's own font.
void localise_controls(HWND child, std::initializer_list<ControlText> texts);

}  // namespace file_dialogs

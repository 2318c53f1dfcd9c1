/*
 * Sets the shared two-radio dialog up for opening, starting on flag 0.
 */
#include "source/dialogs/file_open_dialog.h"

#include "source/twain/text/text_ids.h"

namespace {

// The values fill Choice by position, the radio for flag 0 before the one for flag 1, so overwrite
// must stand before append.
constexpr FileChoiceDialog::Choice kLoadChoice{
    QFileOpenDialog::kTemplateId, QFileOpenDialog::kIdGroup,  QFileOpenDialog::kIdOverwrite,
    QFileOpenDialog::kIdAppend,   text::kTextDlgLoadGroup,    text::kTextDlgLoadOverwrite,
    text::kTextDlgLoadAppend,
};

}  // namespace

// The platform's own title ("Open") stands.
QFileOpenDialog::QFileOpenDialog(LPCSTR defExt, LPCSTR fileName, DWORD flags, LPCSTR filter,
                                 platform::CWnd* parent)
    : FileChoiceDialog(TRUE, kLoadChoice, "", FALSE, defExt, fileName, flags, filter, parent) {}

/*
 * Sets the shared two-radio dialog up for saving, starting on flag 1, so the second radio is
 * checked first.
 */
#include "source/dialogs/file_save_dialog.h"

#include "source/twain/text/text_ids.h"

namespace {

// Filled by position: the current job takes the place for flag 0, all jobs that for flag 1.
constexpr FileChoiceDialog::Choice kSaveChoice{
    QFileSaveDialog::kTemplateId, QFileSaveDialog::kIdGroup,    QFileSaveDialog::kIdCurrentJob,
    QFileSaveDialog::kIdAllJobs,  text::kTextDlgSaveGroup,      text::kTextDlgSaveCurrentJob,
    text::kTextDlgSaveAllJobs,
};

}  // namespace

QFileSaveDialog::QFileSaveDialog(LPCSTR defExt, LPCSTR fileName, DWORD flags, LPCSTR filter,
                                 platform::CWnd* parent)
    : FileChoiceDialog(FALSE, kSaveChoice, "Save File As", TRUE, defExt, fileName, flags, filter, parent) {}

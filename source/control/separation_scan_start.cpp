// What a scan start in the separation mode asks before anything is built:
// the file writer that writes the hand-off, and the separation program
// installed and running.
#include "source/control/ventora_control.h"

#include "source/control/file_format_binding.h"
#include "source/control/ipm_link.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/text_ids.h"

BOOL QVgVentoraControl::CheckSeparationProgram() {
    if (!EnsureFileFormatLoaded()) {
        ShowWarningWithText(text::kTextMsgFileNotFound, GetFileFormatLibraryPath());
        return FALSE;
    }
    if (!CIpmLink::IsInstalled()) {
        // The scan is not started whatever the installer does: the program
        // runs only once its own set-up has ended.
        (void)m_modules->InstallIpmFromCd();
        return FALSE;
    }
    if (!CIpmLink::IsRunning() && !CIpmLink::Launch()) {
        ShowWarning(text::kTextUnableLaunchIPM);
        return FALSE;
    }
    return TRUE;
}

// The host's thread's share of the separation hand-off: the warnings met on
// the engine's threads, and the status window of the wait for the
// separation program's result.
#include "source/control/ventora_control.h"

#include "source/control/separation_output.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/shell/status_window.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace {

constexpr char kProgramName[] = "dururazi IPM";

}  // namespace

void QVgVentoraControl::ShowSeparationProgress() {
    for (const int text_id : control::TakeSeparationWarnings())
        ShowWarning(text_id);
    const control::SeparationWaitStatus status = control::TakeSeparationWaitStatus();
    if (!status.changed || !status.waiting)
        return;
    CDlgStatu* window = GetStatusWindow();
    if (window == nullptr)
        return;
    if (!window->IsWindowVisible()) {
        window->Show(TRUE);
        window->SetMessage(std::string(kProgramName) + " " +
                           CLocalizer().GetText(text::kTextMsgScanStatusProcessing));
    }
    window->SetProgress(status.progress, FALSE);
}

// The Load Settings command of the control window: a job-list file picked in
// the open-file dialog replaces the job list or is appended to it, as the
// dialog's choice says.
#include "source/control/ventora_control.h"

#include "platform/ui/file_dialog.h"
#include "platform/win/responder.h"
#include "source/twain/text/localizer.h"

namespace {

constexpr char kSettingsFilter[] = "TWAIN Setting (*.TWN)|*.twn||";
constexpr char kSettingsExtension[] = "TWN";
// The dialog's two choices, by their text ids.
constexpr int kChoiceOverwrite = 22320;
constexpr int kChoiceAppend = 22321;

}  // namespace

BOOL QVgVentoraControl::LoadSettingsFile() {
    std::string path;
    if (!platform::ask_open_file_name(GetSafeHwnd(), kSettingsFilter, kSettingsExtension,
                                      OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, &path))
        return 0;
    CLocalizer texts;
    platform::Request choice;
    choice.kind = platform::responder_kind::kFileDialogChoice;
    choice.text = texts.GetText(kChoiceOverwrite) + "|" + texts.GetText(kChoiceAppend);
    choice.owner = GetSafeHwnd();
    choice.detail = path;
    // A list loaded over the one on screen is what the dialog offers first.
    choice.default_answer = kChoiceOverwrite;
    const BOOL replace = platform::responder_request(choice) != kChoiceAppend ? 1 : 0;
    LoadJobList(path, replace);
    return 1;
}

#include "source/control/setting_dialog_calls.h"

#include "platform/ui/afx.h"
#include "platform/ui/file_dialog.h"
#include "source/twain/text/localizer.h"

namespace {

// The dialogs' choices, by their text ids.
constexpr int kChoiceOverwrite = 22320;
constexpr int kChoiceAppend = 22321;
constexpr int kChoiceCurrentJob = 22314;
constexpr int kChoiceAllJobs = 22315;

HWND owner_of(platform::CWnd* parent) { return parent != nullptr ? parent->GetSafeHwnd() : nullptr; }

// The file a dialog picked; false when it was cancelled. The responder
// answers an open and a save dialog alike: the picked file comes back.
bool ask_settings_file(platform::CWnd* parent, SettingsFileDialogValues& values) {
    return platform::ask_open_file_name(owner_of(parent), values.filter, values.default_extension, values.flags,
                                        &values.path);
}

// The choice of the dialog's child template; the first when nobody answers.
int ask_choice(platform::CWnd* parent, const std::string& path, int first, int second) {
    CLocalizer texts;
    platform::Request choice;
    choice.kind = platform::responder_kind::kFileDialogChoice;
    choice.text = texts.GetText(first) + "|" + texts.GetText(second);
    choice.owner = owner_of(parent);
    choice.detail = path;
    choice.default_answer = first;
    return platform::responder_request(choice);
}

}  // namespace

int SettingDialogCalls::RunLoadSettings(platform::CWnd* parent, SettingsFileDialogValues& values) {
    if (!ask_settings_file(parent, values))
        return IDCANCEL;
    // A list loaded over the one on screen is what the dialog offers first.
    values.append = ask_choice(parent, values.path, kChoiceOverwrite, kChoiceAppend) == kChoiceAppend;
    return IDOK;
}

int SettingDialogCalls::RunSaveSettings(platform::CWnd* parent, SettingsFileDialogValues& values) {
    if (!ask_settings_file(parent, values))
        return IDCANCEL;
    values.all_jobs = ask_choice(parent, values.path, kChoiceCurrentJob, kChoiceAllJobs) == kChoiceAllJobs;
    return IDOK;
}

SettingDialogCalls& NoSettingDialogs() {
    static SettingDialogCalls none;
    return none;
}

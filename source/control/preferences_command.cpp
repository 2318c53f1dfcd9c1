// The Preferences command of the control window: the dialog edits four of the
// preferences, which are saved only when the user confirms.
#include "source/control/ventora_control.h"

#include "platform/ui/dialog.h"
#include "platform/win/responder.h"
#include "source/twain/shell/dlg_pref.h"

namespace {

// The help topic of the preferences page.
constexpr int kPreferencesHelpTopic = 4054;

}  // namespace

BOOL QVgVentoraControl::OnPreferences() {
    EnableAll(FALSE);
    CDlgPref dialog(this);
    dialog.SetKeepPreviewImage(GetKeepPreviewImage());
    dialog.SetKeepCurrentSetting(GetKeepCurrentSetting());
    dialog.SetEnableTip(IsTipEnabled());
    dialog.SetScanQuality(GetScanQuality());
    dialog.SetHelpTopic(kPreferencesHelpTopic);
    BOOL result = 0;
    if (dialog.DoModal() == IDOK) {
        SetKeepPreviewImage(dialog.GetKeepPreviewImage());
        SetKeepCurrentSetting(dialog.GetKeepCurrentSetting());
        SetEnableTip(dialog.GetEnableTip());
        SetScanQuality(dialog.GetScanQuality());
        SaveGeneral(GetIniPath(FALSE).c_str(), GetSection().c_str());
        result = 1;
    }
    EnableAll(TRUE);
    return result;
}

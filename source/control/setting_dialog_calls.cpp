#include "source/control/setting_dialog_calls.h"

SettingDialogCalls& NoSettingDialogs() {
    static SettingDialogCalls none;
    return none;
}

#include "source/dialogs/dialog_setting_calls.h"

#include "source/dialogs/dlg_enhan.h"
#include "source/dialogs/dlg_prev.h"

int DialogSettingCalls::RunPreviewSize(platform::CWnd* parent, PreviewSizeDialogValues& values) {
    CDlgPrev dialog(parent);
    dialog.SetUnit(values.unit, values.resolution);
    dialog.SetMaximumSize(values.largest.cx, values.largest.cy);
    dialog.SetMinimumSize(values.smallest.cx, values.smallest.cy);
    dialog.SetCurrentSize(values.current.cx, values.current.cy);
    dialog.SetAlignment(values.alignment);
    const int answer = static_cast<int>(dialog.DoModal());
    if (answer == IDOK) {
        values.current = SIZE{dialog.GetWidth(), dialog.GetHeight()};
        values.alignment = dialog.GetAlignment();
    }
    return answer;
}

int DialogSettingCalls::RunEnhancement(EnhancementDialogValues& values) {
    return RunEnhanceDialog(values.first_tab, values.apply_to_preview);
}

SettingDialogCalls& DialogSettings() {
    static DialogSettingCalls dialogs;
    return dialogs;
}

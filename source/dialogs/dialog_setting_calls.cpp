#include "source/dialogs/dialog_setting_calls.h"

#include "source/dialogs/dlg_num.h"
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

int DialogSettingCalls::RunNewFrame(platform::CWnd* parent, FrameDialogValues& values) {
    CDlgNum dialog(parent);
    dialog.SetFrameRect(values.frame);
    dialog.SetBounds(RECT{0, 0, values.min_frame.cx, values.min_frame.cy}, values.area);
    dialog.SetAngle(values.angle);
    dialog.EnableAngle(values.angle_enabled ? 1 : 0);
    dialog.SetLocked(0);
    dialog.SetUnit(values.unit);
    dialog.set_resolution(values.resolution);
    const int answer = static_cast<int>(dialog.DoModal());
    if (answer == IDOK) {
        values.frame = dialog.GetFrameRect();
        values.angle = dialog.GetAngle();
    }
    return answer;
}

SettingDialogCalls& DialogSettings() {
    static DialogSettingCalls dialogs;
    return dialogs;
}

// The commands 6881 to 6886: the enhancement dialog over the current job,
// opened on the page each command names, with the windows disabled while it
// runs and the job's new look shown everywhere afterwards.
#include "source/control/ventora_control.h"

#include "source/control/child_window_calls.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/text_ids.h"

namespace {

struct PageRow {
    UINT command;
    int tab;
};
// 6881 opens on the first page, levels.
constexpr PageRow kPageRows[] = {{6881, 0}, {6882, 0}, {6883, 1}, {6884, 4}, {6885, 3}, {6886, 2}};

int first_tab_of(UINT command) {
    for (const PageRow& row : kPageRows)
        if (row.command == command)
            return row.tab;
    return 0;
}

}  // namespace

void QVgVentoraControl::refresh_current_job_item() {
    CJob* job = GetCurrentJob();
    if (job != nullptr && m_child_windows.job_list != nullptr)
        m_child_windows.job_list->RefreshJob(*job, FALSE, FALSE);
}

int QVgVentoraControl::enhancement_command(UINT id) {
    if (m_preview_image.IsEmpty()) {
        ShowWarning(text::kTextErrorNoImage);
        return 0;
    }
    if (GetCurrentJob() == nullptr)
        return 0;
    // Beside an open proof the windows stay usable, so the proof can follow.
    const bool proof_open = GetProofWindow() != nullptr;
    if (!proof_open)
        EnableAll(FALSE);
    EnhancementDialogValues values;
    values.first_tab = first_tab_of(id);
    values.apply_to_preview = GetApplyToPreview();
    const int answer = m_setting_dialogs->RunEnhancement(values);
    if (answer == IDOK)
        SetApplyToPreview(values.apply_to_preview != 0 ? 1 : 0);
    if (!proof_open)
        EnableAll(TRUE);
    ApplyIpmPreset();
    RefreshLevelValues();
    ReprocessPreview(FALSE);
    refresh_current_job_item();
    return answer == IDOK ? 1 : 0;
}

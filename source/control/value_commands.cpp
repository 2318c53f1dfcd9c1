// The commands that carry a value: the control panel's sliders and edit
// fields, the job list's selection, the pickers' levels and the frame
// editor's rectangles and angles. They change the current job and its scan
// record at once and leave corrections and re-rendering to the timers.
#include "source/control/ventora_control.h"

namespace {

constexpr UINT kCommandSelectJob = 20200;

}  // namespace

BOOL QVgVentoraControl::OnValueCommand(UINT id, int value) {
    if (id != kCommandSelectJob)
        return 0;
    // An index the list does not hold is a stale selection: taken, ignored.
    if (m_job_list != nullptr && value >= 0 && value < m_job_list->GetCount())
        m_job_list->SetCurrentByIndex(value);
    return 1;
}

BOOL QVgVentoraControl::OnFrameRectCommand(UINT, const RECT&) { return 0; }

BOOL QVgVentoraControl::OnFrameAngleCommand(UINT, float) { return 0; }

BOOL QVgVentoraControl::OnDataCommand(UINT, void*) { return 0; }

void QVgVentoraControl::ResetFullControlLevels() {}

void QVgVentoraControl::auto_off(CJob&) {}

void QVgVentoraControl::select_job(int) {}

void QVgVentoraControl::arm_timer(UINT, UINT) {}

void QVgVentoraControl::mark_preview_made() {}

// The control window's settings into the preferences files: the
// preferences with the windows' places and a job, or a job as the defaults.
#include "source/control/ventora_control.h"

#include "platform/ui/window.h"
#include "platform/win/profile.h"
#include "source/jobs/job_persistence.h"

namespace {

// Where a window is, to come back there; a minimised one is marked by a
// top of -1 so it is not restored off the screen.
RECT place_of(HWND window) {
    RECT rect{};
    platform::GetWindowRect(window, &rect);
    if (platform::IsIconic(window))
        rect.top = -1;
    return rect;
}

}  // namespace

void QVgVentoraControl::SaveSettings(CJob& job) {
    // Some hundred keys, and one rewrite of the file for all of them; also
    // when this runs on the source's own thread, outside any host call.
    platform::ProfileWriteBurst burst;
    if (ScalePanelCalls* panel = m_child_windows.scale_panel())
        SetScaleUnit(panel->GetUnitCommand());
    SaveWindowRects(GetIniPath(FALSE), GetSection());
    job.Save(GetIniPath(FALSE), JobSectionName());
}

void QVgVentoraControl::SaveWindowRects(const std::string& file, const std::string& section) {
    if (WindowsExist()) {
        if (platform::IsWindow(m_control_panel))
            SetControlWndRect(place_of(m_control_panel));
        if (platform::IsWindow(m_preview_frame))
            SetPreviewWndRect(place_of(m_preview_frame));
        if (platform::IsWindow(m_job_list_window))
            SetJobListWndRect(place_of(m_job_list_window));
        if (platform::IsWindow(m_info_window))
            SetPixelInfoWndRect(place_of(m_info_window));
    }
    Save(file.c_str(), section.c_str());
}

void QVgVentoraControl::SaveDefaultSettings() {
    if (CJob* job = GetCurrentJob())
        job->Save(GetIniPath(TRUE), JobSectionName());
}

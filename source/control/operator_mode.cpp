// What an operator mode does to the jobs: the tone settings each mode starts
// from, and the separation preset a frame's display tables are built with.
#include "source/control/ventora_control.h"

#include "interfaces/image_library.h"

void QVgVentoraControl::ApplyOperatorMode(int mode) {
    if (m_job_list == nullptr)
        return;
    for (int i = 0; i < m_job_list->GetCount(); ++i) {
        CJob& job = *m_job_list->GetJob(i);
        job.ResetToneSettings();
        if (mode == kOperatorFullControl) {
            job.ApplyModelLevels();
        } else if (mode == kOperatorMatch) {
            job.ResetLevels();
            job.SetScanMode(job_ids::kModeSrgb);
            job.GetScanJob()->ColorMatch = 1;
            m_modules->SetupJobColorMatch(job);
        }
        if (mode != kOperatorMatch)
            job.GetScanJob()->ColorMatch = 0;
        if (mode == kOperatorIpm)
            job.ApplyIpmPreset(1);
        job.BuildScanJob(0);
        m_engine.ProcessImage(QV_CMD_REFRESH_PREVIEW, job.GetScanJob());
    }
}

CJob& QVgVentoraControl::LoadFrameJob(const CJob& job) {
    if (m_frame_job_key.loaded && m_frame_job_key.scan_mode == job.GetScanMode() &&
        m_frame_job_key.original == job.GetOriginal())
        return m_frame_job;
    // The copy would share job's record; the frame job keeps its own so
    // that loading a preset never touches what job scans with.
    ScanJob* own = m_frame_job.own_scan_job();
    m_frame_job.CopySettings(job);
    m_frame_job.SetScanJob(own);
    m_frame_job.SetDefaults(FALSE);
    m_frame_job.ApplyIpmPreset(0);
    m_frame_job_key = FrameJobKey{true, job.GetScanMode(), job.GetOriginal()};
    return m_frame_job;
}

// What an operator mode does to the jobs: the tone settings each mode starts
// from, with its colour matching or separation preset.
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
            SetupJobColorMatch(job);
        }
        if (mode != kOperatorMatch)
            job.GetScanJob()->ColorMatch = 0;
        if (mode == kOperatorIpm)
            job.ApplyIpmPreset(1);
        job.BuildScanJob(0);
        m_engine.ProcessImage(QV_CMD_REFRESH_PREVIEW, job.GetScanJob());
    }
}

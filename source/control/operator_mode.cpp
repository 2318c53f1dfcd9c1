// What an operator mode does to the jobs: the tone settings each mode starts
// from, with its colour matching or separation preset.
#include "source/control/ventora_control.h"

#include <set>
#include <string>

#include "interfaces/image_library.h"
#include "source/control/ipm_preset_reader.h"
#include "source/jobs/scanner_model.h"

std::string QVgVentoraControl::PresetFileOf(const CJob& job) {
    return ipm_preset::file_name(CScannerModel().GetIpmCode(), job.GetScanMode(), job.GetOriginal());
}

void QVgVentoraControl::ApplyOperatorMode(int mode, const std::string& told_preset) {
    if (m_job_list == nullptr)
        return;
    // Jobs of one scan mode and original share their preset: a missing one
    // would otherwise be told once for each of them.
    std::set<std::string> told;
    if (!told_preset.empty())
        told.insert(told_preset);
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
            job.ApplyIpmPreset(told.insert(PresetFileOf(job)).second ? 1 : 0);
        job.BuildScanJob(0);
        m_engine.ProcessImage(QV_CMD_REFRESH_PREVIEW, job.GetScanJob());
    }
}

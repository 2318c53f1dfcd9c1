// The job list's commands to the control window: switching the current
// job's scan to a file on or off, and the check of its output name.
#include "source/control/ventora_control.h"

#include <cctype>
#include <string>

#include "platform/win/files.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/text_ids.h"

namespace {

std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

BOOL QVgVentoraControl::IsOutputNameTaken(const CJob& job) const {
    const std::string path = job.GetFullPath();
    if (platform::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return 1;
    return another_job_writes(job, path) ? 1 : 0;
}

bool QVgVentoraControl::another_job_writes(const CJob& job, const std::string& path) const {
    if (m_job_list == nullptr)
        return false;
    const std::string wanted = upper(path);
    for (int i = 0; i < m_job_list->GetCount(); ++i) {
        const CJob* other = m_job_list->GetJob(i);
        if (other != &job && other->IsScanToFile() && upper(other->GetFullPath()) == wanted)
            return true;
    }
    return false;
}

void QVgVentoraControl::ToggleScanToFile() {
    CJob* job = GetCurrentJob();
    if (job == nullptr)
        return;
    // These modes have no form a host could take.
    if (job->IsScanToFile() && (job->IsLabMode() || job->Is256ColorMode())) {
        ShowWarning(text::kTextOnlyScanToFile);
        return;
    }
    const BOOL on = job->IsScanToFile() ? 0 : 1;
    // A scan must never write over a file the user has, nor two jobs of one
    // batch into one file.
    if (on && IsOutputNameTaken(*job)) {
        ShowWarning(text::kTextMsgJobNameExist);
        // FIXME: the output-file dialog that picks another name is not built;
        // the switch stays off, as when that dialog is cancelled.
        return;
    }
    job->SetScanToFile(on);
}

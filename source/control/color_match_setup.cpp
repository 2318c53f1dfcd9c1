// VentoraMatch for the jobs: the profile paths into a job's scan record, the
// printer-profile commands of the two output-profile menus and the operator
// mode's defaults for every job. profile_menus.cpp finds the profiles.
#include "source/control/ventora_control.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "interfaces/image_library.h"
#include "platform/ui/window.h"
#include "platform/win/files.h"
#include "platform/win/responder.h"
#include "source/control/match_profiles.h"
#include "source/control/profile_search.h"

namespace {

// A path must fit its field with its terminating zero. One that does not
// would name another file once cut, so the job is not matched at all.
bool fits(const std::string& path, size_t field_bytes) { return path.size() < field_bytes; }

void copy_path(char* field, size_t field_bytes, const std::string& path) {
    std::memset(field, 0, field_bytes);
    std::memcpy(field, path.data(), path.size());
}

constexpr size_t kProfilePathBytes = 256;

bool is_match_scan_mode_for(const CProfileInfo& profile, int scan_mode) {
    if (profile.IsCmyk())
        return scan_mode == job_ids::kModeCmyk;
    if (profile.IsRgb())
        return scan_mode == job_ids::kModeRgb || scan_mode == job_ids::kModeSrgb || scan_mode == job_ids::kModeLab;
    return false;
}

}  // namespace

std::string QVgVentoraControl::FindScannerProfile(const CProfileInfo& profile) const {
    return profile_search::find_scanner_profile(profile);
}

std::string QVgVentoraControl::FindOutputProfile(CProfileInfo profile) const {
    const CJob* job = GetCurrentJob();
    return profile_search::find_output_profile(profile, job != nullptr ? job->GetScanMode() : 0);
}

int QVgVentoraControl::SetupJobColorMatch(CJob& job) {
    const CProfileInfo* scanner = GetProfileInfo(MatchProfiles::kReflectiveSlot);
    if (job.IsTransparency()) {
        scanner = GetProfileInfo(MatchProfiles::kTransparencySlot);
        if (scanner->GetIndex() == CProfileInfo::kUnset)
            return 0;
    }
    const std::string source = FindScannerProfile(*scanner);
    const std::string target = FindOutputProfile(job.GetPrinterProfile());
    ScanJob* record = job.GetScanJob();
    if (!fits(source, kProfilePathBytes))
        return 0;
    copy_path(record->SourceProfile, sizeof record->SourceProfile, source);
    if (target.empty() || platform::GetFileAttributesA(target.c_str()) == INVALID_FILE_ATTRIBUTES) {
        platform::MessageBoxA(platform::GetFocus(), "Profile file is missing , Select any othe profile", "Ventora",
                              MB_OK);
        return 0;
    }
    if (!fits(target, kProfilePathBytes))
        return 0;
    copy_path(record->TargetProfile, sizeof record->TargetProfile, target);
    record->ColorMatch = 1;
    return 1;
}

int QVgVentoraControl::CanColorMatchPreview() {
    if (!IsVentoraMatchMode())
        return 0;
    MatchProfiles& match = match_profiles();
    if (!CColorMatch::is_module_loaded() || !match.color_match.IsOpen())
        return 0;
    if (m_preview_image.IsEmpty() || m_preview_image.GetLines() <= 0 || m_preview_image.GetBytesPerLine() <= 0)
        return 0;
    CJob* job = GetCurrentJob();
    return job != nullptr ? SetupJobColorMatch(*job) : 0;
}

BOOL QVgVentoraControl::OnProfileCommand(int id) {
    CJob* job = GetCurrentJob();
    if (job == nullptr || id < MatchProfiles::kGenericCmykCommand || id > MatchProfiles::kLastProfileCommand)
        return 0;
    if (id == MatchProfiles::kGenericRgbCommand || id == MatchProfiles::kGenericCmykCommand) {
        CProfileInfo generic;  // no texts
        job->SetPrinterProfile(generic);
        job->SetPrinterProfileIndex(id - MatchProfiles::kFirstProfileCommand);
    } else {
        CProfileInfo chosen;
        CColorMatch module;
        if (module.GetProfileInfo(2, id - MatchProfiles::kFirstProfileCommand, chosen) &&
            is_match_scan_mode_for(chosen, job->GetScanMode())) {
            RefreshPrinterProfilePopup();
            job->SetPrinterProfile(chosen);
        }
    }
    RefreshGammaValue();
    RefreshPrinterProfilePopup();
    CanColorMatchPreview();
    ReprocessPreview(FALSE);
    if (m_child_windows.job_list != nullptr && m_job_list != nullptr)
        m_child_windows.job_list->SelectJob(m_job_list->IndexOf(job));
    ReprocessPreview(FALSE);
    const ScanJob* record = job->GetScanJob();
    if (record->ImageKind == QV_IMAGE_COLOR && record->DataSize > 0 && record->Data != nullptr &&
        !m_preview_image.IsEmpty()) {
        const int64_t whole = static_cast<int64_t>(m_preview_image.GetBytesPerLine()) * m_preview_image.GetLines();
        const int64_t bytes = std::min<int64_t>({whole, record->DataSize, INT_MAX});
        m_preview_image.WriteLine(0, record->Data, static_cast<int>(bytes));
    }
    return 1;
}

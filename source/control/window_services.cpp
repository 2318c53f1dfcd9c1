// Small services of the control window that other windows call: the display
// tables of a job, the separation library's image calls, the clean-up of
// surplus IEEE-1394 device entries in the registry, and the preview swap.
#include "source/control/ventora_control.h"

#include <string>
#include <vector>

#include "platform/win/registry.h"
#include "source/control/ipm_library.h"
#include "source/control/separation_library_calls.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/text/os_platform.h"

namespace {

constexpr int kPlatformWin98SecondEdition = 4;
constexpr char kSbp2Branch[] = "Enum\\SBP2";
// Device entries beyond this many are surplus, whatever their names.
constexpr size_t kKeptEntries = 5;
// The longest subkey name the branch holds, with its terminator.
constexpr DWORD kSubkeyNameSize = 129;

// The job's own tables: colour three curves, grey and line art one curve
// shown on all three channels.
void build_job_luts(const CJob& job, CLkTable& red, CLkTable& green, CLkTable& blue, BOOL invert) {
    if (job.IsColorModeConst()) {
        job.BuildRgbLuts(red, green, blue, invert);
        return;
    }
    if (job.IsGrayMode())
        job.BuildGrayLut(red, invert);
    else
        job.BuildThresholdLut(red, invert);
    // Whole copies, the invert flag included: line-art display reads it.
    for (CLkTable* copy : {&green, &blue}) {
        copy->Assign(red);
        copy->set_inverted(red.is_inverted());
    }
}

// Every direct subkey's name, read before anything is deleted: deleting
// while enumerating by index would shift the later names down and skip one.
std::vector<std::string> subkey_names(HKEY key) {
    std::vector<std::string> names;
    char name[kSubkeyNameSize];
    for (DWORD index = 0;; ++index) {
        const LONG result = platform::RegEnumKeyA(key, index, name, sizeof name);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS)
            continue;
        names.emplace_back(name);
    }
    return names;
}

// The entries of one device key from the sixth on, except the chosen
// scanner's own.
void remove_surplus_entries(const std::string& device_key, const std::string& keep) {
    HKEY key = nullptr;
    if (platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, device_key.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    const std::vector<std::string> entries = subkey_names(key);
    for (size_t i = kKeptEntries; i < entries.size(); ++i) {
        if (entries[i] != keep)
            platform::RegDeleteKeyA(key, entries[i].c_str());
    }
    platform::RegCloseKey(key);
}

}  // namespace

void QVgVentoraControl::BuildDisplayLuts(CJob& job, CLkTable& red, CLkTable& green, CLkTable& blue, int,
                                         BOOL compose, BOOL ignore_invert) {
    // Matched colour shows the image as the profile sees it, never inverted.
    const BOOL invert = ignore_invert || IsVentoraMatchMode() ? FALSE : job.GetImageInvert();
    if (!(IsIpmMode() && compose)) {
        build_job_luts(job, red, green, blue, invert);
        return;
    }
    CJob& preset = LoadFrameJob(job);
    build_job_luts(preset, red, green, blue, preset.GetImageInvert());
    CLkTable job_red(256), job_green(256), job_blue(256);
    build_job_luts(job, job_red, job_green, job_blue, invert);
    red.Compose(job_red);
    green.Compose(job_green);
    blue.Compose(job_blue);
}

CJob& QVgVentoraControl::LoadFrameJob(const CJob& job) {
    if (m_frame_job == nullptr)
        m_frame_job = std::make_unique<CJob>();
    // The preset depends only on what is scanned and how; loading it again
    // for every table of the same kind of job would read its file each time.
    if (m_frame_job_loaded && m_frame_job_mode == job.GetScanMode() && m_frame_job_original == job.GetOriginal())
        return *m_frame_job;
    // The copy keeps its own record: the preset must never reach the
    // job's scan.
    ScanJob* own_record = m_frame_job->GetScanJob();
    m_frame_job->CopySettings(job);
    m_frame_job->SetScanJob(own_record);
    m_frame_job->SetDefaults(FALSE);
    m_modules->LoadIpmPreset(*m_frame_job, 0);
    m_frame_job_loaded = true;
    m_frame_job_mode = job.GetScanMode();
    m_frame_job_original = job.GetOriginal();
    return *m_frame_job;
}

int QVgVentoraControl::IpmProcessImage(uint8_t* data, const BufferFileHeader* header, int first, int second) {
    if (!separation_library_opens())
        return 0;
    const int processed = separation_library().ProcessImageData(data, header, first, second);
    separation_library().Command(ipm_library::kClose);
    return processed != 0 ? 1 : 0;
}

int QVgVentoraControl::IpmProcessImageToRect(uint8_t* data, const BufferFileHeader* header, float scale,
                                             RECT* rect) {
    if (!separation_library_opens())
        return 0;
    RECT scaled = *rect;
    const int done = separation_library().ScaleImage(data, header, static_cast<int32_t>(scale * 1000.0f), &scaled);
    if (done != 0)
        *rect = scaled;
    separation_library().Command(ipm_library::kClose);
    return done != 0 ? 1 : 0;
}

bool QVgVentoraControl::separation_library_opens() {
    // The library answers in the low 16 bits; anything but 0 there means
    // it did not open.
    return static_cast<int16_t>(separation_library().Command(ipm_library::kOpen) & 0xFFFF) == 0;
}

int QVgVentoraControl::CleanSbp2Registry() {
    // Only that family of systems left an entry behind for every bus reset.
    if (GetOsPlatform() != kPlatformWin98SecondEdition)
        return 0;
    std::string chosen;
    CScannerModel().GetUniqueIdHex(chosen);
    HKEY branch = nullptr;
    if (platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSbp2Branch, 0, KEY_READ, &branch) != ERROR_SUCCESS)
        return 1;
    const std::vector<std::string> devices = subkey_names(branch);
    platform::RegCloseKey(branch);
    for (const std::string& device : devices)
        remove_surplus_entries(std::string(kSbp2Branch) + "\\" + device, chosen);
    return 1;
}

std::unique_ptr<CImageBuffer> QVgVentoraControl::SwapPreviewImage(std::unique_ptr<CImageBuffer> image) {
    if (image == nullptr)
        image = std::make_unique<CImageBuffer>();
    // The windows hold the preview by address, so its contents move instead.
    m_preview_image.swap_contents(*image);
    return image;
}

#include "source/jobs/job_persistence.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/win/profile.h"
#include "source/jobs/job_context.h"
#include "source/jobs/job_list.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/files/ini_values.h"
#include "source/twain/text/text_ids.h"

namespace {

constexpr char kJobListSection[] = "JobListInfo";
constexpr char kJobCountKey[] = "JobCount";
constexpr DWORD kVersionBuffer = 64;
constexpr DWORD kNumberBuffer = 32;

std::string read_text(const std::string& file, const std::string& section, const char* key,
                      DWORD size) {
    return IniReadText(file.c_str(), section.c_str(), key, size);
}

// A whole decimal integer in int range; anything else (a word, "12x", a
// number too large) counts as missing, so the setting keeps its value.
bool read_strict_int(int* out, const std::string& file, const std::string& section,
                     const char* key) {
    const std::string text = read_text(file, section, key, kNumberBuffer);
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || value < INT_MIN ||
        value > INT_MAX)
        return false;
    *out = static_cast<int>(value);
    return true;
}

// Reads an int and takes it only when accept says it is a meaningful value;
// otherwise the member keeps the default it holds and a debug line says so.
template <typename Accept>
void read_checked(int* member, const std::string& file, const std::string& section,
                  const char* key, Accept accept) {
    int value = 0;
    if (!read_strict_int(&value, file, section, key))
        return;
    if (accept(value)) {
        *member = value;
        return;
    }
    IniReportRefused(file.c_str(), section.c_str(), key,
                     std::to_string(value) + " is not a value it can have; " + std::to_string(*member) + " is kept");
}

bool in_range(int v, int low, int high) { return v >= low && v <= high; }

void read_ranged(int* member, const std::string& file, const std::string& section, const char* key,
                 int low, int high) {
    read_checked(member, file, section, key, [low, high](int v) { return in_range(v, low, high); });
}

// Lamp densities, the focus and the contrast are kept for the device as
// they were saved; this is wide enough for any of them and keeps arithmetic on them
// far from overflow.
constexpr int kDeviceValueLimit = 100000;

bool is_resolution_id(int id) {
    return ResolutionFromId(id) != 0 ||
           in_range(id, job_ids::kResolutionCustom1, job_ids::kResolutionCustom3);
}
bool is_descreen_id(int id) { return in_range(id, 32836, 32839) || in_range(id, 32841, 32843); }
bool is_filter_id(int id) { return in_range(id, 32844, 32849) || in_range(id, 6490, 6493); }

int clamp_level(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// A curve whose points all lie on the 0..255 grid.
bool curve_on_grid(const CDlgCurve& curve) {
    for (int i = 0; i < curve.GetCount(); ++i) {
        const POINT p = curve.GetPoint(i);
        if (!in_range(p.x, 0, 255) || !in_range(p.y, 0, 255))
            return false;
    }
    return true;
}

bool section_exists(const std::string& file, const std::string& section) {
    return IniHasKeys(file.c_str(), section.c_str());
}

}  // namespace

std::string JobSectionName() { return "JobSection"; }

std::string JobSectionName(int index) {
    char name[48];
    std::snprintf(name, sizeof name, "%s%d", JobSectionName().c_str(), index);
    return name;
}

void WriteJobCount(const std::string& file, int count) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", count);
    platform::WritePrivateProfileStringA(kJobListSection, kJobCountKey, text, file.c_str());
}

int ReadJobCount(const std::string& file) {
    int count = 0;
    if (!read_strict_int(&count, file, kJobListSection, kJobCountKey))
        return 0;
    return count < 0 ? 0 : count;
}

RECT FitRectInArea(const RECT& area, const RECT& rect) {
    // 64-bit offsets: a rectangle from a damaged file may sit anywhere.
    long long left = rect.left;
    long long top = rect.top;
    long long right = rect.right;
    long long bottom = rect.bottom;
    if (rect.left >= area.left && rect.top >= area.top && rect.right <= area.right &&
        rect.bottom <= area.bottom)
        return rect;
    if (rect.right > area.right) {
        const long long shift = static_cast<long long>(rect.right) - area.right;
        left -= shift;
        right -= shift;
    }
    if (rect.left < area.left) {
        const long long shift = static_cast<long long>(area.left) - rect.left;
        left += shift;
        right += shift;
    }
    if (rect.top < area.top) {
        const long long shift = static_cast<long long>(area.top) - rect.top;
        top += shift;
        bottom += shift;
    }
    if (rect.bottom > area.bottom) {
        const long long shift = static_cast<long long>(rect.bottom) - area.bottom;
        top -= shift;
        bottom -= shift;
    }
    if (static_cast<long long>(rect.right) - rect.left >
        static_cast<long long>(area.right) - area.left) {
        left = area.left;
        right = area.right;
    }
    if (static_cast<long long>(rect.bottom) - rect.top >
        static_cast<long long>(area.bottom) - area.top) {
        top = area.top;
        bottom = area.bottom;
    }
    auto held = [](long long v) {
        return static_cast<LONG>(v < INT_MIN ? INT_MIN : (v > INT_MAX ? INT_MAX : v));
    };
    return RECT{held(left), held(top), held(right), held(bottom)};
}

void CJob::Save(const std::string& file_name, const std::string& section_name) const {
    const char* file = file_name.c_str();
    const char* section = section_name.c_str();
    IniWriteFloat(1.0f, file, section, "JobVersion");
    IniWriteInt(m_auto_adjust, file, section, "AutoAdjust");
    IniWriteInt(m_image_invert, file, section, "ImageInvert");
    IniWriteInt(m_more_bits_scan, file, section, "MoreBitsScan");
    IniWriteInt(m_scan_to_file, file, section, "ScanToFile");
    IniWriteInt(m_auto_lamp_density, file, section, "AutoLampDensity");
    IniWriteInt(m_doc_focus, file, section, "DocFocus");
    IniWriteInt(m_contrast, file, section, "Contrast");
    IniWriteInt(m_brightness, file, section, "Brightness");
    IniWriteInt(m_original, file, section, "Original");
    IniWriteInt(m_scan_mode, file, section, "ScanMode");
    IniWriteInt(m_resolution_id, file, section, "ResolutionID");
    IniWriteInt(m_descreen_id, file, section, "DescreenID");
    IniWriteInt(m_filter_id, file, section, "FilterID");
    IniWriteInt(m_usm_weight, file, section, "UsmWeight");
    IniWriteInt(m_flip_rotate_id, file, section, "FlipRotateID");
    IniWriteInt(m_file_format_id, file, section, "FileFormatID");
    IniWriteInt(m_jpeg_option_id, file, section, "JPEGOoptionID");
    IniWriteInt(m_active_channel, file, section, "ActiveChannel");
    IniWriteInt(m_cal_lamp_density, file, section, "CalLampDensity");
    IniWriteInt(m_scan_lamp_density, file, section, "ScanLampDensity");
    IniWriteInt(m_lens_control, file, section, "LensControl");
    IniWriteFloat(m_rotation, file, section, "Rotation");
    IniWriteRect(m_scan_rect, file, section, "ScanRect");
    IniWriteChannels(m_highlight, file, section, "Highlight");
    IniWriteChannels(m_shadow, file, section, "Shadow");
    IniWriteChannels(m_gamma, file, section, "Gamma");
    IniWriteChannels(m_out_highlight, file, section, "OutHighlight");
    IniWriteChannels(m_out_shadow, file, section, "OutShadow");
    IniWriteCustom(m_custom_res_dpi, file, section, "CustomResDPI");
    IniWriteCustom(m_custom_descreen_lpi, file, section, "CustomDescreenLpi");
    IniWriteString(m_job_name, file, section, "JobName");
    IniWriteString(m_job_path, file, section, "JobPath");
    IniWriteDeviceInfo(m_rgb_printer_profile, file, section, "RGBPrinterProfile");
    IniWriteDeviceInfo(m_cmyk_printer_profile, file, section, "CMYKPrinterProfile");
    IniWriteHsl(m_adjust, file, section, "Adjust");
    IniWriteHsl(m_neutralize, file, section, "Neutralize");
    IniWriteColorBalance(m_balance, file, section, "Balance");
    IniWriteCurve(m_master_curve, file, section, "MasterCurve");
    IniWriteCurve(m_red_curve, file, section, "RedCurve");
    IniWriteCurve(m_green_curve, file, section, "GreenCurve");
    IniWriteCurve(m_blue_curve, file, section, "BlueCurve");
    IniWriteOutputSize(m_scale, file, section, "Scale");
}

int CJob::IsSectionOutdated(const std::string& file, const std::string& section) {
    const std::string version = read_text(file, section, "JobVersion", kVersionBuffer);
    if (version.empty())
        return 1;
    // A version that is not a number (NaN included) is as unusable as an old one.
    return std::atof(version.c_str()) >= 1.0 ? 0 : 1;
}

int CJob::Load(const std::string& file_name, const std::string& section_name, BOOL keep_placement,
               BOOL show_messages) {
    const std::string& f = file_name;
    const std::string& s = section_name;
    const std::string version = read_text(f, s, "JobVersion", kVersionBuffer);
    if (version.empty())
        return show_messages ? text::kTextSettingInvalid : 0;
    if (!(std::atof(version.c_str()) >= 1.0))
        return show_messages ? text::kTextSettingOutOfDate : 0;
    const bool dururazi = jobs::current_environment().dururazi_host;

    read_ranged(&m_auto_adjust, f, s, "AutoAdjust", 0, 1);
    read_ranged(&m_image_invert, f, s, "ImageInvert", 0, 1);
    read_ranged(&m_more_bits_scan, f, s, "MoreBitsScan", 0, 1);
        m_scan_to_file = dururazi ? 1 : 0;
    read_ranged(&m_auto_lamp_density, f, s, "AutoLampDensity", -kDeviceValueLimit, kDeviceValueLimit);
    read_ranged(&m_doc_focus, f, s, "DocFocus", -kDeviceValueLimit, kDeviceValueLimit);
    read_ranged(&m_contrast, f, s, "Contrast", -kDeviceValueLimit, kDeviceValueLimit);
    read_ranged(&m_brightness, f, s, "Brightness", -100, 100);
    if (!keep_placement)
        read_checked(&m_original, f, s, "Original", IsOriginalId);
    if (dururazi && in_range(m_original, 32814, 32817))
        m_original = job_ids::kNegativeDefault;

    read_checked(&m_scan_mode, f, s, "ScanMode", IsScanModeId);
    read_checked(&m_resolution_id, f, s, "ResolutionID", is_resolution_id);
    read_checked(&m_descreen_id, f, s, "DescreenID", is_descreen_id);
    read_checked(&m_filter_id, f, s, "FilterID", is_filter_id);
    read_ranged(&m_usm_weight, f, s, "UsmWeight", 0, 500);
    read_checked(&m_flip_rotate_id, f, s, "FlipRotateID", [](int v) { return in_range(v, 6871, 6878); });
    read_checked(&m_file_format_id, f, s, "FileFormatID", [](int v) { return in_range(v, 0, 5); });
    read_checked(&m_jpeg_option_id, f, s, "JPEGOoptionID", [](int v) { return in_range(v, 0, 5); });
    read_checked(&m_active_channel, f, s, "ActiveChannel", [](int v) { return in_range(v, 0, 3); });
    read_ranged(&m_cal_lamp_density, f, s, "CalLampDensity", -kDeviceValueLimit, kDeviceValueLimit);
    read_ranged(&m_scan_lamp_density, f, s, "ScanLampDensity", -kDeviceValueLimit, kDeviceValueLimit);
    read_checked(&m_lens_control, f, s, "LensControl",
                 [](int v) { return in_range(v, job_ids::kLensAuto, job_ids::kLensMain); });
    float rotation = 0.0f;
    // A turn beyond a full circle, or not a number, is no angle any frame had.
    if (IniReadFloat(&rotation, f.c_str(), s.c_str(), "Rotation") && std::isfinite(rotation) &&
        std::fabs(rotation) <= 360.0f)
        m_rotation = rotation;

    if (!keep_placement) {
        RECT frame{0, 0, 0, 0};
        if (IniReadRect(&frame, f.c_str(), s.c_str(), "ScanRect") && frame.right > frame.left &&
            frame.bottom > frame.top)
            m_scan_rect = FitRectInArea(GetScanArea(), frame);
    }

    QChannel highlight = m_highlight;
    QChannel shadow = m_shadow;
    QChannel gamma = m_gamma;
    QChannel out_highlight = m_out_highlight;
    QChannel out_shadow = m_out_shadow;
    IniReadChannels(&highlight, f.c_str(), s.c_str(), "Highlight");
    IniReadChannels(&shadow, f.c_str(), s.c_str(), "Shadow");
    IniReadChannels(&gamma, f.c_str(), s.c_str(), "Gamma");
    IniReadChannels(&out_highlight, f.c_str(), s.c_str(), "OutHighlight");
    IniReadChannels(&out_shadow, f.c_str(), s.c_str(), "OutShadow");
    for (int slot = 0; slot < QChannel::kSlots; ++slot) {
        // Levels live on the 0..255 grid with the highlight above the shadow;
        // a gamma of 0 or less has no curve, so the slot keeps its own.
        int high = clamp_level(*highlight.At(slot));
        int low = clamp_level(*shadow.At(slot));
        if (high < 1)
            high = 1;
        if (low >= high)
            low = high - 1;
        *m_highlight.At(slot) = high;
        *m_shadow.At(slot) = low;
        if (*gamma.At(slot) > 0)
            *m_gamma.At(slot) = *gamma.At(slot);
        *m_out_highlight.At(slot) = clamp_level(*out_highlight.At(slot));
        *m_out_shadow.At(slot) = clamp_level(*out_shadow.At(slot));
    }

    CCustomValues resolutions = m_custom_res_dpi;
    if (IniReadCustom(&resolutions, f.c_str(), s.c_str(), "CustomResDPI"))
        for (int i = 0; i < 3; ++i)
            if (*resolutions.At(i) > 0)
                *m_custom_res_dpi.At(i) = *resolutions.At(i);
    IniReadCustom(&m_custom_descreen_lpi, f.c_str(), s.c_str(), "CustomDescreenLpi");
    if (!keep_placement) {
        IniReadString(&m_job_name, f.c_str(), s.c_str(), "JobName");
        IniReadString(&m_job_path, f.c_str(), s.c_str(), "JobPath");
    }
    IniReadDeviceInfo(&m_rgb_printer_profile, f.c_str(), s.c_str(), "RGBPrinterProfile");
    IniReadDeviceInfo(&m_cmyk_printer_profile, f.c_str(), s.c_str(), "CMYKPrinterProfile");
    IniReadHsl(&m_adjust, f.c_str(), s.c_str(), "Adjust");
    IniReadHsl(&m_neutralize, f.c_str(), s.c_str(), "Neutralize");
    CColorBalance balance;
    if (IniReadColorBalance(&balance, f.c_str(), s.c_str(), "Balance")) {
        for (int range = 0; range < 3; ++range) {
            auto held = [](int v) { return v < -100 ? -100 : (v > 100 ? 100 : v); };
            balance.SetCyan(range, held(balance.GetCyan(range)));
            balance.SetMagenta(range, held(balance.GetMagenta(range)));
            balance.SetYellow(range, held(balance.GetYellow(range)));
        }
        m_balance.Assign(balance);
    }

    bool curve_refused = false;
    struct CurveKey {
        CDlgCurve* curve;
        const char* prefix;
    };
    const CurveKey curves[] = {{&m_master_curve, "MasterCurve"},
                               {&m_red_curve, "RedCurve"},
                               {&m_green_curve, "GreenCurve"},
                               {&m_blue_curve, "BlueCurve"}};
    for (const CurveKey& entry : curves) {
        // More points than the scan record holds, or points off the grid: the
        // channel falls back to the straight line.
        int points = 0;
        const std::string count_key = std::string(entry.prefix) + "Num";
        if (read_strict_int(&points, f, s, count_key.c_str()) && points > QV_CURVE_MAX_POINTS) {
            entry.curve->Reset();
            curve_refused = true;
            continue;
        }
        CDlgCurve curve;
        if (!IniReadCurve(&curve, f.c_str(), s.c_str(), entry.prefix))
            continue;
        if (curve.GetCount() > QV_CURVE_MAX_POINTS || !curve_on_grid(curve)) {
            entry.curve->Reset();
            curve_refused = true;
            continue;
        }
        entry.curve->Assign(curve);
    }

    CScaleInfo scale;
    if (IniReadOutputSize(&scale, f.c_str(), s.c_str(), "Scale") && in_range(scale.GetUnit(), 0, 6) &&
        std::isfinite(scale.GetWidth()) && std::isfinite(scale.GetHeight()) &&
        scale.GetWidth() > 0.0f && scale.GetHeight() > 0.0f)
        m_scale = scale;

    return curve_refused && show_messages ? text::kTextSettingInvalid : 0;
}

void SaveJobListFile(const std::string& file, const CJobList& list, BOOL all) {
    if (!all) {
        WriteJobCount(file, 1);
        if (list.GetCurrent() != nullptr)
            list.GetCurrent()->Save(file, JobSectionName(0));
        return;
    }
    WriteJobCount(file, list.GetCount());
    for (int i = 0; i < list.GetCount(); ++i)
        list.GetJob(i)->Save(file, JobSectionName(i));
}

std::vector<std::unique_ptr<CJob>> ReadJobListFile(const std::string& file, std::vector<int>* warnings) {
    // The file is parsed once for all its jobs, not once per key.
    const IniSnapshot snapshot(file);
    std::vector<std::unique_ptr<CJob>> jobs;
    const int count = ReadJobCount(file);
    for (int i = 0; i < count; ++i) {
        const std::string section = JobSectionName(i);
        if (!section_exists(file, section))
            break;
        auto job = std::make_unique<CJob>();
        const int warning = job->Load(file, section, FALSE, warnings != nullptr);
        if (warning != 0)
            warnings->push_back(warning);
        jobs.push_back(std::move(job));
    }
    return jobs;
}

int AddLoadedJobs(CJobList& list, std::vector<std::unique_ptr<CJob>> jobs, BOOL replace,
                  JobRules& rules) {
    int added = 0;
    int file_original = job_ids::kFlatbed;
    for (auto& job : jobs) {
        if (job == nullptr)
            continue;
        if (added == 0) {
            if (replace) {
                list.DeleteAll();
                if (job->IsTransparency() && !CScannerModel().IsTransparencyReady())
                    job->SetOriginal(job_ids::kFlatbed);
                rules.CheckOriginal(*job);
                file_original = job->GetOriginal();
            } else {
                file_original =
                    list.GetCurrent() != nullptr ? list.GetCurrent()->GetOriginal() : job->GetOriginal();
            }
        }
        if (job->GetOriginal() != file_original) {
            job->SetOriginal(file_original);
            rules.CheckOriginal(*job);
            rules.CheckFrame(*job);
            rules.CheckResolution(*job);
        }
        rules.CheckScanMode(*job);
        job->BuildScanJob(0);
        list.Add(std::move(job));
        ++added;
    }
    return added;
}

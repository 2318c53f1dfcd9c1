/*
 * Holds the settings of one scan and works out from them what a scan or a window needs to know.
 * Free functions sort mode, original and orientation ids into groups. CJob starts from defaults
 * and tone presets, takes changes through its setters, and derives resolution, codes, file size
 * and lens choice on demand from the stored ids and rectangle. Frame coordinates are in 1/1200
 * inch, so sizes and preview positions are divided by 1200. A job also points to a ScanJob record,
 * which the constructors create and GetFilterCode may write to. The original is set before the
 * tone settings, since the preset is picked by it.
 */
#include "source/jobs/job.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "source/jobs/job_context.h"
#include "source/jobs/job_math.h"
#include "source/jobs/scan_frame.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/common/unit_value.h"

namespace {

struct ResolutionEntry {
    int id;
    int dpi;
};

// Searched from the top by ResolutionFromId, so the order of the rows does not matter as long as
// an id appears once. The ids have gaps: 6304 to 6309 have no row and give 0.
const ResolutionEntry kResolutions[] = {
    {6291, 1400}, {6292, 1200}, {6293, 1000}, {6294, 800},   {6295, 700},   {6296, 600},
    {6297, 500},  {6298, 400},  {6299, 300},  {6300, 200},   {6301, 150},   {6302, 100},
    {6303, 75},   {6310, 1600}, {6311, 1800}, {6312, 2000},  {6313, 2100},  {6314, 2400},
    {6315, 2800}, {6316, 3000}, {6317, 3200}, {6318, 3500},  {6319, 3600},  {6320, 4000},
    {6321, 4200}, {6322, 4800}, {6323, 5000}, {6324, 5600},  {6325, 6000},  {6326, 6400},
    {6327, 7000}, {6328, 7200}, {6329, 8000}, {6330, 8400},  {6331, 9000},  {6332, 9600},
    {6333, 9800}, {6334, 10000}, {6335, 2440}, {6336, 3660}, {6337, 4880}, {6338, 6100},
    {6339, 7320}, {6340, 8540}, {6341, 9760}, {6342, 3048},  {6343, 6096},  {6344, 9144},
    {6345, 12192}, {6346, 15240},
};

constexpr char kDefaultJobName[] = "Tessaro0.tif";

// Accepts both slash styles, so a path stored with backslashes does not get a second separator. An
// empty path gives false, and callers then add '/', which turns it into the root folder.
bool ends_in_separator(const std::string& path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

// The user's documents folder with a trailing separator: the desktop's
// documents directory, else Documents in the home folder, else the
// current folder.
std::string documents_folder() {
    // The folder is only put together as text here; nothing checks that it exists or creates it.
    std::string folder;
    const char* xdg = std::getenv("XDG_DOCUMENTS_DIR");
    const char* home = std::getenv("HOME");
    // A variable that is set but empty counts as not set; otherwise the result would be just "/".
    if (xdg != nullptr && *xdg != '\0') {
        folder = xdg;
    } else if (home != nullptr && *home != '\0') {
        folder = std::string(home);
        if (!ends_in_separator(folder))
            folder += '/';
        folder += "Documents";
    } else {
        // The buffer starts as zeros and is used only if getcwd succeeds. If it fails, for example
        // because the path is longer than the buffer, folder stays empty and the function returns
        // "/".
        std::vector<char> buffer(4096, '\0');
        if (::getcwd(buffer.data(), buffer.size()) != nullptr)
            folder = buffer.data();
    }
    if (!ends_in_separator(folder))
        folder += '/';
    return folder;
}

// Levels of the match-mode preset and the tone presets, master / red /
// green / blue.
struct TonePreset {
    // The four positions are read by index in apply_four, so a preset must list master, red,
    // green, blue in this order.
    int highlight[4];
    int shadow[4];
    int gamma[4];
};

void apply_four(QChannel& channel, const int values[4]) {
    *channel.At(QChannel::kMaster) = values[0];
    *channel.At(QChannel::kRed) = values[1];
    *channel.At(QChannel::kGreen) = values[2];
    *channel.At(QChannel::kBlue) = values[3];
}

}  // namespace

// Returns 0 for an id without a row; GetResolutionDpi relies on this to fall back to 100.
int ResolutionFromId(int id) {
    for (const ResolutionEntry& entry : kResolutions)
        if (entry.id == id)
            return entry.dpi;
    return 0;
}

// The CMYK ids count as colour too, the grey-to-CMYK one included. Code that treats CMYK
// differently must therefore test for it before it tests for colour, as GetImageBytes does.
BOOL IsColorModeId(int mode) {
    switch (mode) {
    case job_ids::kModeRgb:
    case job_ids::kModeCmyk:
    case job_ids::kModeSrgb:
    case job_ids::kModeLab:
    case job_ids::kModeColorToCmykBw:
    case job_ids::kModeGreyToCmykBw:
    case job_ids::kMode256Colors:
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL IsRgbModeId(int mode) { return mode == job_ids::kModeRgb || mode == job_ids::kModeSrgb; }

BOOL IsCmykModeId(int mode) {
    return mode == job_ids::kModeCmyk || mode == job_ids::kModeColorToCmykBw ||
           mode == job_ids::kModeGreyToCmykBw;
}

// The channel variants are matched as a range, so the ids from kModeGreyRed to kModeGreyBlue must
// stay consecutive, with no other mode between them. IsLineArtModeId makes the same demand of its
// own three.
BOOL IsGrayModeId(int mode) {
    return mode == job_ids::kModeGrey || mode == job_ids::kModeColorToGrey ||
           (mode >= job_ids::kModeGreyRed && mode <= job_ids::kModeGreyBlue);
}

BOOL IsLineArtModeId(int mode) {
    return mode == job_ids::kModeLineArt ||
           (mode >= job_ids::kModeLineArtRed && mode <= job_ids::kModeLineArtBlue);
}

// A mode is known only through one of the three groups, so a new mode id has to be added to a
// group before it passes here.
BOOL IsScanModeId(int mode) {
    return IsColorModeId(mode) || IsGrayModeId(mode) || IsLineArtModeId(mode);
}

// kNegativeGroup is tested by itself, next to the range. The range tests on originals depend on
// the numeric order of the ids, so a new id must be placed with all of them in mind.
BOOL IsOriginalId(int original) {
    return (original >= job_ids::kFlatbed && original <= job_ids::kNegativeHolderKonica) ||
           original == job_ids::kNegativeGroup;
}

BOOL IsNegativeOriginalId(int original) {
    return (original >= job_ids::kNegativeDefault && original <= job_ids::kNegativeKonica) ||
           IsNegativeHolderId(original) || original == job_ids::kNegativeGroup;
}

BOOL IsNegativeHolderId(int original) {
    return original >= job_ids::kNegativeHolderDefault && original <= job_ids::kNegativeHolderKonica;
}

BOOL IsHolderOriginalId(int original) {
    return original >= job_ids::kFrameHolder && original <= job_ids::kNegativeHolderKonica;
}

// The document feeder's id falls within the numeric range of the transparency originals, so it has
// to be taken out by name.
BOOL IsTransparencyOriginalId(int original) {
    return (original >= job_ids::kTransparencyPositive && original <= job_ids::kNegativeHolderKonica &&
            original != job_ids::kDocumentFeeder) ||
           original == job_ids::kNegativeGroup;
}

BOOL IsRotated90Id(int flip_rotate) {
    return flip_rotate == 6872 || flip_rotate == 6874 || flip_rotate == 6877 || flip_rotate == 6878;
}

// In 1/1200 inch, so 120 is a tenth of an inch on each side.
SIZE GetMinFrameSize() { return SIZE{120, 120}; }

CJob::CJob() {
    SetDefaults(TRUE);
    allocate_record();
}

// The order matters: CopySettings makes m_scan_job point to the other job's record, and
// allocate_record then replaces it with one this job owns. The new record is filled from the
// template, not from the other job's record.
CJob::CJob(const CJob& other) {
    CopySettings(other);
    allocate_record();
}

CJob::~CJob() = default;

// Frees the record held before, if any, so pointers to it become invalid. Without a template the
// new record keeps its value-initialised contents.
void CJob::allocate_record() {
    m_own_record.reset(new ScanJob());
    const ScanJob* current = jobs::template_record();
    if (current != nullptr)
        *m_own_record = *current;
    m_scan_job = m_own_record.get();
}

CJob& CJob::CopySettings(const CJob& other) {
    if (&other == this)
        return *this;
    // Only the pointer is taken, so after a plain CopySettings both jobs use the same record, and
    // it must outlive its use through this job. m_own_record is left as it was.
    m_scan_job = other.m_scan_job;
    m_auto_adjust = other.m_auto_adjust;
    m_image_invert = other.m_image_invert;
    m_more_bits_scan = other.m_more_bits_scan;
    m_scan_to_file = other.m_scan_to_file;
    m_auto_lamp_density = other.m_auto_lamp_density;
    m_doc_focus = other.m_doc_focus;
    m_pixel_flavor = other.m_pixel_flavor;
    m_contrast = other.m_contrast;
    m_brightness = other.m_brightness;
    m_original = other.m_original;
    m_scan_mode = other.m_scan_mode;
    m_resolution_id = other.m_resolution_id;
    m_descreen_id = other.m_descreen_id;
    m_filter_id = other.m_filter_id;
    m_usm_weight = other.m_usm_weight;
    m_flip_rotate_id = other.m_flip_rotate_id;
    m_file_format_id = other.m_file_format_id;
    m_jpeg_option_id = other.m_jpeg_option_id;
    m_active_channel = other.m_active_channel;
    m_cal_lamp_density = other.m_cal_lamp_density;
    m_scan_lamp_density = other.m_scan_lamp_density;
    m_lens_control = other.m_lens_control;
    m_status = other.m_status;
    m_rotation = other.m_rotation;
    m_scan_rect = other.m_scan_rect;
    m_highlight = other.m_highlight;
    m_shadow = other.m_shadow;
    m_gamma = other.m_gamma;
    m_out_highlight = other.m_out_highlight;
    m_out_shadow = other.m_out_shadow;
    m_custom_res_dpi = other.m_custom_res_dpi;
    m_custom_descreen_lpi = other.m_custom_descreen_lpi;
    m_job_name = other.m_job_name;
    m_job_path = other.m_job_path;
    m_rgb_printer_profile.Assign(other.m_rgb_printer_profile);
    m_cmyk_printer_profile.Assign(other.m_cmyk_printer_profile);
    m_adjust = other.m_adjust;
    m_neutralize = other.m_neutralize;
    m_balance = other.m_balance;
    m_master_curve.Assign(other.m_master_curve);
    m_red_curve.Assign(other.m_red_curve);
    m_green_curve.Assign(other.m_green_curve);
    m_blue_curve.Assign(other.m_blue_curve);
    m_scale = other.m_scale;
    return *this;
}

// Compares less than CopySettings copies: the status, the pixel flavour and the record pointer are
// left out, so two jobs that differ only in these count as equal. A new setting has to be added
// both here and in CopySettings.
bool CJob::same_settings(const CJob& o) const {
    const RECT& a = m_scan_rect;
    const RECT& b = o.m_scan_rect;
    return m_auto_adjust == o.m_auto_adjust && m_image_invert == o.m_image_invert &&
           m_more_bits_scan == o.m_more_bits_scan && m_scan_to_file == o.m_scan_to_file &&
           m_auto_lamp_density == o.m_auto_lamp_density && m_doc_focus == o.m_doc_focus &&
           m_contrast == o.m_contrast && m_brightness == o.m_brightness &&
           m_original == o.m_original && m_scan_mode == o.m_scan_mode &&
           m_resolution_id == o.m_resolution_id && m_descreen_id == o.m_descreen_id &&
           m_filter_id == o.m_filter_id && m_usm_weight == o.m_usm_weight &&
           m_flip_rotate_id == o.m_flip_rotate_id && m_file_format_id == o.m_file_format_id &&
           m_jpeg_option_id == o.m_jpeg_option_id && m_active_channel == o.m_active_channel &&
           m_cal_lamp_density == o.m_cal_lamp_density &&
           m_scan_lamp_density == o.m_scan_lamp_density && m_lens_control == o.m_lens_control &&
           m_rotation == o.m_rotation && a.left == b.left && a.top == b.top &&
           a.right == b.right && a.bottom == b.bottom && m_highlight == o.m_highlight &&
           m_shadow == o.m_shadow && m_gamma == o.m_gamma &&
           m_out_highlight == o.m_out_highlight && m_out_shadow == o.m_out_shadow &&
           m_custom_res_dpi == o.m_custom_res_dpi &&
           m_custom_descreen_lpi == o.m_custom_descreen_lpi && m_job_name == o.m_job_name &&
           m_job_path == o.m_job_path &&
           m_rgb_printer_profile.IsSameProfile(o.m_rgb_printer_profile) &&
           m_cmyk_printer_profile.IsSameProfile(o.m_cmyk_printer_profile) &&
           m_adjust == o.m_adjust && m_neutralize == o.m_neutralize && m_balance == o.m_balance &&
           m_master_curve.IsEqual(o.m_master_curve) && m_red_curve.IsEqual(o.m_red_curve) &&
           m_green_curve.IsEqual(o.m_green_curve) && m_blue_curve.IsEqual(o.m_blue_curve) &&
           m_scale == o.m_scale;
}

// With full false, the original, mode, resolution, file format, name, folder and frame are kept,
// and only the adjustments go back to their defaults. The full part comes first because the tone
// preset at the end is chosen by m_original.
void CJob::SetDefaults(BOOL full) {
    if (full) {
        m_more_bits_scan = 0;
        m_original = job_ids::kFlatbed;
        m_scan_mode = job_ids::kModeSrgb;
        m_resolution_id = job_ids::kResolution100;
        m_file_format_id = 1;
        m_job_name = kDefaultJobName;
        m_job_path = documents_folder();
        m_jpeg_option_id = 0;
        // One inch from the left and top edges and two inches on each side: 3600 - 1200 = 2400
        // units, and 2400 / 1200 = 2.
        m_scan_rect = RECT{1200, 1200, 3600, 3600};
        m_custom_res_dpi.Set(50, 100, 200);
        m_custom_descreen_lpi.Set(85, 130, 175);
    }
    m_scale.SetDefaults();
    m_auto_adjust = IsNegative() ? 0 : 1;
    m_image_invert = 0;
    // Set only for this host; otherwise the value is left as it was, even in a full reset.
    if (jobs::current_environment().dururazi_host)
        m_scan_to_file = 1;
    m_auto_lamp_density = 1;
    m_doc_focus = 1;
    m_pixel_flavor = 1;
    m_descreen_id = job_ids::kDescreenNone;
    m_filter_id = job_ids::kFilterSharpenMore;
    m_usm_weight = 50;
    m_flip_rotate_id = job_ids::kOrientationNormal;
    // GetCurve gives the master curve for 3, as 0 to 2 are red, green and blue.
    m_active_channel = 3;
    m_cal_lamp_density = 0;
    m_scan_lamp_density = 0;
    m_lens_control = job_ids::kLensAuto;
    m_status = job_ids::kStatusWaiting;
    m_rotation = 0.0f;
    ResetToneSettings();
}

// Neutral values go in first, then the preset overwrites highlight, shadow and gamma. Where no
// preset applies, the neutral 255, 0 and 100 remain. The output levels are not part of a preset
// and stay at 0 to 255.
void CJob::ResetToneSettings() {
    m_highlight.Fill(255);
    m_shadow.Fill(0);
    m_gamma.Fill(100);
    m_out_highlight.Fill(255);
    m_out_shadow.Fill(0);
    m_adjust.Reset();
    m_neutralize.Reset();
    m_balance.Reset();
    m_master_curve.Reset();
    m_red_curve.Reset();
    m_green_curve.Reset();
    m_blue_curve.Reset();
    m_brightness = 0;
    apply_tone_preset();
}

void CJob::apply_tone_preset() {
    static const TonePreset kPositive{{255, 73, 52, 63}, {0, 2, 2, 2}, {100, 160, 160, 160}};
    static const TonePreset kNegativeDefault{{240, 240, 255, 255}, {0, 0, 0, 0}, {100, 100, 100, 100}};
    static const TonePreset kNegativeAgfa{{230, 245, 255, 255}, {0, 0, 0, 0}, {100, 100, 100, 100}};
    static const TonePreset kNegativeFuji{{240, 245, 255, 255}, {0, 0, 0, 0}, {100, 100, 100, 100}};
    static const TonePreset kNegativeKonica{{230, 240, 255, 255}, {0, 0, 0, 0}, {100, 100, 100, 100}};
    static const TonePreset kReflective{{225, 225, 225, 225}, {0, 0, 0, 0}, {140, 150, 150, 130}};
    const TonePreset* preset = nullptr;
    switch (m_original) {
    case 32811: preset = &kPositive; break;
    case 32813:
    case 32816: preset = &kNegativeDefault; break;
    case 32814: preset = &kNegativeAgfa; break;
    case 32815: preset = &kNegativeFuji; break;
    case 32817: preset = &kNegativeKonica; break;
    default:
        // A negative without a case of its own gets no preset, so the levels already in place
        // stay. Other originals not listed are given the reflective preset.
        preset = IsNegative() ? nullptr : &kReflective;
        break;
    }
    if (preset == nullptr)
        return;
    apply_four(m_highlight, preset->highlight);
    apply_four(m_shadow, preset->shadow);
    apply_four(m_gamma, preset->gamma);
}

// Uses its own, simpler presets instead of those of apply_tone_preset, and leaves curves, balance
// and brightness alone. A negative keeps its levels, yet the result is 1 there as well, so it does
// not tell whether something changed.
int CJob::ResetLevels() {
    if (IsNegative())
        return 1;
    static const TonePreset kPositive{{220, 220, 255, 255}, {0, 0, 0, 0}, {140, 140, 140, 140}};
    static const TonePreset kOther{{245, 245, 255, 255}, {0, 0, 0, 0}, {120, 120, 120, 120}};
    const TonePreset& preset = m_original == job_ids::kTransparencyPositive ? kPositive : kOther;
    apply_four(m_highlight, preset.highlight);
    apply_four(m_shadow, preset.shadow);
    apply_four(m_gamma, preset.gamma);
    const int out_high[4] = {255, 255, 255, 255};
    const int out_low[4] = {0, 0, 0, 0};
    apply_four(m_out_highlight, out_high);
    apply_four(m_out_shadow, out_low);
    return 1;
}

// Takes the levels from the scanner model instead of a preset. Which fields are written depends on
// the scan mode, and the output levels and curves are not touched.
int CJob::ApplyModelLevels() {
    CScannerModel model;
    int highlight = 255;
    int shadow = 0;
    int gamma = 100;
    model.GetDefaultLevels(&highlight, &shadow, &gamma,
                           IsTransparency() ? CScannerModel::kKindTransparency
                                            : CScannerModel::kKindFlatbed);
    const int brightness = model.GetDefaultBrightness(0);
    // Negatives ignore the model's levels and take the full range. This must come after
    // GetDefaultLevels, which would otherwise overwrite these values. The brightness still comes
    // from the model.
    if (IsNegative()) {
        highlight = 255;
        shadow = 0;
        gamma = 100;
    }
    // In colour the end points go to the three colour channels, while gamma is set once, on the
    // master. The master's highlight and shadow and the colour channels' gammas keep what they
    // had.
    if (IsColorModeConst()) {
        for (int channel : {QChannel::kRed, QChannel::kGreen, QChannel::kBlue}) {
            *m_highlight.At(channel) = highlight;
            *m_shadow.At(channel) = shadow;
        }
        *m_gamma.At(QChannel::kMaster) = gamma;
    } else if (IsGrayMode()) {
        *m_highlight.At(QChannel::kGrey) = highlight;
        *m_shadow.At(QChannel::kGrey) = shadow;
        *m_gamma.At(QChannel::kGrey) = gamma;
    } else if (IsLineArtMode()) {
        // Line art takes only the brightness; highlight, shadow and gamma stay unchanged.
        m_brightness = brightness;
    }
    return 1;
}

// Stored as given: the sides are neither put in order nor held to the scan area or to
// GetMinFrameSize.
void CJob::SetScanRect(int left, int top, int right, int bottom) {
    m_scan_rect = RECT{left, top, right, bottom};
}

// Outside the colour modes the stored channel is ignored but not lost, so it applies again once
// the mode is back to colour.
int CJob::GetActiveChannel() const { return IsColorModeConst() ? m_active_channel : QChannel::kGrey; }

std::string CJob::GetJobName(BOOL with_extension) const {
    if (with_extension)
        return m_job_name;
    // Cuts an extension of at most three characters. "Tessaro0.tif" has 12 characters and its dot
    // at 8, and 8 >= 12 - 4, so "Tessaro0" is left. "scan.jpeg" has its dot at 4, below 9 - 4, and
    // is returned whole. The size test keeps the unsigned subtraction from wrapping on names
    // shorter than four characters.
    const size_t dot = m_job_name.rfind('.');
    if (dot != std::string::npos && m_job_name.size() >= 4 && dot >= m_job_name.size() - 4)
        return m_job_name.substr(0, dot);
    return m_job_name;
}

std::string CJob::GetFullPath() const {
    std::string path = m_job_path;
    if (!ends_in_separator(path))
        path += '/';
    return path + m_job_name;
}

void CJob::SetHighlight(int value, int channel) {
    // Keeps the highlight at least one above the shadow: with shadow 10, a request for 5 stores
    // 11. When both ends move, the first call is still limited by the old other end, so with
    // shadow 50 a highlight of 40 becomes 51 unless the shadow is lowered first.
    const int low = GetShadow(channel) + 1;
    *m_highlight.At(channel) = value < low ? low : (value > 255 ? 255 : value);
}

void CJob::SetShadow(int value, int channel) {
    // The mirror of SetHighlight: with highlight 200, a request for 250 stores 199, and a negative
    // request becomes 0.
    const int high = GetHighlight(channel) - 1;
    *m_shadow.At(channel) = value > high ? high : (value < 0 ? 0 : value);
}

const CProfileInfo& CJob::GetPrinterProfile() const {
    // Only kModeCmyk itself selects the CMYK profile. The two black-and-white CMYK modes that
    // IsCmykModeId also accepts use the RGB one. SetPrinterProfile makes the same choice, so a
    // profile set in one mode is read back in that mode.
    return m_scan_mode == job_ids::kModeCmyk ? m_cmyk_printer_profile : m_rgb_printer_profile;
}

void CJob::SetPrinterProfile(const CProfileInfo& profile) {
    if (m_scan_mode == job_ids::kModeCmyk)
        m_cmyk_printer_profile.Assign(profile);
    else
        m_rgb_printer_profile.Assign(profile);
}

void CJob::ResetPrinterProfiles() {
    m_rgb_printer_profile.SetIndex(CProfileInfo::kUnset);
    m_cmyk_printer_profile.SetIndex(CProfileInfo::kNoProfile);
}

CDlgCurve& CJob::GetCurve(int channel) {
    switch (channel) {
    case 0: return m_red_curve;
    case 1: return m_green_curve;
    case 2: return m_blue_curve;
    default: return m_master_curve;
    }
}

const CDlgCurve& CJob::GetCurve(int channel) const {
    // Dropping const does no harm here, because the other overload only picks a member and changes
    // nothing.
    return const_cast<CJob*>(this)->GetCurve(channel);
}

BOOL CJob::CanScanMoreBits() const { return IsGrayMode() || IsRgbMode(); }

BOOL CJob::IsNotChannelMode() const {
    // One range covers the grey and line art channel modes together, so their ids must stay next
    // to each other, grey first.
    return !(m_scan_mode >= job_ids::kModeGreyRed && m_scan_mode <= job_ids::kModeLineArtBlue);
}

// The three custom ids must be consecutive, as their distance from the first is the slot in
// m_custom_res_dpi. Other ids go through the table, and an unknown one gives 100, so a fixed id
// never yields 0.
int CJob::GetResolutionDpi() const {
    if (m_resolution_id >= job_ids::kResolutionCustom1 && m_resolution_id <= job_ids::kResolutionCustom3)
        return *m_custom_res_dpi.At(m_resolution_id - job_ids::kResolutionCustom1);
    const int dpi = ResolutionFromId(m_resolution_id);
    return dpi != 0 ? dpi : 100;
}

void CJob::SetCustomResolution(int dpi) {
    *m_custom_res_dpi.At(0) = dpi;
    // Selecting the first custom id makes the new value current at once. The value held in that
    // slot before is lost; the other two slots remain.
    m_resolution_id = job_ids::kResolutionCustom1;
}

namespace {

int output_dpi(const CScaleInfo& scale, float size, LONG frame_side, int dpi) {
    if (!scale.IsActive())
        return dpi;
    // The wanted size is turned into a percentage of the frame's side, given in inches, and that
    // scales the resolution. A result of 200 percent at 300 dpi gives 600 dpi; fractions are cut
    // off, not rounded.
    const CUnitValue value(scale.GetUnit(), size, frame_side / 1200.0f, dpi);
    return jobs::truncate_to_int(static_cast<double>(value.ToPercent()) * dpi / 100.0);
}

}  // namespace

int CJob::GetOutputXDpi() const {
    // Width and height are scaled separately, so the two output resolutions can differ when the
    // scaling is not proportional.
    return output_dpi(m_scale, m_scale.GetWidth(), m_scan_rect.right - m_scan_rect.left,
                      GetResolutionDpi());
}

int CJob::GetOutputYDpi() const {
    return output_dpi(m_scale, m_scale.GetHeight(), m_scan_rect.bottom - m_scan_rect.top,
                      GetResolutionDpi());
}

int CJob::GetDescreenLpi() const {
    if (IsLineArtMode())
        return 0;
    switch (m_descreen_id) {
    case 32837: return 175;
    case 32838: return 133;
    case 32839: return 85;
    case 32841:
    case 32842:
    // The three custom descreen ids map to slots 0 to 2, so 32842 reads slot 1, which is 130 after
    // a full reset.
    case 32843: return *m_custom_descreen_lpi.At(m_descreen_id - 32841);
    default: return 0;
    }
}

// Not const, because three of the ids also write a sharpening strength to the record, so asking
// for the code has a side effect. The record must exist by then, and after CopySettings it may be
// one shared with another job.
int CJob::GetFilterCode() {
    if (IsLineArtMode())
        return 0;
    switch (m_filter_id) {
    case 32845: return 1;
    case 32846: return 2;
    case 32847: return 3;
    case 32848: return 4;
    case 32849:
    // Gives the same code as the three ids below but leaves SharpenStrength at whatever the record
    // already holds.
    case 6493: return 5;
    case 6490: m_scan_job->SharpenStrength = 150; return 5;
    case 6491: m_scan_job->SharpenStrength = 100; return 5;
    case 6492: m_scan_job->SharpenStrength = 50; return 5;
    default: return 0;
    }
}

// The four ids for which IsRotated90Id is true give 3, 4, 6 and 7. An id not listed gives 0.
int CJob::GetRotationCode() const {
    switch (m_flip_rotate_id) {
    case 6872: return 3;
    case 6873: return 5;
    case 6874: return 4;
    case 6875: return 1;
    case 6876: return 2;
    case 6877: return 6;
    case 6878: return 7;
    default: return 0;
    }
}

int CJob::GetOutputFileType() const {
    switch (m_file_format_id) {
    case 1: return 8;
    case 2: return 5;
    case 3: return 2;
    case 4: return 7;
    // Options 1 to 5 become types 9 to 13, so option 3 gives 11. Option 0, the default, must not
    // take this path, as 8 + 0 is already the type of format 1; it gives 4 instead.
    case 5: return (m_jpeg_option_id >= 1 && m_jpeg_option_id <= 5) ? 8 + m_jpeg_option_id : 4;
    default: return 3;
    }
}

float CJob::GetImageBytes() const {
    double bytes = 0.0;
    if (m_scale.IsActive() && m_scale.GetUnit() == CUnitValue::kPixel) {
        // A scale in pixels states the output size directly, so neither the frame nor the
        // resolution enters the count.
        bytes = static_cast<double>(m_scale.GetWidth()) * m_scale.GetHeight();
    } else {
        // Dots per inch times inches on both axes. The default frame without scaling at 100 dpi
        // gives 100 × 100 × 2400 × 2400 / 1200 / 1200 = 40000 pixels, or 120000 bytes in RGB. The
        // cast comes first so that the whole product is formed in double and cannot overflow an
        // int.
        bytes = static_cast<double>(GetOutputXDpi()) * GetOutputYDpi() *
                (m_scan_rect.right - m_scan_rect.left) * (m_scan_rect.bottom - m_scan_rect.top) /
                1200.0 / 1200.0;
    }
    // CMYK is tested before colour, since its ids are colour ids as well and would otherwise count
    // three bytes. Grey matches no branch and stays at one byte per pixel; line art packs eight
    // pixels into a byte, without padding at line ends.
    if (IsCmykMode())
        bytes *= 4;
    else if (IsColorModeConst())
        bytes *= 3;
    else if (IsLineArtMode())
        bytes /= 8;
    const jobs::JobEnvironment environment = jobs::current_environment();
    // More than eight bits are counted only for these operator types, and for 6942 not in Lab or
    // CMYK. The doubling also needs the job's own setting and a scanner that supports it.
    const bool deep_mode =
        environment.operator_type == 6940 ||
        (environment.operator_type == 6942 && !IsLabMode() && !IsCmykMode());
    if (IsMoreBits() && CScannerModel().SupportsMoreBits() && deep_mode)
        bytes *= 2;
    return static_cast<float>(bytes);
}

std::string CJob::GetSizeText() const {
    const double bytes = GetImageBytes();
    char text[64];
    // Exactly 1048576 bytes still shows as "1024.00 KB"; anything larger is given in MB. The
    // 120000 bytes of the default frame show as "117.19 KB".
    if (bytes > 1048576.0)
        std::snprintf(text, sizeof text, "%-.2f MB", bytes / 1024.0 / 1024.0);
    else
        std::snprintf(text, sizeof text, "%-.2f KB", bytes / 1024.0);
    return text;
}

RECT CJob::GetScanArea() const {
    CScannerModel model;
    int kind = CScannerModel::kKindFlatbed;
    if (IsTransparency())
        kind = CScannerModel::kKindTransparency;
    else if (IsAdf())
        kind = CScannerModel::kKindFeeder;
    // The second lens's area is used only when the job forces that lens. With automatic choice the
    // normal area is returned, even where UsesHighResLens would pick the lens.
    return model.GetScanArea1200(kind, model.HasSecondLens() && IsLensForced());
}

// A forced lens wins without a look at the frame. Automatic choice needs both a frame that starts
// in the lens area and a resolution above the one GetOpticalResolution(FALSE) reports.
BOOL CJob::UsesHighResLens() const {
    CScannerModel model;
    if (!model.HasSecondLens())
        return FALSE;
    if (IsLensForced())
        return TRUE;
    if (!IsLensAuto())
        return FALSE;
    const RECT frame = CScanFrame(m_scan_rect, m_rotation, 0.0f).GetBoundingRect();
    const int kind = IsTransparency() ? CScannerModel::kKindTransparency : CScannerModel::kKindFlatbed;
    const RECT area = model.GetScanArea1200(kind, TRUE);
    // Only the left and top edges of the turned frame's bounding box are tested, so a frame may
    // reach past the area on the right or bottom and still pass. IsFrameInLensArea tests all four
    // edges.
    const bool inside = frame.left >= area.left && frame.left < area.right &&
                        frame.top >= area.top && frame.top < area.bottom;
    return inside && model.GetOpticalResolution(FALSE) < GetResolutionDpi();
}

BOOL CJob::IsFrameInLensArea() const {
    CScannerModel model;
    // Other models, and a lens offset the model does not accept, give FALSE before the area is
    // read.
    if (model.GetModelId() != CScannerModel::kLumora900 || !model.IsLensOffsetValid(model.GetLensOffset()))
        return FALSE;
    const RECT lens = model.GetScanArea1200(CScannerModel::kKindTransparency, TRUE);
    const RECT frame =
        m_rotation == 0.0f ? m_scan_rect : CScanFrame(m_scan_rect, m_rotation, 0.0f).GetBoundingRect();
    // Edges that coincide with the area's count as inside.
    return frame.left >= lens.left && frame.top >= lens.top && frame.right <= lens.right &&
           frame.bottom <= lens.bottom;
}

// Not const: for a turned frame in separation mode it can switch an active scale to percent, which
// affects later output resolutions and sizes. That happens when the scale is locked or its width
// and height differ. An unturned frame is returned as it is, with no change to the scale.
RECT CJob::GetOrientedScanRect() {
    if (m_rotation == 0.0f)
        return m_scan_rect;
    if (jobs::is_separation_mode() && m_scale.IsActive() &&
        (m_scale.IsLocked() || m_scale.GetWidth() != m_scale.GetHeight()))
        m_scale.SetUnit(CScaleInfo::kUnitPercent);
    return CScanFrame(m_scan_rect, m_rotation, 0.0f).GetBoundingRect();
}

RECT CJob::GetScanRectInPreviewPixels(BOOL oriented) {
    RECT rect = m_scan_rect;
    // The oriented rectangle is used only in separation mode; elsewhere the unturned frame is
    // returned even if oriented is set. This path may also change the scale unit through
    // GetOrientedScanRect.
    if (jobs::is_separation_mode() && oriented && m_rotation != 0.0f)
        rect = GetOrientedScanRect();
    const int dpi = jobs::current_environment().preview_dpi;
    // Multiplying before dividing keeps the precision, and the 64-bit product leaves room for
    // large coordinates. At 75 dpi the default frame becomes 75 to 225 pixels; fractions are cut
    // off.
    rect.left = static_cast<LONG>(static_cast<long long>(rect.left) * dpi / 1200);
    rect.top = static_cast<LONG>(static_cast<long long>(rect.top) * dpi / 1200);
    rect.right = static_cast<LONG>(static_cast<long long>(rect.right) * dpi / 1200);
    rect.bottom = static_cast<LONG>(static_cast<long long>(rect.bottom) * dpi / 1200);
    return rect;
}

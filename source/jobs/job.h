// One scan frame's settings: what is scanned, how it is processed and where
// the result goes, plus the ScanJob record the engine and the libraries read,
// which the job keeps current (scan_job_builder.cpp fills it whole). Saving
// and loading a job as an ini section is job_persistence.cpp.
#pragma once

#include <memory>
#include <string>

#include "interfaces/scan_job.h"
#include "platform/win/types.h"
#include "source/twain/common/scale_info.h"
#include "source/jobs/tone/color_balance.h"
#include "source/jobs/tone/dlg_curve.h"
#include "source/jobs/tone/hsl_adjust.h"
#include "source/jobs/tone/lk_table.h"
#include "source/jobs/tone/q_channel.h"
#include "source/twain/common/custom_values.h"
#include "source/twain/common/profile_info.h"

// Setting ids: originals, scan modes, resolutions, filters, orientations.
namespace job_ids {
inline constexpr int kFlatbed = 32810;
inline constexpr int kTransparencyPositive = 32811;
inline constexpr int kDocumentFeeder = 32812;
inline constexpr int kNegativeDefault = 32813;
inline constexpr int kNegativeKonica = 32817;
inline constexpr int kFrameHolder = 32818;
inline constexpr int kNegativeHolderDefault = 32821;
inline constexpr int kNegativeHolderKonica = 32825;
inline constexpr int kNegativeGroup = 6273;

inline constexpr int kModeRgb = 32826;
inline constexpr int kModeCmyk = 32827;
inline constexpr int kModeSrgb = 32828;
inline constexpr int kModeLab = 32829;
inline constexpr int kModeGrey = 32830;
inline constexpr int kModeLineArt = 32831;
inline constexpr int kModeColorToGrey = 32832;
inline constexpr int kModeColorToCmykBw = 32833;
inline constexpr int kModeGreyToCmykBw = 32834;
inline constexpr int kMode256Colors = 6247;
inline constexpr int kModeGreyRed = 6248;
inline constexpr int kModeGreyBlue = 6250;
inline constexpr int kModeLineArtRed = 6251;
inline constexpr int kModeLineArtBlue = 6253;

inline constexpr int kResolution100 = 6302;
inline constexpr int kResolutionCustom1 = 6306;
inline constexpr int kResolutionCustom3 = 6308;

inline constexpr int kDescreenNone = 32836;
inline constexpr int kFilterNone = 32844;
inline constexpr int kFilterSharpenMore = 32846;
inline constexpr int kOrientationNormal = 6871;
inline constexpr int kLensAuto = 32797;
inline constexpr int kLensHighRes = 32798;
inline constexpr int kLensMain = 32799;

inline constexpr int kStatusWaiting = 21014;
}  // namespace job_ids

// The dpi of a resolution id; 0 for an id not in the table (custom ids too).
int ResolutionFromId(int id);
BOOL IsColorModeId(int mode);
BOOL IsRgbModeId(int mode);
BOOL IsCmykModeId(int mode);
BOOL IsGrayModeId(int mode);
BOOL IsLineArtModeId(int mode);
BOOL IsScanModeId(int mode);
BOOL IsOriginalId(int original);
BOOL IsNegativeOriginalId(int original);
BOOL IsNegativeHolderId(int original);
BOOL IsHolderOriginalId(int original);
BOOL IsTransparencyOriginalId(int original);
BOOL IsRotated90Id(int flip_rotate);
// The smallest frame side, 0.1 inch in 1/1200 inch.
SIZE GetMinFrameSize();

class CJob {
public:
    CJob();
    CJob(const CJob& other);
    CJob& operator=(const CJob&) = delete;
    virtual ~CJob();

    // Copies every setting and the record reference: afterwards both jobs
    // work on other's record. Callers that keep their own take it before
    // (GetScanJob) and put it back after (SetScanJob).
    CJob& CopySettings(const CJob& other);
    ScanJob* GetScanJob() const { return m_scan_job; }
    void SetScanJob(ScanJob* record) { m_scan_job = record; }
    // The record this job allocated and frees; the others it may refer to
    // belong to their jobs.
    ScanJob* own_scan_job() const { return m_own_record.get(); }
    // True when every stored setting equals other's (not the record).
    bool same_settings(const CJob& other) const;

    void SetDefaults(BOOL full);
    void ResetToneSettings();
    int ResetLevels();
    int ApplyModelLevels();

    // Plain accessors.
    int GetFlipRotateId() const { return m_flip_rotate_id; }
    void SetFlipRotateId(int id) { m_flip_rotate_id = id; }
    float GetRotation() const { return m_rotation; }
    void SetRotation(float degrees);
    RECT GetScanRect() const { return m_scan_rect; }
    void SetScanRect(int left, int top, int right, int bottom);
    int GetAutoAdjust() const { return m_auto_adjust; }
    void SetAutoAdjust(int value) { m_auto_adjust = value; }
    BOOL IsScanToFile() const { return m_scan_to_file; }
    void SetScanToFile(int value) { m_scan_to_file = value; }
    int GetLensControl() const { return m_lens_control; }
    void SetLensControl(int id) { m_lens_control = id; }
    int GetStatus() const { return m_status; }
    void SetStatus(int text_key) { m_status = text_key; }
    int GetPixelFlavor() const { return m_pixel_flavor; }
    void SetPixelFlavor(int flavor) { m_pixel_flavor = flavor; }
    int GetOriginal() const { return m_original; }
    void SetOriginal(int id) { m_original = id; }
    int GetScanMode() const { return m_scan_mode; }
    // All or nothing: a mode the file format refuses changes neither the
    // job nor its record. 1 when the mode was taken.
    int SetScanMode(int id);
    int GetResolutionId() const { return m_resolution_id; }
    void SetResolutionId(int id) { m_resolution_id = id; }
    int GetDescreenId() const { return m_descreen_id; }
    void SetDescreenId(int id);
    int GetFilterId() const { return m_filter_id; }
    void SetFilterId(int id);
    int GetUsmWeight() const { return m_usm_weight; }
    void SetUsmWeight(int percent);
    int GetFileFormat() const { return m_file_format_id; }
    int GetJpegOption() const { return m_jpeg_option_id; }
    void SetFileFormat(int format, int jpeg_option) {
        m_file_format_id = format;
        m_jpeg_option_id = jpeg_option;
    }
    int GetImageInvert() const { return m_image_invert; }
    void SetImageInvert(int value) { m_image_invert = value; }
    int GetMoreBits() const { return m_more_bits_scan; }
    void SetMoreBits(int value) { m_more_bits_scan = value; }
    int GetActiveChannel() const;
    void SetActiveChannel(int channel) { m_active_channel = channel; }
    std::string GetJobName(BOOL with_extension) const;
    void SetJobName(const std::string& name) { m_job_name = name; }
    std::string& GetJobPath() { return m_job_path; }
    const std::string& GetJobPath() const { return m_job_path; }
    void SetJobPath(const std::string& path) { m_job_path = path; }
    // Folder, a separator when it has none, and the name.
    std::string GetFullPath() const;
    CScaleInfo& GetScaleInfo() { return m_scale; }
    const CScaleInfo& GetScaleInfo() const { return m_scale; }
    void SetScale(const CScaleInfo& scale);
    int GetBrightness() const { return m_brightness; }
    void SetBrightness(int value);
    int GetContrast() const { return m_contrast; }
    void SetContrast(int value) { m_contrast = value; }
    int GetAutoLampDensity() const { return m_auto_lamp_density; }
    void SetAutoLampDensity(int value) { m_auto_lamp_density = value; }
    int GetDocFocus() const { return m_doc_focus; }
    void SetDocFocus(int value) { m_doc_focus = value; }
    int GetCalLampDensity() const { return m_cal_lamp_density; }
    void SetCalLampDensity(int value) { m_cal_lamp_density = value; }
    int GetScanLampDensity() const { return m_scan_lamp_density; }
    void SetScanLampDensity(int value) { m_scan_lamp_density = value; }

    QChannel& GetHighlights() { return m_highlight; }
    QChannel& GetShadows() { return m_shadow; }
    QChannel& GetGammas() { return m_gamma; }
    QChannel& GetOutHighlights() { return m_out_highlight; }
    QChannel& GetOutShadows() { return m_out_shadow; }
    const QChannel& GetHighlights() const { return m_highlight; }
    const QChannel& GetShadows() const { return m_shadow; }
    const QChannel& GetGammas() const { return m_gamma; }
    const QChannel& GetOutHighlights() const { return m_out_highlight; }
    const QChannel& GetOutShadows() const { return m_out_shadow; }
    void SetHighlights(const QChannel& v) { m_highlight = v; }
    void SetShadows(const QChannel& v) { m_shadow = v; }
    void SetGammas(const QChannel& v) { m_gamma = v; }
    void SetOutHighlights(const QChannel& v) { m_out_highlight = v; }
    void SetOutShadows(const QChannel& v) { m_out_shadow = v; }
    CHslAdjust& GetAdjust() { return m_adjust; }
    CHslAdjust& GetNeutralize() { return m_neutralize; }
    CColorBalance& GetBalance() { return m_balance; }
    const CHslAdjust& GetAdjust() const { return m_adjust; }
    const CHslAdjust& GetNeutralize() const { return m_neutralize; }
    const CColorBalance& GetBalance() const { return m_balance; }
    CCustomValues& GetCustomResDpi() { return m_custom_res_dpi; }
    CCustomValues& GetCustomDescreenLpi() { return m_custom_descreen_lpi; }
    const CCustomValues& GetCustomResDpi() const { return m_custom_res_dpi; }
    const CCustomValues& GetCustomDescreenLpi() const { return m_custom_descreen_lpi; }
    void SetCustomResDpi(int a, int b, int c) { m_custom_res_dpi.Set(a, b, c); }
    void SetCustomDescreenLpi(int a, int b, int c) { m_custom_descreen_lpi.Set(a, b, c); }
    const CProfileInfo& GetRgbPrinterProfile() const { return m_rgb_printer_profile; }
    const CProfileInfo& GetCmykPrinterProfile() const { return m_cmyk_printer_profile; }
    void SetRgbPrinterProfile(const CProfileInfo& p) { m_rgb_printer_profile.Assign(p); }
    void SetCmykPrinterProfile(const CProfileInfo& p) { m_cmyk_printer_profile.Assign(p); }
    const CProfileInfo& GetPrinterProfile() const;
    void SetPrinterProfile(const CProfileInfo& profile);
    // The index alone of the printer profile of the job's mode: the generic
    // devices are no profile of the module, -1 RGB and -2 CMYK.
    void SetPrinterProfileIndex(int index) {
        (m_scan_mode == job_ids::kModeCmyk ? m_cmyk_printer_profile : m_rgb_printer_profile).SetIndex(index);
    }
    void ResetPrinterProfiles();
    CDlgCurve& GetCurve(int channel);
    const CDlgCurve& GetCurve(int channel) const;

    // Per-channel tone values: 0 red, 1 green, 2 blue, 3 master, 4 grey.
    int GetHighlight(int channel) const { return *m_highlight.At(channel); }
    int GetShadow(int channel) const { return *m_shadow.At(channel); }
    int GetGamma(int channel) const { return *m_gamma.At(channel); }
    void SetHighlight(int value, int channel);
    void SetShadow(int value, int channel);
    void SetGamma(int value, int channel) { *m_gamma.At(channel) = value; }
    int GetActiveHighlight() const { return GetHighlight(GetActiveChannel()); }
    int GetActiveShadow() const { return GetShadow(GetActiveChannel()); }
    int GetActiveGamma() const { return GetGamma(GetActiveChannel()); }
    void SetActiveHighlight(int value) { SetHighlight(value, GetActiveChannel()); }
    void SetActiveShadow(int value) { SetShadow(value, GetActiveChannel()); }
    void SetActiveGamma(int value);

    // Mode and original classes. IsColorMode also writes the record's output
    // colour for the modes that have one.
    BOOL IsColorMode();
    BOOL IsColorModeConst() const { return IsColorModeId(m_scan_mode); }
    BOOL IsRgbMode() const { return IsRgbModeId(m_scan_mode); }
    BOOL Is256ColorMode() const { return m_scan_mode == job_ids::kMode256Colors; }
    BOOL IsCmykMode() const { return IsCmykModeId(m_scan_mode); }
    BOOL IsSrgbMode() const { return m_scan_mode == job_ids::kModeSrgb; }
    BOOL IsLabMode() const { return m_scan_mode == job_ids::kModeLab; }
    BOOL IsGrayMode() const { return IsGrayModeId(m_scan_mode); }
    BOOL IsLineArtMode() const { return IsLineArtModeId(m_scan_mode); }
    BOOL CanScanMoreBits() const;
    BOOL IsMoreBits() const { return m_more_bits_scan != 0 && CanScanMoreBits(); }
    BOOL IsNotChannelMode() const;
    BOOL IsNegative() const { return IsNegativeOriginalId(m_original); }
    BOOL IsNegativeHolder() const { return IsNegativeHolderId(m_original); }
    BOOL IsTransparency() const { return IsTransparencyOriginalId(m_original); }
    BOOL IsAdf() const { return m_original == job_ids::kDocumentFeeder; }
    BOOL IsRotated90() const { return IsRotated90Id(m_flip_rotate_id); }
    BOOL IsLensForced() const { return m_lens_control == job_ids::kLensHighRes; }
    BOOL IsLensAuto() const { return m_lens_control == job_ids::kLensAuto; }

    // Derived values.
    int GetResolutionDpi() const;
    void SetCustomResolution(int dpi);
    int GetOutputXDpi() const;
    int GetOutputYDpi() const;
    int GetDescreenLpi() const;
    // Also writes the strength of the three preset unsharp filters.
    int GetFilterCode();
    int GetRotationCode() const;
    int GetOutputFileType() const;
    float GetImageBytes() const;
    std::string GetSizeText() const;
    RECT GetScanArea() const;
    BOOL UsesHighResLens() const;
    // Whether the frame (when turned, its bounding box) lies wholly in the
    // area the high-resolution lens covers: the transparency area moved to
    // the model's lens offset. Only a model with a valid lens offset has
    // one; for every other model, and without a scanner, FALSE.
    BOOL IsFrameInLensArea() const;
    RECT GetScanRectInPreviewPixels(BOOL oriented);
    RECT GetOrientedScanRect();

    // The record.
    void BuildScanJob(int unused);
    // The four tone curves (master, red, green, blue) into the record
    // again, after the levels were set afresh.
    void write_curves();
    // A separation preset's curve number index (0 to 3) with its points
    // (input x, output y): for colour modes 0 master, 1 red, 2 green,
    // 3 blue; for the others every curve is the master's. The target is
    // made the straight line first, then the points are placed exactly.
    // 0, with nothing changed, for an index or a count out of range.
    int WriteCurvePoints(int index, const POINT* points, int count);
    // The separation preset of the job's model, mode and original, through
    // the loader the control window installs (job_context.h); warn shows a
    // missing preset. Returns 1.
    int ApplyIpmPreset(int warn);
    void UpdateFlipRotate(int id);
    void UpdateFilmType();
    void SetOutputBitDepth(ScanJob* record) const;

    // Display and proof tables; the caller owns and sizes them.
    int BuildChannelLut(int channel, CLkTable& table, BOOL invert) const;
    int BuildRgbLuts(CLkTable& red, CLkTable& green, CLkTable& blue, BOOL invert) const;
    int BuildGrayLut(CLkTable& table, BOOL invert) const { return BuildChannelLut(4, table, invert); }
    int BuildThresholdLut(CLkTable& table, BOOL invert) const;

    // Persistence (job_persistence.cpp).
    void Save(const std::string& file, const std::string& section) const;
    // With show_messages, the text id of the warning a damaged or old
    // section deserves (0: none), for the caller to show; 0 without.
    int Load(const std::string& file, const std::string& section, BOOL keep_placement,
             BOOL show_messages);
    static int IsSectionOutdated(const std::string& file, const std::string& section);

private:
    void allocate_record();
    void write_mode_fields(int mode);
    void write_scale_fields();
    void apply_tone_preset();

    ScanJob* m_scan_job = nullptr;
    std::unique_ptr<ScanJob> m_own_record;

    int m_auto_adjust = 1;
    int m_image_invert = 0;
    int m_more_bits_scan = 0;
    int m_scan_to_file = 0;
    int m_auto_lamp_density = 1;
    int m_doc_focus = 1;
    int m_pixel_flavor = 1;
    int m_contrast = 0;
    int m_brightness = 0;
    int m_original = job_ids::kFlatbed;
    int m_scan_mode = job_ids::kModeSrgb;
    int m_resolution_id = job_ids::kResolution100;
    int m_descreen_id = job_ids::kDescreenNone;
    int m_filter_id = job_ids::kFilterSharpenMore;
    int m_usm_weight = 50;
    int m_flip_rotate_id = job_ids::kOrientationNormal;
    int m_file_format_id = 1;
    int m_jpeg_option_id = 0;
    int m_active_channel = 3;
    int m_cal_lamp_density = 0;
    int m_scan_lamp_density = 0;
    int m_lens_control = job_ids::kLensAuto;
    int m_status = job_ids::kStatusWaiting;
    float m_rotation = 0.0f;
    RECT m_scan_rect{1200, 1200, 3600, 3600};
    QChannel m_highlight;
    QChannel m_shadow;
    QChannel m_gamma;
    QChannel m_out_highlight;
    QChannel m_out_shadow;
    CCustomValues m_custom_res_dpi{50, 100, 200};
    CCustomValues m_custom_descreen_lpi{85, 130, 175};
    std::string m_job_name;
    std::string m_job_path;
    CProfileInfo m_rgb_printer_profile;
    CProfileInfo m_cmyk_printer_profile;
    CHslAdjust m_adjust;
    CHslAdjust m_neutralize;
    CColorBalance m_balance;
    CDlgCurve m_master_curve;
    CDlgCurve m_red_curve;
    CDlgCurve m_green_curve;
    CDlgCurve m_blue_curve;
    CScaleInfo m_scale;
};

#include "source/twain/shell/preferences.h"

#include <cstdio>
#include <cstdlib>

#include "platform/win/profile.h"
#include "source/twain/common/common_helpers.h"
#include "source/twain/files/ini_values.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/text_ids.h"

namespace {

constexpr int kVersionMajor = 5;
constexpr int kVersionMinor = 0;
// Network installs are marked in win.ini under the product name, which the
// lookup cuts to this many characters.
constexpr size_t kNetworkKeyLength = 20;
// The file layout these keys describe; older files hold other meanings.
constexpr float kControlVersion = 1.0f;
constexpr DWORD kVersionBuffer = 64;

// Ranges of the stored values. A preview below 10 dpi shows nothing of a
// frame, and one above 1200 would hold more than the frame's own units; the
// preview area is in 1/1200 inch on a bed of at most 50 inches; windows lie
// in the window layer's 16-bit coordinates; the monitor gamma is x100.
constexpr int kMinPreviewDpi = 10;
constexpr int kMaxPreviewDpi = 1200;
constexpr int kMaxBedUnits = 50 * 1200;
constexpr int kMaxScreenCoordinate = 32767;
constexpr int kMinMonitorGamma = 10;
constexpr int kMaxMonitorGamma = 999;

// An area is a non-empty rectangle inside 0..limit; a window's rectangle
// may also be empty (no saved position) and start at -1 (minimised) or
// anywhere on a screen left of or above the first.
enum class Placement { Area, Screen };

bool rect_is_sane(const RECT& r, int limit, Placement placement) {
    if (placement == Placement::Area)
        return r.left >= 0 && r.top >= 0 && r.right <= limit && r.bottom <= limit && r.left < r.right &&
               r.top < r.bottom;
    const int low = -limit - 1;
    return r.left >= low && r.top >= low && r.right >= low && r.bottom >= low && r.left <= limit &&
           r.top <= limit && r.right <= limit && r.bottom <= limit;
}

}  // namespace

BOOL GetVersionNumbers(int* major, int* minor) {
    *major = kVersionMajor;
    *minor = kVersionMinor;
    return 1;
}

BOOL GetVersionText(std::string& text) {
    int major = 0;
    int minor = 0;
    const BOOL result = GetVersionNumbers(&major, &minor);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, minor == 0 ? "%d.%d" : "%d.%02d", major, minor);
    text = buffer;
    return result;
}

QPreferences::QPreferences() {
    for (CProfileInfo& info : m_profiles)
        info.Reset();
}
QPreferences::~QPreferences() = default;

std::string QPreferences::GetSection() { return "Setting"; }

std::string QPreferences::GetIniPath(BOOL defaults_copy) {
    return GetWindowsDir() + (defaults_copy ? "Tessaro50d.ini" : "Tessaro50.ini");
}

std::string QPreferences::GetHelpPath() {
    // Folders here carry no drive letter, so the default help file sits in
    // the help folder of the system folder.
    const std::string fallback = GetWindowsDir() + "help/TWAIN.HLP";
    char buffer[256];
    platform::GetPrivateProfileStringA("NELO_TWAIN", "Help File", fallback.c_str(), buffer,
                                       sizeof buffer, GetIniPath(FALSE).c_str());
    return buffer;
}

std::string QPreferences::GetPreviewTempPath() {
    return GetUserDir() + "QvPreview.tmp";
}

BOOL QPreferences::GetProductName(std::string& name) {
    std::string version;
    GetVersionText(version);
    name = "Tessaro V" + version;
    return 1;
}

BOOL QPreferences::GetDataSourceName(std::string& name) {
    if (!GetProductName(name))
        return 0;
    if (IsNetworkInstall())
        name += "/Network";
    return 1;
}

BOOL QPreferences::IsNetworkInstall() {
    std::string key;
    GetProductName(key);
    if (key.size() > kNetworkKeyLength)
        key.resize(kNetworkKeyLength);
    char value[32];
    platform::GetProfileStringA("NeloScanner", key.c_str(), "", value, sizeof value);
    return value[0] != '\0';
}

CProfileInfo* QPreferences::GetProfileInfo(int index) {
    return &m_profiles[(index >= 0 && index < kProfileRecords) ? index : 0];
}

void QPreferences::SetProfileInfo(int index, const CProfileInfo& info) {
    *GetProfileInfo(index) = info;
}

void QPreferences::Load(const char* path, const char* section, BOOL show_messages) {
    char version[kVersionBuffer];
    platform::GetPrivateProfileStringA(section, "ControlVersion", "", version, sizeof version, path);
    if (version[0] == '\0') {
        if (show_messages)
            ShowWarning(text::kTextSettingInvalid);
        return;
    }
    if (std::atof(version) < kControlVersion) {
        if (show_messages)
            ShowWarning(text::kTextSettingOutOfDate);
        return;
    }
    // A value no setting can have gives the default: a preview resolution
    // of 0, say, would make every image 0 x 0.
    const QPreferences defaults;
    auto ranged = [&](int* field, const int& fallback, const char* key, int low, int high) {
        IniReadIntInRange(field, fallback, low, high, path, section, key);
    };
    auto rect = [&](RECT* field, const RECT& fallback, const char* key, int limit, Placement placement) {
        RECT value{};
        if (!IniReadRect(&value, path, section, key))
            return;
        if (rect_is_sane(value, limit, placement)) {
            *field = value;
            return;
        }
        IniReportRefused(path, section, key, "the rectangle lies outside 0.." + std::to_string(limit) +
                                                 "; the default is used");
        *field = fallback;
    };
    ranged(&m_scan_type, defaults.m_scan_type, "ScanType", kScanTypeMultiple, kScanTypeBatch);
    ranged(&m_operator_type, defaults.m_operator_type, "OperatorType", kOperatorFullControl, kOperatorMatch);
    ranged(&m_view_unit, defaults.m_view_unit, "ViewUnit", 1031, 1036);
    ranged(&m_scale_unit, defaults.m_scale_unit, "ScaleUnit", 32863, 32869);
    rect(&m_preview_rect, defaults.m_preview_rect, "PreviewRect", kMaxBedUnits, Placement::Area);
    rect(&m_control_rect, defaults.m_control_rect, "WndControlRect", kMaxScreenCoordinate, Placement::Screen);
    rect(&m_preview_window_rect, defaults.m_preview_window_rect, "WndPreviewRect", kMaxScreenCoordinate,
         Placement::Screen);
    rect(&m_job_list_rect, defaults.m_job_list_rect, "WndJobListRect", kMaxScreenCoordinate, Placement::Screen);
    rect(&m_pixel_info_rect, defaults.m_pixel_info_rect, "WndPixelInfoRect", kMaxScreenCoordinate,
         Placement::Screen);
    ranged(&m_show_preview_only, defaults.m_show_preview_only, "ShowPreviewWndOnly", 0, 1);
    ranged(&m_show_ruler, defaults.m_show_ruler, "ShowRuler", 0, 1);
    ranged(&m_same_monitor_gamma, defaults.m_same_monitor_gamma, "SameMonitorGamma", 0, 1);
    QChannel gamma = m_monitor_gamma;
    if (IniReadChannels(&gamma, path, section, "MonitorGamma")) {
        bool sane = true;
        for (int slot = 0; slot < QChannel::kSlots; ++slot)
            sane = sane && *gamma.At(slot) >= kMinMonitorGamma && *gamma.At(slot) <= kMaxMonitorGamma;
        if (sane) {
            m_monitor_gamma = gamma;
        } else {
            IniReportRefused(path, section, "MonitorGamma",
                             "a gamma lies outside " + std::to_string(kMinMonitorGamma) + ".." +
                                 std::to_string(kMaxMonitorGamma) + "; the default is used");
            m_monitor_gamma = defaults.m_monitor_gamma;
        }
    }
    ranged(&m_whole_histogram, defaults.m_whole_histogram, "WholeHistogram", 0, 1);
    ranged(&m_apply_to_preview, defaults.m_apply_to_preview, "ApplyToPreview", 0, 1);
    ranged(&m_preview_size_id, defaults.m_preview_size_id, "PreviewSizeId", 32780, 32788);
    ranged(&m_preview_align_id, defaults.m_preview_align_id, "PreviewAlignId", 32789, 32791);
    ranged(&m_preview_dpi, defaults.m_preview_dpi, "PreviewDpi", kMinPreviewDpi, kMaxPreviewDpi);
    ranged(&m_pixel_picker_type, defaults.m_pixel_picker_type, "PixelPickerType", 32858, 32862);
    LoadGeneral(path, section);
}

void QPreferences::LoadGeneral(const char* path, const char* section) {
    const QPreferences defaults;
    IniReadIntInRange(&m_keep_preview_image, defaults.m_keep_preview_image, 0, 1, path, section,
                      "KeepPreviewImage");
    IniReadIntInRange(&m_keep_current_setting, defaults.m_keep_current_setting, 0, 1, path, section,
                      "KeepCurrentSetting");
    IniReadIntInRange(&m_enable_tip, defaults.m_enable_tip, 0, 1, path, section, "EnableTip");
    IniReadIntInRange(&m_scan_quality, defaults.m_scan_quality, 0, 1, path, section, "ScanQuality");
}

void QPreferences::SaveGeneral(const char* path, const char* section) {
    IniWriteFloat(kControlVersion, path, section, "ControlVersion");
    IniWriteInt(m_keep_preview_image, path, section, "KeepPreviewImage");
    IniWriteInt(m_keep_current_setting, path, section, "KeepCurrentSetting");
    IniWriteInt(m_enable_tip, path, section, "EnableTip");
    IniWriteInt(m_scan_quality, path, section, "ScanQuality");
}

void QPreferences::Save(const char* path, const char* section) {
    SaveGeneral(path, section);
    IniWriteFloat(kControlVersion, path, section, "ControlVersion");
    IniWriteInt(m_scan_type, path, section, "ScanType");
    IniWriteInt(m_operator_type, path, section, "OperatorType");
    IniWriteInt(m_view_unit, path, section, "ViewUnit");
    IniWriteInt(m_scale_unit, path, section, "ScaleUnit");
    IniWriteRect(m_preview_rect, path, section, "PreviewRect");
    IniWriteRect(m_control_rect, path, section, "WndControlRect");
    IniWriteRect(m_preview_window_rect, path, section, "WndPreviewRect");
    IniWriteRect(m_job_list_rect, path, section, "WndJobListRect");
    IniWriteRect(m_pixel_info_rect, path, section, "WndPixelInfoRect");
    IniWriteInt(m_show_preview_only, path, section, "ShowPreviewWndOnly");
    IniWriteInt(m_show_ruler, path, section, "ShowRuler");
    IniWriteInt(m_same_monitor_gamma, path, section, "SameMonitorGamma");
    IniWriteChannels(m_monitor_gamma, path, section, "MonitorGamma");
    IniWriteInt(m_whole_histogram, path, section, "WholeHistogram");
    IniWriteInt(m_apply_to_preview, path, section, "ApplyToPreview");
    IniWriteInt(m_preview_size_id, path, section, "PreviewSizeId");
    IniWriteInt(m_preview_align_id, path, section, "PreviewAlignId");
    IniWriteInt(m_preview_dpi, path, section, "PreviewDpi");
    IniWriteInt(m_pixel_picker_type, path, section, "PixelPickerType");
}

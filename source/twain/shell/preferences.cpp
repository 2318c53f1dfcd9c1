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
    IniReadInt(&m_scan_type, path, section, "ScanType");
    IniReadInt(&m_operator_type, path, section, "OperatorType");
    IniReadInt(&m_view_unit, path, section, "ViewUnit");
    IniReadInt(&m_scale_unit, path, section, "ScaleUnit");
    IniReadRect(&m_preview_rect, path, section, "PreviewRect");
    IniReadRect(&m_control_rect, path, section, "WndControlRect");
    IniReadRect(&m_preview_window_rect, path, section, "WndPreviewRect");
    IniReadRect(&m_job_list_rect, path, section, "WndJobListRect");
    IniReadRect(&m_pixel_info_rect, path, section, "WndPixelInfoRect");
    IniReadInt(&m_show_preview_only, path, section, "ShowPreviewWndOnly");
    IniReadInt(&m_show_ruler, path, section, "ShowRuler");
    IniReadInt(&m_same_monitor_gamma, path, section, "SameMonitorGamma");
    IniReadChannels(&m_monitor_gamma, path, section, "MonitorGamma");
    IniReadInt(&m_whole_histogram, path, section, "WholeHistogram");
    IniReadInt(&m_apply_to_preview, path, section, "ApplyToPreview");
    IniReadInt(&m_preview_size_id, path, section, "PreviewSizeId");
    IniReadInt(&m_preview_align_id, path, section, "PreviewAlignId");
    IniReadInt(&m_preview_dpi, path, section, "PreviewDpi");
    IniReadInt(&m_pixel_picker_type, path, section, "PixelPickerType");
    LoadGeneral(path, section);
}

void QPreferences::LoadGeneral(const char* path, const char* section) {
    IniReadInt(&m_keep_preview_image, path, section, "KeepPreviewImage");
    IniReadInt(&m_keep_current_setting, path, section, "KeepCurrentSetting");
    IniReadInt(&m_enable_tip, path, section, "EnableTip");
    IniReadInt(&m_scan_quality, path, section, "ScanQuality");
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

// The data source's user-interface preferences and the names of the data
// source and its files. A second base of the control window, so it lives from
// load to unload. The fields persist in section [Setting] of the preferences
// file through the typed ini values (ini_values.h).
#pragma once

#include <string>

#include "platform/win/types.h"
#include "source/jobs/tone/q_channel.h"
#include "source/twain/common/profile_info.h"

BOOL GetVersionNumbers(int* major, int* minor);
BOOL GetVersionText(std::string& text);

class QPreferences {
public:
    QPreferences();
    virtual ~QPreferences();

    virtual std::string GetSection();
    virtual std::string GetIniPath(BOOL defaults_copy);
    virtual std::string GetHelpPath();
    virtual std::string GetPreviewTempPath();
    virtual BOOL GetDataSourceName(std::string& name);
    virtual BOOL GetProductName(std::string& name);
    virtual BOOL IsNetworkInstall();

    // Reads the file when its ControlVersion is 1.0 or later; otherwise every
    // field keeps its value (a warning only when show_messages is set).
    void Load(const char* path, const char* section, BOOL show_messages);
    // The four choices of the Preferences dialog; each missing key leaves
    // its field alone.
    void LoadGeneral(const char* path, const char* section);
    void SaveGeneral(const char* path, const char* section);
    // SaveGeneral, then every other stored field in the order of the fields.
    void Save(const char* path, const char* section);

    int GetScanType() const { return m_scan_type; }
    void SetScanType(int type) { m_scan_type = type; }
    int GetOperatorType() const { return m_operator_type; }
    void SetOperatorType(int type) { m_operator_type = type; }
    int GetToolCommand() const { return m_tool_command; }
    void SetToolMode(int command) { m_tool_command = command; }
    int GetViewUnit() const { return m_view_unit; }
    void SetViewUnit(int unit) { m_view_unit = unit; }
    int GetScaleUnit() const { return m_scale_unit; }
    void SetScaleUnit(int unit) { m_scale_unit = unit; }
    RECT GetPreviewRect() const { return m_preview_rect; }
    void SetPreviewRect(const RECT& rect) { m_preview_rect = rect; }
    // Screen rectangles of the four windows; top -1 or empty means no
    // saved position.
    RECT GetControlWndRect() const { return m_control_rect; }
    void SetControlWndRect(const RECT& rect) { m_control_rect = rect; }
    RECT GetPreviewWndRect() const { return m_preview_window_rect; }
    void SetPreviewWndRect(const RECT& rect) { m_preview_window_rect = rect; }
    RECT GetJobListWndRect() const { return m_job_list_rect; }
    void SetJobListWndRect(const RECT& rect) { m_job_list_rect = rect; }
    RECT GetPixelInfoWndRect() const { return m_pixel_info_rect; }
    void SetPixelInfoWndRect(const RECT& rect) { m_pixel_info_rect = rect; }
    int GetShowPreviewWndOnly() const { return m_show_preview_only; }
    void SetShowPreviewWndOnly(int value) { m_show_preview_only = value; }
    int GetShowRuler() const { return m_show_ruler; }
    void SetShowRuler(int value) { m_show_ruler = value; }
    int GetSameMonitorGamma() const { return m_same_monitor_gamma; }
    void SetSameMonitorGamma(int value) { m_same_monitor_gamma = value; }
    const QChannel& GetMonitorGamma() const { return m_monitor_gamma; }
    void SetMonitorGamma(const QChannel& gamma) { m_monitor_gamma = gamma; }
    int GetWholeHistogram() const { return m_whole_histogram; }
    void SetWholeHistogram(int value) { m_whole_histogram = value; }
    int GetApplyToPreview() const { return m_apply_to_preview; }
    void SetApplyToPreview(int value) { m_apply_to_preview = value; }
    int GetKeepPreviewImage() const { return m_keep_preview_image; }
    void SetKeepPreviewImage(int value) { m_keep_preview_image = value; }
    int GetKeepCurrentSetting() const { return m_keep_current_setting; }
    void SetKeepCurrentSetting(int value) { m_keep_current_setting = value; }
    BOOL IsTipEnabled() const { return m_enable_tip; }
    void SetEnableTip(int value) { m_enable_tip = value; }
    int GetScanQuality() const { return m_scan_quality; }
    void SetScanQuality(int value) { m_scan_quality = value; }
    int GetPreviewSizeId() const { return m_preview_size_id; }
    void SetPreviewSizeId(int id) { m_preview_size_id = id; }
    int GetPreviewAlignId() const { return m_preview_align_id; }
    void SetPreviewAlignId(int id) { m_preview_align_id = id; }
    int GetPreviewDpi() const { return m_preview_dpi; }
    void SetPreviewDpi(int dpi) { m_preview_dpi = dpi; }
    int GetPixelPickerType() const { return m_pixel_picker_type; }
    void SetPixelPickerType(int type) { m_pixel_picker_type = type; }
    int GetHighDensity() const { return m_high_density; }
    void ToggleHighDensity() { m_high_density = m_high_density == 0 ? 1 : 0; }

    // The four colour-profile records the colour matching fills.
    static constexpr int kProfileRecords = 4;
    // index 0..3; another index addresses record 0.
    CProfileInfo* GetProfileInfo(int index);
    void SetProfileInfo(int index, const CProfileInfo& info);

    static constexpr int kScanTypeMultiple = 6970;
    static constexpr int kScanTypeBatch = 6971;
    static constexpr int kOperatorFullControl = 6940;
    static constexpr int kOperatorIpm = 6941;
    static constexpr int kOperatorMatch = 6942;

protected:
    int m_scan_type = kScanTypeMultiple;
    int m_operator_type = kOperatorMatch;
    int m_tool_command = 6820;
    int m_view_unit = 1031;
    int m_scale_unit = 32869;
    RECT m_preview_rect{0, 0, 2400, 2400};
    RECT m_control_rect{0, 0, 0, 0};
    RECT m_preview_window_rect{0, 0, 0, 0};
    RECT m_job_list_rect{0, 0, 0, 0};
    RECT m_pixel_info_rect{0, 0, 0, 0};
    int m_show_preview_only = 0;
    int m_show_ruler = 1;
    int m_same_monitor_gamma = 1;
    QChannel m_monitor_gamma{160, 160, 160, 160, 160};
    int m_whole_histogram = 0;
    int m_apply_to_preview = 1;
    int m_keep_preview_image = 1;
    int m_keep_current_setting = 1;
    int m_enable_tip = 1;
    int m_scan_quality = 0;
    int m_preview_size_id = 32787;
    int m_preview_align_id = 32790;
    int m_preview_dpi = 100;
    CProfileInfo m_profiles[kProfileRecords];
    int m_pixel_picker_type = 32858;
    int m_high_density = 0;
};

// CDlgPref: the modal Preferences dialog on template 362. It edits keep
// preview image, keep current settings, tool tips and the scan quality; the
// caller sets all four before it shows the dialog and reads them back after
// OK. The values live only here, and the check marks follow them.
#pragma once

#include "platform/ui/dialog.h"
#include "platform/win/types.h"

class CDlgPref : public platform::CDialog {
public:
    static constexpr UINT kTemplateId = 362;
    // Control ids of the dialog template.
    static constexpr int kIdOk = 22000;
    static constexpr int kIdCancel = 22001;
    static constexpr int kIdHelp = 22003;
    static constexpr int kIdGroupGeneral = 22211;
    static constexpr int kIdKeepPreview = 22212;
    static constexpr int kIdKeepSetting = 22213;
    static constexpr int kIdEnableTip = 24532;
    static constexpr int kIdGroupQuality = 22215;
    static constexpr int kIdQualityScan = 22216;
    static constexpr int kIdSpeedScan = 22217;

    explicit CDlgPref(platform::CWnd* parent);

    void SetKeepPreviewImage(int value) { m_keep_preview_image = value; }
    int GetKeepPreviewImage() const { return m_keep_preview_image; }
    void SetKeepCurrentSetting(int value) { m_keep_current_setting = value; }
    int GetKeepCurrentSetting() const { return m_keep_current_setting; }
    void SetEnableTip(int value) { m_enable_tip = value; }
    int GetEnableTip() const { return m_enable_tip; }
    void SetScanQuality(int value) { m_scan_quality = value; }
    int GetScanQuality() const { return m_scan_quality; }
    void SetHelpTopic(int topic) { m_help_topic = topic; }
    int GetHelpTopic() const { return m_help_topic; }

    // Caches the controls, sets the check marks from the values and every
    // text from the text table; 1.
    BOOL OnInitDialog() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void toggle(int& value, HWND box);
    void set_quality(int quality);
    void set_texts();

    int m_help_topic = 0;
    // Cached when the dialog opens. Handles rather than objects: once the
    // dialog is gone a stale handle names no window, so a late command
    // changes the value alone.
    HWND m_keep_preview_box = nullptr;
    HWND m_keep_setting_box = nullptr;
    HWND m_enable_tip_box = nullptr;
    HWND m_quality_radio = nullptr;
    HWND m_speed_radio = nullptr;
    int m_keep_preview_image = 0;
    int m_keep_current_setting = 0;
    int m_enable_tip = 0;
    int m_scan_quality = 0;
};

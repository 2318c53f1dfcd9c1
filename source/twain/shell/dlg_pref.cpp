#include "source/twain/shell/dlg_pref.h"

#include <string>

#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace {

// The text that replaces each caption of the template when the dialog opens.
struct ControlText {
    int control;
    int text;
};

constexpr ControlText kControlTexts[] = {
    {CDlgPref::kIdGroupGeneral, text::kTextDlgPrefGroupGeneral},
    {CDlgPref::kIdKeepPreview, text::kTextDlgPrefKeepPreview},
    {CDlgPref::kIdKeepSetting, text::kTextDlgPrefKeepSetting},
    {CDlgPref::kIdEnableTip, text::kTextEnableTip},
    {CDlgPref::kIdGroupQuality, text::kTextDlgPrefGroupQuality},
    {CDlgPref::kIdQualityScan, text::kTextDlgPrefQualityScan},
    {CDlgPref::kIdSpeedScan, text::kTextDlgPrefSpeedScan},
    {CDlgPref::kIdOk, text::kTextDlgButtonOK},
    {CDlgPref::kIdCancel, text::kTextDlgButtonCancel},
    {CDlgPref::kIdHelp, text::kTextDlgButtonHelp},
};

void set_check(HWND control, bool checked) {
    if (control != nullptr)
        platform::SendMessageA(control, BM_SETCHECK, checked ? 1 : 0, 0);
}

}  // namespace

CDlgPref::CDlgPref(platform::CWnd* parent) : platform::CDialog(kTemplateId, parent) {}

BOOL CDlgPref::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    const HWND self = GetSafeHwnd();
    m_keep_preview_box = platform::GetDlgItem(self, kIdKeepPreview);
    m_keep_setting_box = platform::GetDlgItem(self, kIdKeepSetting);
    m_enable_tip_box = platform::GetDlgItem(self, kIdEnableTip);
    m_quality_radio = platform::GetDlgItem(self, kIdQualityScan);
    m_speed_radio = platform::GetDlgItem(self, kIdSpeedScan);
    set_check(m_keep_preview_box, m_keep_preview_image != 0);
    set_check(m_keep_setting_box, m_keep_current_setting != 0);
    set_check(m_enable_tip_box, m_enable_tip != 0);
    // One radio button per quality; a quality of neither kind checks none.
    set_check(m_quality_radio, m_scan_quality == 0);
    set_check(m_speed_radio, m_scan_quality == 1);
    set_texts();
    return TRUE;
}

void CDlgPref::set_texts() {
    // A key the text table lacks keeps the template's own caption, so the
    // dialog never shows an unlabelled control.
    const CLocalizer localizer;
    std::string text;
    if (localizer.Lookup(text::kTextDlgPreference, text))
        SetWindowText(text.c_str());
    for (const ControlText& entry : kControlTexts) {
        const HWND control = platform::GetDlgItem(GetSafeHwnd(), entry.control);
        if (control != nullptr && localizer.Lookup(entry.text, text))
            platform::SetWindowTextA(control, text.c_str());
    }
}

BOOL CDlgPref::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) != BN_CLICKED)
        return platform::CDialog::OnCommand(wParam, lParam);
    switch (LOWORD(wParam)) {
    case kIdOk:
        OnOK();
        return TRUE;
    case kIdCancel:
        OnCancel();
        return TRUE;
    case kIdKeepPreview:
        toggle(m_keep_preview_image, m_keep_preview_box);
        return TRUE;
    case kIdKeepSetting:
        toggle(m_keep_current_setting, m_keep_setting_box);
        return TRUE;
    case kIdEnableTip:
        toggle(m_enable_tip, m_enable_tip_box);
        return TRUE;
    case kIdQualityScan:
        set_quality(0);
        return TRUE;
    case kIdSpeedScan:
        set_quality(1);
        return TRUE;
    case kIdHelp:
        // FIXME: open m_help_topic through ShowHelp once the online help lands.
        return TRUE;
    default:
        return platform::CDialog::OnCommand(wParam, lParam);
    }
}

void CDlgPref::toggle(int& value, HWND box) {
    value = value == 0 ? 1 : 0;
    set_check(box, value != 0);
}

void CDlgPref::set_quality(int quality) {
    m_scan_quality = quality;
    set_check(m_quality_radio, quality == 0);
    set_check(m_speed_radio, quality == 1);
}

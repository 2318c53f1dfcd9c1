/*
 * Copies the texts its opener has set into the dialog's static controls once, at opening, and then
 * waits for OK or Cancel. A text set later does not reach the window, so the setters have to be
 * called before the dialog runs.
 */
#include "source/dialogs/dlg_info.h"

#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "source/dialogs/setting_dialog_support.h"
#include "source/twain/text/text_ids.h"

namespace {

// Pairs each label, and the OK button, with its localised text; the values are filled in
// separately.
constexpr dialogs::ControlText kLabels[] = {
    {22241, text::kTextDlgInfoManufacture},   {22242, text::kTextDlgInfoScannerModel},
    {22243, text::kTextDlgInfoFirmwareVer},   {22244, text::kTextDlgInfoDriverVer},
    {22246, text::kTextDlgInfoMaxScanArea},   {22247, text::kTextDlgInfoMaxResolution},
    {22248, text::kTextDlgInfoScanMode},      {CDlgInfo::kIdSerialNumberLabel, text::kTextDlgInfoSerialNumber},
    {CDlgInfo::kIdOk, text::kTextDlgButtonOK},
};

}  // namespace

CDlgInfo::CDlgInfo(platform::CWnd* parent) : platform::CDialog(kTemplateId, parent) {}

BOOL CDlgInfo::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    const HWND self = GetSafeHwnd();
    // The table refers to the members instead of copying them and lives only for this call. An
    // empty member blanks its control.
    const struct {
        int control;
        const std::string& text;
    } values[] = {
        {kIdManufacturer, m_manufacturer}, {kIdModel, m_model},
        {kIdFirmware, m_firmware},         {kIdDriver, m_driver},
        {kIdScanArea, m_scan_area},        {kIdMaxResolution, m_max_resolution},
        {kIdScanModes, m_scan_modes},
    };
    for (const auto& value : values)
        platform::SetDlgItemTextA(self, value.control, value.text.c_str());
    // Most scanners have no serial number; the template hides its line.
    if (!m_serial_number.empty()) {
        // The value and its label are shown together, so neither appears alone.
        platform::SetDlgItemTextA(self, kIdSerialNumber, m_serial_number.c_str());
        platform::ShowWindow(platform::GetDlgItem(self, kIdSerialNumber), SW_SHOW);
        platform::ShowWindow(platform::GetDlgItem(self, kIdSerialNumberLabel), SW_SHOW);
    }
    dialogs::set_localised_texts(*this, text::kTextDlgScannerInfo, kLabels);
    return TRUE;
}

// Commands that do not end the dialog go on to the base class.
BOOL CDlgInfo::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (dialogs::end_on_ok_or_cancel(*this, wParam))
        return TRUE;
    return platform::CDialog::OnCommand(wParam, lParam);
}

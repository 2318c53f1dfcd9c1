/*
 * Offers the special scan modes as radio buttons and keeps the choice as a mode number. A radio's
 * control id is its mode plus kRadioOffset, and opening and clicking convert between the two with
 * that one offset.
 */
#include "source/dialogs/dlg_mode.h"

#include "platform/ui/controls.h"
#include "source/dialogs/setting_dialog_support.h"
#include "source/twain/shell/online_help.h"
#include "source/twain/text/text_ids.h"

namespace {

// The radio rows are written as mode plus offset, so they follow if the offset changes.
constexpr dialogs::ControlText kTexts[] = {
    {22250, text::kTextDlgOptionScanMode},
    {22258, text::kTextDlgOptionGrayChannel},
    {22259, text::kTextDlgOptionLineartChannel},
    {6247 + CDlgMode::kRadioOffset, text::kTextDlgOption256Color},
    {6248 + CDlgMode::kRadioOffset, text::kTextDlgOptionGrayRed},
    {6249 + CDlgMode::kRadioOffset, text::kTextDlgOptionGrayGreen},
    {6250 + CDlgMode::kRadioOffset, text::kTextDlgOptionGrayBlue},
    {6251 + CDlgMode::kRadioOffset, text::kTextDlgOptionBwRed},
    {6252 + CDlgMode::kRadioOffset, text::kTextDlgOptionBwGreen},
    {6253 + CDlgMode::kRadioOffset, text::kTextDlgOptionBwBlue},
    {CDlgMode::kIdOk, text::kTextDlgButtonOK},
    {CDlgMode::kIdCancel, text::kTextDlgButtonCancel},
    {CDlgMode::kIdHelp, text::kTextDlgButtonHelp},
};

bool is_special_mode(int mode) { return mode >= CDlgMode::kFirstMode && mode <= CDlgMode::kLastMode; }

}  // namespace

CDlgMode::CDlgMode(platform::CWnd* parent) : platform::CDialog(kTemplateId, parent) {}

// A mode outside kFirstMode to kLastMode is refused with FALSE, and the mode held before stays.
BOOL CDlgMode::SetMode(int mode) {
    if (!is_special_mode(mode))
        return FALSE;
    m_mode = mode;
    return TRUE;
}

BOOL CDlgMode::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    // Makes sure a radio is checked at opening even if no valid mode was set.
    if (!is_special_mode(m_mode))
        m_mode = kFirstMode;
    platform::CheckRadioButton(GetSafeHwnd(), kIdFirstRadio, kIdLastRadio, m_mode + kRadioOffset);
    dialogs::set_localised_texts(*this, text::kTextPopScanMode, kTexts);
    return TRUE;
}

BOOL CDlgMode::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Tested first, so OK and Cancel never reach the radio handling. A click has already changed
    // m_mode by then, and nothing here puts the earlier mode back on Cancel.
    if (dialogs::end_on_ok_or_cancel(*this, wParam))
        return TRUE;
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) != BN_CLICKED)
        return platform::CDialog::OnCommand(wParam, lParam);
    if (id == kIdHelp) {
        ShowHelp(static_cast<UINT>(m_help_topic));
        return TRUE;
    }
    if (id >= kIdFirstRadio && id <= kIdLastRadio) {
        // The radios are not automatic: the one clicked is checked here, so
        // the check and the mode never disagree.
        m_mode = id - kRadioOffset;
        // Checks the clicked radio and clears the others in the id range; the radio for 6249 gives
        // back mode 6249.
        platform::CheckRadioButton(GetSafeHwnd(), kIdFirstRadio, kIdLastRadio, id);
        return TRUE;
    }
    return platform::CDialog::OnCommand(wParam, lParam);
}

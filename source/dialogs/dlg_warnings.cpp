/*
 * Shows a warning with a check box that turns it off. The shared base does the work on a reference
 * to the derived class's static switch, and the derived classes supply the template, the text
 * control and the text. The switch does not stop DoModal, so a caller has to ask IsShown first.
 */
#include "source/dialogs/dlg_warnings.h"

#include "platform/ui/controls.h"
#include "source/dialogs/setting_dialog_support.h"
#include "source/twain/text/text_ids.h"

bool CDlgMsg::s_shown = true;
bool CDlgNoFrm::s_shown = true;

// The reference must outlive the dialog; both derived classes pass a static.
CNeverShowDialog::CNeverShowDialog(UINT template_id, platform::CWnd* parent, bool& shown)
    : platform::CDialog(template_id, parent), m_shown(shown) {}

BOOL CNeverShowDialog::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    // Built at run time because the first entry comes from the derived class.
    const dialogs::ControlText texts[] = {
        {text_control(), text_id()},
        {kIdNeverShow, text::kTextNeverShowThisMessage},
        {kIdOk, text::kTextDlgButtonOK},
        {kIdCancel, text::kTextDlgButtonCancel},
    };
    // The holder warning has no Cancel; its text is then simply not set.
    dialogs::set_localised_texts(*this, text::kTextMsgWarning, texts);
    show_check();
    return TRUE;
}

BOOL CNeverShowDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kIdNeverShow && HIWORD(wParam) == BN_CLICKED) {
        // The box is redrawn from the switch, so the two cannot drift apart.
        m_shown = !m_shown;
        show_check();
        return TRUE;
    }
    if (dialogs::end_on_ok_or_cancel(*this, wParam))
        return TRUE;
    return platform::CDialog::OnCommand(wParam, lParam);
}

void CNeverShowDialog::show_check() {
    // The box is ticked while the warning is off.
    platform::CheckDlgButton(GetSafeHwnd(), kIdNeverShow, m_shown ? BST_UNCHECKED : BST_CHECKED);
}

CDlgMsg::CDlgMsg(platform::CWnd* parent) : CNeverShowDialog(kTemplateId, parent, s_shown) {}

int CDlgMsg::text_id() const { return text::kTextResetJobWarning; }

CDlgNoFrm::CDlgNoFrm(platform::CWnd* parent) : CNeverShowDialog(kTemplateId, parent, s_shown) {}

int CDlgNoFrm::text_id() const {
    switch (m_kind) {
    case 1: return text::kTextNoSlideDetectWarning;
    case 2: return text::kTextNoFrameDetectWarning;
    // The strip holder and the negative film holder hold film the same way.
    case 3:
    case 4: return text::kTextNoStripDetectWarning;
    // Reached with kind 0, the value before SetDetectKind is called.
    default: return text::kTextMsgError;
    }
}

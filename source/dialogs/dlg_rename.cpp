#include "source/dialogs/dlg_rename.h"

#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "platform/win/responder.h"
#include "source/dialogs/setting_dialog_support.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

CDlgRename::CDlgRename(platform::CWnd* parent) : platform::CDialog(kTemplateId, parent) {}

BOOL CDlgRename::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    SetWindowText(CLocalizer().GetText(text::kTextRenameImage).c_str());
    // The labels keep the template's words: only the caption is translated.
    platform::SetDlgItemTextA(GetSafeHwnd(), kIdCurrentName, m_name.c_str());
    platform::SetDlgItemTextA(GetSafeHwnd(), kIdNewName, m_name.c_str());
    return TRUE;
}

BOOL CDlgRename::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kIdNewName && HIWORD(wParam) == EN_UPDATE) {
        on_name_typed();
        return TRUE;
    }
    if (dialogs::end_on_ok_or_cancel(*this, wParam))
        return TRUE;
    return platform::CDialog::OnCommand(wParam, lParam);
}

void CDlgRename::on_name_typed() {
    const HWND edit = platform::GetDlgItem(GetSafeHwnd(), kIdNewName);
    // The dialog's own write of the name is not the user's typing.
    if (edit == nullptr || platform::SendMessageA(edit, EM_GETMODIFY, 0, 0) == 0)
        return;
    char typed[kMaxNameLength + 1] = "";
    platform::GetWindowTextA(edit, typed, sizeof typed);
    m_name = typed;
}

void CDlgRename::OnOK() {
    if (m_name.empty()) {
        // An image needs a name: the user is told by ear and may type again.
        platform::MessageBeep(0xFFFFFFFFu);
        return;
    }
    platform::CDialog::OnOK();
}

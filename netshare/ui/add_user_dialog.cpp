/*
 * Runs one round of the dialog: the fields are prepared at the start, OK reads and compares the
 * two passwords, and Cancel clears them. The name carries over from run to run, while the password
 * is wiped at the start of a run and on cancel, so a typed one is kept only after a matching OK.
 */
#include "netshare/ui/add_user_dialog.h"

#include "netshare/nud_records.h"
#include "netshare/ui/page_support.h"
#include "netshare/ui/page_text_ids.h"
#include "platform/ui/controls.h"

namespace netshare {

namespace {

constexpr int kNameLabel = 1032;
constexpr int kPasswordLabel = 1033;
constexpr int kConfirmLabel = 1034;
constexpr int kNameEdit = 1070;
constexpr int kPasswordEdit = 1071;
constexpr int kConfirmEdit = 1072;

}  // namespace

CAddUserDlg::CAddUserDlg(platform::CWnd* parent) : CDialog(kAddUserTemplate, parent) {}

BOOL CAddUserDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    set_item_texts(*this, m_text,
                   {{kNameLabel, kTextAddName},
                    {kPasswordLabel, kTextAddPassword},
                    {kConfirmLabel, kTextAddConfirm},
                    {IDOK, kTextAddAdd},
                    {IDCANCEL, kTextAddCancel}});
    limit_edits(*this, {kNameEdit, kPasswordEdit, kConfirmEdit});
    platform::SetDlgItemTextA(GetSafeHwnd(), kNameEdit, m_name.c_str());
    empty_edits(*this, {kPasswordEdit, kConfirmEdit});
    m_password.wipe();
    return TRUE;
}

void CAddUserDlg::OnOK() {
    m_name = edit_text(*this, kNameEdit);
    // OK with no name counts as a cancel: it clears the password fields and ends with IDCANCEL.
    if (m_name.empty()) {
        OnCancel();
        return;
    }
    SecretText password, confirm;
    take_secret_edit(platform::GetDlgItem(GetSafeHwnd(), kPasswordEdit), password);
    take_secret_edit(platform::GetDlgItem(GetSafeHwnd(), kConfirmEdit), confirm);
    // A mismatch returns without ending the dialog, so the name field keeps its text for another
    // try.
    if (password.text() != confirm.text()) {
        show_message(*this, "Password you typed do not match\nType again", "Add User");
        return;
    }
    m_password.swap(password);
    CDialog::OnOK();
}

void CAddUserDlg::OnCancel() {
    empty_edits(*this, {kPasswordEdit, kConfirmEdit});
    m_password.wipe();
    EndDialog(IDCANCEL);
}

}  // namespace netshare

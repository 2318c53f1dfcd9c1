/*
 * Changes one account's password in a modal run. The host sets the name and the stored entry
 * first; OnInitDialog then fills the controls, and OnOK accepts a new password only after the old
 * one verifies and both new texts agree. On success the new password waits in m_new_password for
 * the host to fetch and wipe. OK and Cancel both finish in end_run, which erases the stored entry,
 * so it must be set again before each run.
 */
#include "netshare/ui/modify_user_dialog.h"

#include <cstring>

#include "netshare/password_entry.h"
#include "netshare/ui/page_support.h"
#include "netshare/ui/page_text_ids.h"
#include "platform/ui/controls.h"

namespace netshare {

namespace {

constexpr int kOldPasswordLabel = 1035;
constexpr int kNameEdit = 1038;
constexpr int kNewPasswordEdit = 1039;
constexpr int kConfirmEdit = 1040;
constexpr int kNameLabel = 1041;
constexpr int kNewPasswordLabel = 1042;
constexpr int kConfirmLabel = 1043;
constexpr int kOldPasswordEdit = 1073;

constexpr char kMismatch[] = "Password you typed do not match\nType again";
constexpr char kWrongOld[] = "Old Password you typed do not match\nType again";
constexpr char kCaption[] = "Modify User";

}  // namespace

CModifyUserDlg::CModifyUserDlg(platform::CWnd* parent) : CDialog(kModifyUserTemplate, parent) {}

// Reads kPasswordEntrySize bytes from entry, which must therefore not be null or shorter.
void CModifyUserDlg::SetStoredPassword(const uint8_t* entry) {
    std::memcpy(m_stored, entry, sizeof m_stored);
}

BOOL CModifyUserDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    empty_edits(*this, {kOldPasswordEdit, kNewPasswordEdit, kConfirmEdit});
    // The member lasts from one run to the next, so a password left from an earlier run must not
    // pass for this one's.
    m_new_password.wipe();
    SetWindowText(m_text.text(kTextModifyTitle).c_str());
    set_item_texts(*this, m_text,
                   {{kNameLabel, kTextModifyName},
                    {kNewPasswordLabel, kTextModifyPassword},
                    {kConfirmLabel, kTextModifyConfirm},
                    {kOldPasswordLabel, kTextModifyOldPassword},
                    {IDOK, kTextModifyModify},
                    {IDCANCEL, kTextModifyCancel}});
    limit_edits(*this, {kOldPasswordEdit, kNewPasswordEdit, kConfirmEdit});
    platform::SetDlgItemTextA(GetSafeHwnd(), kNameEdit, m_name.c_str());
    return TRUE;
}

void CModifyUserDlg::OnOK() {
    if (edit_text(*this, kNameEdit).empty()) {
        OnCancel();
        return;
    }
    SecretText old_password, password, confirm;
    // Reading an edit also empties it, so after either message below the user types all three
    // passwords again.
    take_secret_edit(platform::GetDlgItem(GetSafeHwnd(), kOldPasswordEdit), old_password);
    take_secret_edit(platform::GetDlgItem(GetSafeHwnd(), kNewPasswordEdit), password);
    take_secret_edit(platform::GetDlgItem(GetSafeHwnd(), kConfirmEdit), confirm);
    if (!verify_password(m_stored, old_password.text())) {
        show_message(*this, kWrongOld, kCaption);
        return;
    }
    if (password.text() != confirm.text()) {
        show_message(*this, kMismatch, kCaption);
        return;
    }
    // The local now holds the member's former content, which its destructor wipes on return.
    m_new_password.swap(password);
    end_run(IDOK);
}

void CModifyUserDlg::OnCancel() {
    empty_edits(*this, {kOldPasswordEdit, kNewPasswordEdit, kConfirmEdit});
    m_new_password.wipe();
    end_run(IDCANCEL);
}

void CModifyUserDlg::end_run(int result) {
    // The stored entry is needed only for the check of this run.
    wipe_bytes(m_stored, sizeof m_stored);
    EndDialog(result);
}

}  // namespace netshare

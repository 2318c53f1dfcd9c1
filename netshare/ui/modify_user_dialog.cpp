#include "netshare/ui/modify_user_dialog.h"

namespace netshare {

CModifyUserDlg::CModifyUserDlg(platform::CWnd* parent) : CDialog(kModifyUserTemplate, parent) {}
void CModifyUserDlg::SetStoredPassword(const uint8_t*) {}
BOOL CModifyUserDlg::OnInitDialog() { return CDialog::OnInitDialog(); }
void CModifyUserDlg::OnOK() { CDialog::OnOK(); }
void CModifyUserDlg::OnCancel() { CDialog::OnCancel(); }
void CModifyUserDlg::end_run(int) {}

}  // namespace netshare

#include "netshare/ui/add_user_dialog.h"

namespace netshare {

CAddUserDlg::CAddUserDlg(platform::CWnd* parent) : CDialog(kAddUserTemplate, parent) {}
BOOL CAddUserDlg::OnInitDialog() { return CDialog::OnInitDialog(); }
void CAddUserDlg::OnOK() { CDialog::OnOK(); }
void CAddUserDlg::OnCancel() { CDialog::OnCancel(); }

}  // namespace netshare

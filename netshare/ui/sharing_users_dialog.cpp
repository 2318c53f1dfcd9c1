#include "netshare/ui/sharing_users_dialog.h"

namespace netshare {

CSharingUsersDlg::CSharingUsersDlg(platform::CWnd* parent) : CDialog(kSharingUsersTemplate, parent) {}
void CSharingUsersDlg::SetSharingList(SharedState& state, int scanner_index) {
    m_state = &state;
    m_scanner = scanner_index;
}
void CSharingUsersDlg::SetUsers(SharedState& state) { m_state = &state; }
int CSharingUsersDlg::FindUser(const std::string&) const { return -1; }
BOOL CSharingUsersDlg::OnInitDialog() { return CDialog::OnInitDialog(); }
void CSharingUsersDlg::OnOK() { CDialog::OnOK(); }
BOOL CSharingUsersDlg::OnCommand(WPARAM wParam, LPARAM lParam) { return CDialog::OnCommand(wParam, lParam); }
void CSharingUsersDlg::OnAdd() {}
void CSharingUsersDlg::OnRemove() {}
void CSharingUsersDlg::update_buttons() {}

}  // namespace netshare

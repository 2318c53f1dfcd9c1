#include "netshare/ui/manage_users_page.h"

namespace netshare {

CManageUsersPage::CManageUsersPage() : CDialog(kManageUsersTemplate, nullptr) {}
void CManageUsersPage::SetUsers(SharedState& state) { m_state = &state; }
void CManageUsersPage::SetScanners(SharedState& state) { m_state = &state; }
void CManageUsersPage::SetApplyEnabler(ApplyEnabler enabler) { m_enable_apply = std::move(enabler); }
BOOL CManageUsersPage::OnInitDialog() { return CDialog::OnInitDialog(); }
BOOL CManageUsersPage::PreTranslateMessage(MSG* msg) { return CDialog::PreTranslateMessage(msg); }
BOOL CManageUsersPage::OnCommand(WPARAM wParam, LPARAM lParam) { return CDialog::OnCommand(wParam, lParam); }
BOOL CManageUsersPage::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    return CDialog::OnChildNotify(msg, wParam, lParam, result);
}
LRESULT CManageUsersPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return CDialog::WindowProc(msg, wParam, lParam);
}

}  // namespace netshare

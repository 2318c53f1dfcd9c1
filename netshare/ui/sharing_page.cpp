#include "netshare/ui/sharing_page.h"

namespace netshare {

CSharingPage::CSharingPage() : CDialog(kSharingPageTemplate, nullptr) {}
void CSharingPage::SetUsers(SharedState& state) { m_state = &state; }
void CSharingPage::SetScannerRecord(int index) { m_scanner = index; }
void CSharingPage::SetApplyEnabler(ApplyEnabler enabler) { m_enable_apply = std::move(enabler); }
BOOL CSharingPage::OnInitDialog() { return CDialog::OnInitDialog(); }
BOOL CSharingPage::PreTranslateMessage(MSG* msg) { return CDialog::PreTranslateMessage(msg); }
BOOL CSharingPage::OnCommand(WPARAM wParam, LPARAM lParam) { return CDialog::OnCommand(wParam, lParam); }
void CSharingPage::ShowScanner() {}
void CSharingPage::OnNotShared() {}
void CSharingPage::OnShared() {}
void CSharingPage::OnPermissions() {}
void CSharingPage::enable_sharing_controls(bool) {}

}  // namespace netshare

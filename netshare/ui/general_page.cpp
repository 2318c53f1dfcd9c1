#include "netshare/ui/general_page.h"

namespace netshare {

CGeneralPage::CGeneralPage() : CDialog(kGeneralPageTemplate, nullptr) {}

void CGeneralPage::SetListingRecord(ScannerListRecord record) { m_listing = record; }
void CGeneralPage::SetScannerRecord(int index) { m_scanner = index; }
void CGeneralPage::SetIdTexts(SharedState& state) { m_state = &state; }
void CGeneralPage::SetCapabilitiesCache(SharedState& state) { m_state = &state; }
void CGeneralPage::SetScanners(SharedState& state) { m_state = &state; }
void CGeneralPage::SetModuleIds(UsbAs1394Ids ids) { m_ids = ids; }
void CGeneralPage::SetReadyBound(uint32_t ms) { m_ready_bound_ms = ms; }

int CGeneralPage::QueryCapabilities(const ScannerListRecord&, ScannerCapabilities* out) {
    *out = ScannerCapabilities{};
    return 0;
}

BOOL CGeneralPage::OnInitDialog() { return CDialog::OnInitDialog(); }
BOOL CGeneralPage::PreTranslateMessage(MSG* msg) { return CDialog::PreTranslateMessage(msg); }
void CGeneralPage::ShowCapabilities(const ScannerCapabilities& caps) { m_shown = caps; }
bool CGeneralPage::copy_scanner(ScannerRecord*) const { return false; }

}  // namespace netshare

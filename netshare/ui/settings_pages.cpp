/*
 * Owns the page objects, hands them the shared state, the Apply callback and the scanner index,
 * and makes their windows on request. The objects outlive their windows, so the setters can run
 * before a window exists.
 */
#include "netshare/ui/settings_pages.h"

#include <mutex>

namespace netshare {

void SettingsPages::set_links(const UiLinks& links, ApplyEnabler enable_apply) {
    // Without a state no page receives anything, the module ids and the Apply callback included.
    if (links.state == nullptr)
        return;
    SharedState& state = *links.state;
    m_manage.SetUsers(state);
    m_manage.SetScanners(state);
    m_manage.SetApplyEnabler(enable_apply);
    m_sharing.SetUsers(state);
    m_sharing.SetApplyEnabler(enable_apply);
    m_general.SetScanners(state);
    m_general.SetIdTexts(state);
    m_general.SetCapabilitiesCache(state);
    m_general.SetModuleIds(links.module_ids);
}

void SettingsPages::set_listing_record(const ScannerListRecord& record) {
    m_general.SetListingRecord(record);
}

void SettingsPages::set_current_scanner(int index) {
    m_general.SetScannerRecord(index);
    m_sharing.SetScannerRecord(index);
}

platform::CWnd* SettingsPages::create(Tab tab, platform::CWnd* parent) {
    platform::CDialog* page = tab == kGeneral ? static_cast<platform::CDialog*>(&m_general)
                              : tab == kSharing ? static_cast<platform::CDialog*>(&m_sharing)
                                                : static_cast<platform::CDialog*>(&m_manage);
    // A page object holds one window at a time, so one left from an earlier creation goes first.
    if (page->GetSafeHwnd() != nullptr)
        page->DestroyWindow();
    if (!page->Create(page->template_id(), parent))
        return nullptr;
    return page;
}

}  // namespace netshare

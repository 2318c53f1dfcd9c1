/*
 * Draws its own tab labels and swaps the page windows when the user picks another tab. The notice
 * before a change records the old tab, and the notice after it hides that tab's page and shows the
 * new one. While m_free is false, a pick is turned back to the Manage tab.
 */
#include "netshare/ui/settings_tab_ctrl.h"

#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window.h"

namespace netshare {

void CSettingsTabCtrl::AddPage(platform::CWnd* page, int index, const char* text) {
    platform::TCITEMA item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    // Inserting an item only reads the text; the field is not const because the same structure
    // also receives text in queries.
    item.pszText = const_cast<char*>(text);
    item.lParam = reinterpret_cast<LPARAM>(page);
    InsertItem(index, &item);
    // A null page is stored as well, so that list positions keep matching the tab indexes.
    m_pages.push_back(page);
    if (page == nullptr || page->GetSafeHwnd() == nullptr)
        return;
    page->SetWindowPos(nullptr, 4, 28, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    page->ShowWindow(SW_HIDE);
}

// Gives null for an index outside the list, such as the -1 that GetCurSel returns when no tab is
// selected.
platform::CWnd* CSettingsTabCtrl::page(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_pages.size())
        return nullptr;
    return m_pages[static_cast<size_t>(index)];
}

void CSettingsTabCtrl::DrawItem(platform::LPDRAWITEMSTRUCT item) {
    // An itemID of 0xFFFFFFFF stands for no item and turns into -1 here.
    if (item == nullptr || static_cast<int>(item->itemID) < 0)
        return;
    const int index = static_cast<int>(item->itemID);
    char text[64] = {};
    platform::TCITEMA query{};
    query.mask = TCIF_TEXT;
    query.pszText = text;
    query.cchTextMax = sizeof text;
    GetItem(index, &query);
    const HDC dc = item->hDC;
    const int saved = platform::SaveDC(dc);
    RECT area = item->rcItem;
    area.top += platform::GetSystemMetrics(SM_CYEDGE);
    platform::FillRect(dc, &area, platform::GetSysColorBrush(COLOR_BTNFACE));
    const bool usable = m_free || index == kManageTab;
    platform::SetTextColor(dc, platform::GetSysColor(usable ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    platform::SetBkMode(dc, TRANSPARENT);
    RECT box = item->rcItem;
    platform::DrawTextA(dc, text, -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    platform::RestoreDC(dc, saved);
}

void CSettingsTabCtrl::OnSelChange() {
    m_current = GetCurSel();
    // The control has already moved to the new tab when this notice arrives, so the selection must
    // be set back explicitly.
    if (!m_free) {
        // Only Manage can be chosen; the pages stay as they are.
        SetCurSel(kManageTab);
        m_current = kManageTab;
        return;
    }
    // Going from tab 0 to tab 1, m_previous is 0 and m_current is 1, so page 0 is hidden and page
    // 1 shown.
    if (platform::CWnd* old_page = page(m_previous))
        old_page->ShowWindow(SW_HIDE);
    if (platform::CWnd* new_page = page(m_current))
        new_page->ShowWindow(SW_SHOW);
}

BOOL CSettingsTabCtrl::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == WM_NOTIFY && lParam != 0) {
        const auto* header = reinterpret_cast<const platform::NMHDR*>(lParam);
        if (header->hwndFrom == GetSafeHwnd()) {
            if (header->code == TCN_SELCHANGING) {
                // The old tab can be read only now; by TCN_SELCHANGE, GetCurSel already returns
                // the new one.
                m_previous = GetCurSel();
                if (result != nullptr)
                    *result = FALSE;  // the change may go ahead
                return TRUE;
            }
            if (header->code == TCN_SELCHANGE) {
                OnSelChange();
                if (result != nullptr)
                    *result = 0;
                return TRUE;
            }
        }
    }
    return platform::CTabCtrl::OnChildNotify(msg, wParam, lParam, result);
}

}  // namespace netshare

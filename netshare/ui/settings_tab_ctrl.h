// CSettingsTabCtrl: the settings dialog's owner-drawn tabs, each holding a
// page window. While the tabs are not free only the Manage tab can be
// chosen, and the others are drawn in grey text.
#pragma once

#include <vector>

#include "platform/ui/control_wrappers.h"

namespace netshare {

class CSettingsTabCtrl : public platform::CTabCtrl {
public:
    static constexpr int kManageTab = 2;

    // Adds tab index with text, holding page, which moves to (4, 28) of
    // the tab control's client area and is hidden.
    void AddPage(platform::CWnd* page, int index, const char* text);
    // The page of a tab; null for none.
    platform::CWnd* page(int index) const;
    void set_free(bool free) { m_free = free; }
    bool free() const { return m_free; }
    // Forgets the pages, whose windows die with the dialog.
    void clear_pages() { m_pages.clear(); }

    void DrawItem(platform::LPDRAWITEMSTRUCT item) override;
    BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void OnSelChange();

    std::vector<platform::CWnd*> m_pages;
    int m_previous = -1;
    int m_current = -1;
    bool m_free = false;
};

}  // namespace netshare

// The settings dialog's three pages as the dialog hosts them: made as
// children of its tab control, given the shared state, the current scanner
// (an index, looked up at each use), the listing record of the selected
// scanner and the call that enables Apply.
#pragma once

#include "interfaces/scanner_list.h"
#include "netshare/ui/general_page.h"
#include "netshare/ui/manage_users_page.h"
#include "netshare/ui/page_links.h"
#include "netshare/ui/sharing_page.h"
#include "netshare/ui/ui_links.h"

namespace netshare {

class SettingsPages {
public:
    enum Tab : int { kGeneral = 0, kSharing = 1, kManage = 2 };

    void set_links(const UiLinks& links, ApplyEnabler enable_apply);
    void set_listing_record(const ScannerListRecord& record);
    // The scanner's index goes to the General and Sharing pages when the
    // array has records and the index is not -1.
    void set_current_scanner(int index);
    // Makes the page's window as a child of parent; null when it cannot.
    platform::CWnd* create(Tab tab, platform::CWnd* parent);

    CGeneralPage& general() { return m_general; }
    CSharingPage& sharing() { return m_sharing; }
    CManageUsersPage& manage() { return m_manage; }

private:
    CGeneralPage m_general;
    CSharingPage m_sharing;
    CManageUsersPage m_manage;
};

}  // namespace netshare

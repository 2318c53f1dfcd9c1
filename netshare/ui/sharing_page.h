// CSharingPage: the settings dialog's second page, which shows the selected
// scanner's id and name and whether it is shared, and opens the sharing
// users dialog on its sharing list.
#pragma once

#include "netshare/loc_text.h"
#include "netshare/ui/page_links.h"
#include "netshare/ui/sharing_users_dialog.h"
#include "platform/ui/dialog.h"

namespace netshare {

inline constexpr UINT kSharingPageTemplate = 134;

class CSharingPage : public platform::CDialog {
public:
    CSharingPage();

    // Set by the settings dialog before the page's window is created.
    void SetUsers(SharedState& state);
    // An index into the scanner array of the state given to SetUsers, -1
    // for none; the record is looked up at each use.
    void SetScannerRecord(int index);
    void SetApplyEnabler(ApplyEnabler enabler);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    void OnOK() override {}
    void OnCancel() override {}

protected:
    // Paints the scanner picture over the page.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowScanner();
    void OnNotShared();
    void OnShared();
    void OnPermissions();
    void enable_sharing_controls(bool enable);

    SharedState* m_state = nullptr;
    int m_scanner = -1;
    ApplyEnabler m_enable_apply;
    CLocText m_text;
};

}  // namespace netshare

// CManageUsersPage: the settings dialog's third page, which lists the
// accounts, adds, removes and modifies them through the user dialogs, and
// edits each account's Scan, Manage and Offline rights. Rows carry the
// index their account had when the row was added; every use checks it.
#pragma once

#include <cstdint>
#include <string>

#include "netshare/loc_text.h"
#include "netshare/password_entry.h"
#include "netshare/ui/add_user_dialog.h"
#include "netshare/ui/allow_deny_list_box.h"
#include "netshare/ui/modify_user_dialog.h"
#include "netshare/ui/page_links.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_wrappers.h"

namespace netshare {

inline constexpr UINT kManageUsersTemplate = 135;
// The strip of the user list's pictures, 18 pixels each, on magenta.
inline constexpr UINT kUserImagesBitmap = 149;

class CManageUsersPage : public platform::CDialog {
public:
    CManageUsersPage();

    // Set by the settings dialog before the page's window is created.
    void SetUsers(SharedState& state);
    void SetScanners(SharedState& state);
    void SetApplyEnabler(ApplyEnabler enabler);
    // The digest cost of new entries (tests pass a low one).
    void set_digest_cost(uint8_t cost) { m_digest_cost = cost; }

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}

    // For the tests and the snapshots.
    CAllowDenyListBox& permission_box() { return m_permissions; }
    platform::CListCtrl& user_list() { return m_list; }
    CAddUserDlg& add_dialog() { return m_add; }
    CModifyUserDlg& modify_dialog() { return m_modify; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void OnUserSelected();
    void ShowPermissions(uint16_t bits);
    void OnAllowClicked();
    void OnDenyClicked();
    void SetPermissionBit(int line, bool set);
    void OnAdd();
    void OnRemove();
    void OnModify();
    void update_buttons();
    std::string marked_name() const;
    int marked_row() const;

    platform::CListCtrl m_list;
    CAllowDenyListBox m_permissions;
    platform::CImageList m_images;
    CAddUserDlg m_add;
    CModifyUserDlg m_modify;
    char m_line_texts[3][260] = {};
    SharedState* m_state = nullptr;
    ApplyEnabler m_enable_apply;
    uint8_t m_digest_cost = kDefaultDigestCost;
    CLocText m_text;
};

}  // namespace netshare

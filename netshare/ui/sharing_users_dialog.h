// CSharingUsersDlg: the modal dialog that chooses which accounts may use a
// scanner: the sharing box and the box of the accounts still available.
// The list it edits is a scanner's sharing list inside the shared state,
// found by the scanner's index at each use.
#pragma once

#include <string>
#include <vector>

#include "netshare/loc_text.h"
#include "netshare/shared_state.h"
#include "platform/ui/dialog.h"

namespace netshare {

inline constexpr UINT kSharingUsersTemplate = 156;

class CSharingUsersDlg : public platform::CDialog {
public:
    explicit CSharingUsersDlg(platform::CWnd* parent = nullptr);

    // The sharing list of the scanner at index in state's scanner array.
    void SetSharingList(SharedState& state, int scanner_index);
    void SetUsers(SharedState& state);

    // The index of the first account named exactly name, -1 when none.
    int FindUser(const std::string& name) const;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void OnAdd();
    void OnRemove();
    void update_buttons();
    // The scanner's sharing list, null when the index no longer names a
    // scanner; with the state's lock held.
    std::vector<std::string>* sharing_list_locked();
    int find_user_locked(const std::string& name) const;

    SharedState* m_state = nullptr;
    int m_scanner = -1;
    CLocText m_text;
};

}  // namespace netshare

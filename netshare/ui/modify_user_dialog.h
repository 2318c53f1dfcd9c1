// CModifyUserDlg: the modal dialog that changes an account's password after
// checking the old one against the stored entry. Typed passwords are held
// only until the page has made the new digest entry.
#pragma once

#include <cstdint>
#include <string>

#include "netshare/loc_text.h"
#include "netshare/nud_records.h"
#include "netshare/ui/secret_text.h"
#include "platform/ui/dialog.h"

namespace netshare {

inline constexpr UINT kModifyUserTemplate = 155;

class CModifyUserDlg : public platform::CDialog {
public:
    explicit CModifyUserDlg(platform::CWnd* parent = nullptr);

    void SetName(const std::string& name) { m_name = name; }
    // The stored entry the old password is checked against (a copy, wiped
    // when the run ends).
    void SetStoredPassword(const uint8_t* entry);
    const std::string& GetName() const { return m_name; }
    const SecretText& GetNewPassword() const { return m_new_password; }
    void wipe_password() { m_new_password.wipe(); }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void end_run(int result);

    std::string m_name;
    uint8_t m_stored[kPasswordEntrySize] = {};
    SecretText m_new_password;
    CLocText m_text;
};

}  // namespace netshare

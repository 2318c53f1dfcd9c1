// CAddUserDlg: the modal dialog that asks for a new account's name and its
// password twice. The typed password is held only until the page has made
// its digest entry; every buffer that held it is wiped.
#pragma once

#include <string>

#include "netshare/loc_text.h"
#include "netshare/ui/secret_text.h"
#include "platform/ui/dialog.h"

namespace netshare {

inline constexpr UINT kAddUserTemplate = 168;

class CAddUserDlg : public platform::CDialog {
public:
    explicit CAddUserDlg(platform::CWnd* parent = nullptr);

    // The name typed in the last run; it is offered again at the next one.
    const std::string& GetName() const { return m_name; }
    void set_name(const std::string& name) { m_name = name; }
    // The password of the last run that ended with OK; wipe it once used.
    const SecretText& GetPassword() const { return m_password; }
    void wipe_password() { m_password.wipe(); }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    std::string m_name;
    SecretText m_password;
    CLocText m_text;
};

}  // namespace netshare

// QVgError: the modal dialog that explains a device state (an engine status
// of 1 or more) with a problem text and numbered remedies.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

class QVgError : public platform::CDialog {
public:
    explicit QVgError(platform::CWnd* parent);

    // The code shown in place of the reported status (shell_services.h).
    void SetErrorCode(int code) { m_code = code; }

    BOOL OnInitDialog() override;

    // The problem and remedy texts of a code; platform is GetOsPlatform's
    // code. A code without a problem text gets the generic error text with
    // its number, so the dialog never stands empty.
    static std::string ProblemText(int code);
    static std::string RemedyText(int code, int platform);

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    int m_code = 0;
};

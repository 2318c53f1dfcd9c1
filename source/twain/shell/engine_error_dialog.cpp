#include "source/twain/shell/engine_error_dialog.h"

#include <cstdio>

#include "source/twain/shell/message_boxes.h"
#include "source/twain/shell/shell_services.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/os_platform.h"

namespace {

constexpr UINT kTemplate = 385;
constexpr int kProblemControl = 20284;
constexpr int kRemedyControl = 20286;
constexpr int kGroupMessage = 22339;
constexpr int kGroupSolution = 22338;
constexpr int kOkButton = 22000;
constexpr int kDiagnoseButton = 22011;

std::string text_of(int id) {
    return CLocalizer().GetText(id);
}

std::string numbered(int n, int text_id) {
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "   %d. ", n);
    return prefix + text_of(text_id);
}

void set_item_text(platform::CWnd& dialog, int id, const std::string& text) {
    if (platform::CWnd* item = dialog.GetDlgItem(id))
        item->SetWindowText(text.c_str());
}

}  // namespace

QVgError::QVgError(platform::CWnd* parent) : platform::CDialog(kTemplate, parent) {}

std::string QVgError::ProblemText(int code) {
    switch (code) {
    case 1:
    case 4: return TextOrGenericError(21209);
    case 2:
    case 3: return TextOrGenericError(21210);
    case 5: return TextOrGenericError(21208);
    case 6: return TextOrGenericError(61206);
    default: break;
    }
    // No problem text of its own: the generic text names the code.
    std::string generic = text_of(kGenericErrorTextId);
    if (generic.empty())
        generic = "Error";
    return generic + " (" + std::to_string(code) + ")";
}

std::string QVgError::RemedyText(int code, int platform) {
    switch (code) {
    case 1:
    case 4: {
        std::string list = text_of(21234) + numbered(1, 21235) + numbered(2, 21237) + numbered(3, 21238);
        if (platform != 0)
            list += numbered(4, 21239);
        return list;
    }
    case 2:
    case 3: return text_of(21242);
    case 5: return text_of(21233);
    default: return std::string();
    }
}

BOOL QVgError::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kOkButton && HIWORD(wParam) == BN_CLICKED) {
        OnOK();
        return TRUE;
    }
    return platform::CDialog::OnCommand(wParam, lParam);
}

BOOL QVgError::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    const int code = m_code != 0 ? m_code : shell_reported_status();
    SetWindowText(TextOrGenericError(kGenericErrorTextId).c_str());
    set_item_text(*this, kGroupMessage, text_of(22339));
    set_item_text(*this, kGroupSolution, text_of(22338));
    set_item_text(*this, kOkButton, text_of(22000));
    set_item_text(*this, kDiagnoseButton, text_of(22011));
    set_item_text(*this, kProblemControl, ProblemText(code));
    set_item_text(*this, kRemedyControl, RemedyText(code, GetOsPlatform()));
    platform::CRect r;
    GetWindowRect(&r);
    MoveWindow((platform::GetSystemMetrics(SM_CXFULLSCREEN) - r.Width()) / 2,
               (platform::GetSystemMetrics(SM_CYFULLSCREEN) - r.Height()) / 2, r.Width(), r.Height());
    return TRUE;
}

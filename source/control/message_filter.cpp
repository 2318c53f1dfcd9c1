// The control window's pre-filter of every message the data source's
// windows get from the host's loop: tooltips, the Delete key, a status
// window left over, and the system menu commands of the whole window set.
#include "source/control/ventora_control.h"

#include <strings.h>

#include "platform/ui/window.h"
#include "source/control/control_panel.h"
#include "source/twain/shell/status_window.h"
#include "source/twain/widgets/tool_tip.h"

namespace {

constexpr UINT kDeleteFrame = 32804;
constexpr UINT kExit = 32799;

// Delete typed into an edit field (the panel's values, a dialog's) edits
// that text; only elsewhere is it the key that deletes the current frame.
bool is_edit_field(HWND window) {
    char name[16] = {};
    return window != nullptr && platform::GetClassNameA(window, name, sizeof name) > 0 &&
           strcasecmp(name, "Edit") == 0;
}

}  // namespace

bool QVgVentoraControl::owns_window(HWND window) const {
    if (window == nullptr)
        return false;
    if (window == GetSafeHwnd())
        return true;
    for (HWND owned : {m_preview_frame, m_control_panel, m_job_list_window, m_info_window}) {
        if (owned != nullptr && window == owned)
            return true;
    }
    return false;
}

BOOL QVgVentoraControl::PreTranslateMessage(MSG* message) {
    if (message == nullptr)
        return 0;
    QVgToolTip* tooltip = GetToolTip();
    if (IsTipEnabled() && tooltip != nullptr && tooltip->GetSafeHwnd() != nullptr)
        tooltip->RelayEvent(message);
    if (WindowsExist() && message->message == WM_KEYDOWN && message->wParam == VK_DELETE &&
        !is_edit_field(message->hwnd))
        DispatchCommand(kDeleteFrame);
    if (m_status_window != nullptr && m_status_window->GetSafeHwnd() != nullptr && !IsPreviewRunning() &&
        !IsScanning() && m_status_window->IsWindowVisible())
        m_status_window->ShowWindow(SW_HIDE);

    // Only a system command, of this window or one it owns: another
    // message whose first parameter happens to equal one is no command.
    // The owned windows follow this one (the window layer moves them).
    if (message->message == WM_SYSCOMMAND && owns_window(message->hwnd)) {
        switch (message->wParam & 0xFFF0) {
        case SC_SIZE:
        case SC_MOVE:
            return ShowWindow(SW_SHOW);
        case SC_MINIMIZE:
            return ShowWindow(SW_MINIMIZE);
        case SC_MAXIMIZE:
            return ShowWindow(SW_RESTORE);
        case SC_CLOSE:
            return DispatchCommand(kExit);
        default:
            break;
        }
    }
    return platform::CFrameWnd::PreTranslateMessage(message);
}

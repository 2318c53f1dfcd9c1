// CFrameWnd: a top-level window made through CWnd::CreateEx, and its
// command routing: the active view, the frame, the application.
#include "platform/ui/afx.h"

namespace platform {

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BOOL CFrameWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CWnd* parent,
                       LPCSTR menuName, DWORD exStyle, void* context) {
    if (className == nullptr)
        className = AfxRegisterWndClass(CS_DBLCLKS);
    // Menus are not loaded yet: a frame's menu bar has no part in the window
    // layer so far, so menuName is accepted and left unused.
    return CreateEx(exStyle, className, title, style, rect, parent, 0, context);
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    if (m_active_view != nullptr && m_active_view != this &&
        m_active_view->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->OnCmdMsg(id, code, extra, handlerInfo);
}

}  // namespace platform

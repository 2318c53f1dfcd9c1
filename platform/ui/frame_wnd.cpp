// CFrameWnd: a top-level window made through CWnd::CreateEx, and its
// command routing: the active view, the frame, the application.
#include "platform/ui/afx.h"

namespace platform {

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BOOL CFrameWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CWnd* parent,
                       LPCSTR menuName, DWORD exStyle, void* context) {
    if (className == nullptr)
        className = AfxRegisterWndClass(CS_DBLCLKS);
    // The menu goes in through the id slot, which a top-level window keeps
    // its menu in; menu handles fit in 32 bits.
    HMENU menu = menuName != nullptr ? LoadMenuA(AfxGetInstanceHandle(), menuName) : nullptr;
    if (CreateEx(exStyle, className, title, style, rect, parent,
                 static_cast<UINT>(reinterpret_cast<uintptr_t>(menu)), context))
        return TRUE;
    if (menu != nullptr)
        DestroyMenu(menu);
    return FALSE;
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

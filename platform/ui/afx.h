// The thin class layer over the window layer: CWnd and CFrameWnd bound to
// their handles, command routing up the parent chain, the application
// object, generated window classes and the rectangle helpers.
#pragma once

#include <string>

#include "platform/ui/afx_menu.h"
#include "platform/ui/cursors.h"
#include "platform/ui/cmd_target.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/messages.h"
#include "platform/ui/rect_ops.h"
#include "platform/ui/resources.h"
#include "platform/ui/timers.h"
#include "platform/ui/window.h"
#include "platform/win/types.h"

// The string that names the application when CWinApp gets no name.
#define AFX_IDS_APP_TITLE 0xE000

namespace platform {

struct SCROLLINFO;  // controls.h

class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x_, int y_) : POINT{x_, y_} {}
    CPoint(const POINT& p) : POINT(p) {}
};

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int cx_, int cy_) : SIZE{cx_, cy_} {}
    CSize(const SIZE& s) : SIZE(s) {}
};

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    CRect(POINT topLeft, SIZE size)
        : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void InflateRect(int dx, int dy) { ::platform::InflateRect(this, dx, dy); }
    void DeflateRect(int dx, int dy) { ::platform::InflateRect(this, -dx, -dy); }
    BOOL IntersectRect(const RECT* a, const RECT* b) { return ::platform::IntersectRect(this, a, b); }
    BOOL UnionRect(const RECT* a, const RECT* b) { return ::platform::UnionRect(this, a, b); }
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    operator RECT*() { return this; }
    operator const RECT*() const { return this; }
    bool operator==(const RECT& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const RECT& o) const { return !(*this == o); }
};

class CWnd : public CCmdTarget {
public:
    CWnd();
    virtual ~CWnd();  // destroys a window still attached
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return GetSafeHwnd(); }
    // The object bound to hwnd; for a window made elsewhere, a wrapper that
    // the layer owns and keeps while the window lives. Null for null or a
    // dead handle.
    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromHandlePermanent(HWND hwnd);  // bound objects only

    // The window is bound to this object before WM_NCCREATE.
    virtual BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style,
                          const RECT& rect, CWnd* parent, UINT id, LPVOID param = nullptr);
    virtual BOOL Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, void* context = nullptr);
    BOOL Attach(HWND hwnd);
    HWND Detach();
    // Binds this object to the parent's child with the id (a control of a
    // dialog template) and routes the control's messages through
    // WindowProc, whose default is the control's own procedure.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);

    // Default: WM_CREATE, WM_DESTROY, WM_NCDESTROY, WM_TIMER, WM_COMMAND and
    // WM_SYSCOMMAND to the handlers below, everything else to DefWindowProc.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Runs after WM_NCDESTROY, once the object is unbound; a class that
    // owns itself deletes itself here. The base does nothing.
    virtual void PostNcDestroy();
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

    BOOL ShowWindow(int cmd);
    BOOL MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE);
    BOOL MoveWindow(const RECT* rect, BOOL repaint = TRUE);
    void SetWindowText(LPCSTR text);
    int GetWindowText(LPSTR buffer, int size) const;
    void GetWindowText(std::string& out) const;
    int GetWindowTextLength() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    virtual BOOL DestroyWindow();
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse_ms, TIMERPROC proc = nullptr);
    BOOL KillTimer(UINT_PTR id);
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    HICON SetIcon(HICON icon, BOOL big);
    HICON GetIcon(BOOL big) const;
    void BringWindowToTop();
    void GetWindowRect(RECT* rect) const;
    void GetClientRect(RECT* rect) const;
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    CWnd* SetFocus();
    CWnd* GetParent() const;
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void UpdateWindow();
    void ScreenToClient(POINT* point) const;
    void ScreenToClient(RECT* rect) const;
    void ClientToScreen(POINT* point) const;
    void ClientToScreen(RECT* rect) const;
    // The window's own scroll bars (SB_HORZ, SB_VERT).
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
    int GetScrollPos(int bar) const;
    void SetScrollRange(int bar, int min, int max, BOOL redraw = TRUE);
    BOOL SetScrollInfo(int bar, const SCROLLINFO* info, BOOL redraw = TRUE);
    void ShowScrollBar(UINT bar, BOOL show = TRUE);
    // The menu bar and the system menu, as temporary wrappers (cmenu.cpp).
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* menu);
    CMenu* GetSystemMenu(BOOL revert) const;
    void DrawMenuBar();
    BOOL GetScrollInfo(int bar, SCROLLINFO* info, UINT mask = 0x17 /* SIF_ALL */) const;
    void GetScrollRange(int bar, int* min, int* max) const;
    BOOL SetForegroundWindow();
    // Points or a rectangle from this window's client coordinates to to's
    // (null: the screen).
    void MapWindowPoints(const CWnd* to, POINT* points, UINT count) const;
    void MapWindowPoints(const CWnd* to, RECT* rect) const;

    // A parent offers WM_DRAWITEM and WM_NOTIFY to the bound object of the
    // control they concern first; TRUE (with *result) means it took them.
    virtual BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // Z-order places for SetWindowPos.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

protected:
    virtual int OnCreate(LPCREATESTRUCT cs);          // -1 fails the creation
    virtual void OnDestroy();
    virtual void OnNcDestroy();                       // unbinds, then PostNcDestroy
    virtual void OnTimer(UINT_PTR id);
    // TRUE when handled; an unhandled command goes on to the parent window.
    // The base offers it to OnCmdMsg (id, notification code).
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual void OnSysCommand(UINT id, LPARAM lParam);  // base: DefWindowProc

private:
    friend struct cwnd_binding;
    explicit CWnd(HWND place) : m_hWnd(place), m_is_place(true) {}
    WNDPROC m_super_proc = nullptr;  // the class procedure this object wraps
    bool m_is_place = false;         // one of the z-order places above
};

// Offers msg to PreTranslateMessage of each bound window from msg->hwnd up
// through its parents (and owners); TRUE when one of them took it. Hosts
// install it, or their own filter, with set_pre_translate_hook.
BOOL walk_pre_translate_tree(MSG* msg);

class CFrameWnd : public CWnd {
public:
    BOOL Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect,
                CWnd* parent = nullptr, LPCSTR menuName = nullptr, DWORD exStyle = 0,
                void* context = nullptr);
    // CWnd's child-window form stays callable beside the frame form.
    using CWnd::Create;
    static const CRect rectDefault;  // CW_USEDEFAULT everywhere

    // A command goes to the active view first, then the frame's own table,
    // then the application's.
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    // The view need not have a window; null for none.
    void SetActiveView(CWnd* view) { m_active_view = view; }
    CWnd* GetActiveView() const { return m_active_view; }

private:
    CWnd* m_active_view = nullptr;
};

// Registers (once) and names a window class for these arguments; the same
// arguments give the same name, which stays valid for the process.
LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, void* background = nullptr,
                           HICON icon = nullptr);

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCSTR appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }

    // The given name, else string AFX_IDS_APP_TITLE of the instance once
    // known; null while neither exists.
    LPCSTR m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    CWnd* m_pMainWnd = nullptr;

    void load_app_name();  // retries the string table lookup

private:
    std::string m_app_name;
    bool m_name_given = false;
};

CWinApp* AfxGetApp();
BOOL AfxWinInit(HINSTANCE instance, HINSTANCE prev, LPSTR cmdLine, int show);
HINSTANCE AfxGetInstanceHandle();
void AfxSetInstanceHandle(HINSTANCE instance);

}  // namespace platform

// CWnd: creation through the window layer, the default message routing and
// the thin wrappers over the window calls.
#include "platform/ui/afx.h"

#include <climits>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/cwnd_map.h"
#include "platform/ui/paint.h"

namespace platform {

// Ties a CWnd object to one window handle and turns that window's messages into method calls.
// CreateEx, Attach and SubclassDlgItem bind a handle through cwnd_binding; Detach, WM_NCDESTROY or
// the destructor unbinds it. WindowProc first offers owner-draw and notify messages to the child
// they concern, then calls a handler method or DefWindowProc. The remaining methods mostly pass
// m_hWnd on to the window layer. Destroying the window can delete the object too, so paths that
// may do so read the members they need beforehand.
const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

namespace {

// One side of a rectangle as a position and a length; CW_USEDEFAULT stays
// CW_USEDEFAULT instead of overflowing the subtraction.
void span(LONG low, LONG high, int& position, int& length) {
    // Tested before the subtraction because CW_USEDEFAULT is a marker, not a coordinate; a length
    // computed from it would mean nothing.
    if (low == CW_USEDEFAULT) {
        position = CW_USEDEFAULT;
        length = CW_USEDEFAULT;
        return;
    }
    position = low;
    // Widened to 64 bits because two LONGs can differ by more than an int holds. Sides 10 and 110
    // give length 100, reversed sides give 0, and an oversized difference is capped at INT_MAX.
    const long long difference = static_cast<long long>(high) - low;
    length = difference < 0 ? 0 : (difference > INT_MAX ? INT_MAX : static_cast<int>(difference));
}

}  // namespace

CWnd::CWnd() = default;

// Destroys the window if it is still bound to this object. To keep a window alive past its object,
// call Detach first: m_hWnd is then null and nothing happens here. Derived parts are already gone
// at this point, so messages sent during the destruction reach CWnd's own handlers, and a derived
// PostNcDestroy that deletes the object does not run a second time.
CWnd::~CWnd() {
    if (m_is_place || m_hWnd == nullptr)
        return;
    const HWND hwnd = m_hWnd;
    // The handle may be dead or bound to another object by now, and then it is not this object's
    // to destroy.
    if (FromHandlePermanent(hwnd) == this && IsWindow(hwnd))
        ::platform::DestroyWindow(hwnd);  // unbinds through WM_NCDESTROY
    // Uses the saved handle, since OnNcDestroy has cleared m_hWnd if the window was destroyed just
    // above. This call covers the path where it was not.
    cwnd_binding::unbind(this, hwnd);
    m_hWnd = nullptr;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
    // One object holds one window, so a second creation is refused while the first is bound.
    if (m_hWnd != nullptr)
        return FALSE;
    int x, y, w, h;
    span(rect.left, rect.right, x, w);
    span(rect.top, rect.bottom, y, h);
    // A default left edge makes the top default as well, whatever rect.top holds; the height still
    // comes from the rectangle.
    if (x == CW_USEDEFAULT)
        y = CW_USEDEFAULT;
    // The hook binds this object while CreateWindowExA is still running, so that messages sent
    // during creation, WM_CREATE among them, can reach WindowProc. Binding after the return would
    // miss them.
    set_next_create_hook(&cwnd_binding::bind_and_subclass, this);
    const HWND hwnd = CreateWindowExA(exStyle, className, title, style, x, y, w, h,
                                      parent != nullptr ? parent->m_hWnd : nullptr,
                                      reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)),
                                      AfxGetInstanceHandle(), param);
    set_next_create_hook(nullptr, nullptr);  // in case creation failed early
    // A failed creation has run PostNcDestroy, which may have deleted this.
    return hwnd != nullptr ? TRUE : FALSE;
}

BOOL CWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, void* context) {
    // Always makes a child window: WS_POPUP is removed because it contradicts WS_CHILD. Callers
    // that need a popup or a top-level window use CreateEx.
    return CreateEx(0, className, title, (style & ~WS_POPUP) | WS_CHILD, rect, parent, id, context);
}

BOOL CWnd::Attach(HWND hwnd) {
    // Both sides must be free: this object has no window yet, and the window belongs to no other
    // permanent object. Otherwise two objects would claim one handle.
    if (m_hWnd != nullptr || !IsWindow(hwnd) || FromHandlePermanent(hwnd) != nullptr)
        return FALSE;
    cwnd_binding::bind(this, hwnd);
    return TRUE;
}

// Takes over a control that already exists, such as one made from a dialog template. A null parent
// or an unknown id gives FALSE, as does an object or control that is already bound.
BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    const HWND hwnd = parent != nullptr ? ::platform::GetDlgItem(parent->GetSafeHwnd(), static_cast<int>(id)) : nullptr;
    if (m_hWnd != nullptr || hwnd == nullptr || FromHandlePermanent(hwnd) != nullptr)
        return FALSE;
    cwnd_binding::bind_and_subclass(hwnd, this);
    return TRUE;
}

// Gives the window up without destroying it and returns its handle, or null if there was none. The
// caller is then responsible for the window.
HWND CWnd::Detach() {
    const HWND hwnd = m_hWnd;
    if (hwnd != nullptr)
        cwnd_binding::unbind(this, hwnd);
    m_hWnd = nullptr;
    return hwnd;
}

namespace {

constexpr UINT kMenuItem = 1;  // ODT_MENU: a menu's item, not a control

// The control a WM_DRAWITEM, WM_MEASUREITEM or WM_NOTIFY speaks of; a
// measured control is known only by its id among the parent's children.
HWND notifying_control(HWND parent, UINT msg, LPARAM lParam) {
    if (lParam == 0)
        return nullptr;
    if (msg == WM_DRAWITEM)
        return reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
    if (msg == WM_NOTIFY)
        return reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
    // MEASUREITEMSTRUCT has no window handle, so the control is looked up by CtlID. Menu items are
    // left out because their CtlID names no control and could match a child by chance.
    if (msg == WM_MEASUREITEM) {
        const auto* measure = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
        return measure->CtlType != kMenuItem ? ::platform::GetDlgItem(parent, static_cast<int>(measure->CtlID))
                                             : nullptr;
    }
    return nullptr;
}

}  // namespace

// Reflection comes first, so a control object can draw or answer for itself before its parent sees
// the message. If OnChildNotify returns TRUE, its result is the answer and the parent's handling
// is skipped; FALSE lets the message go on below.
LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DRAWITEM || msg == WM_NOTIFY || msg == WM_MEASUREITEM) {
        CWnd* control = FromHandlePermanent(notifying_control(m_hWnd, msg, lParam));
        LRESULT result = 0;
        // The check against this keeps a window from being handed its own message as if it were
        // its child.
        if (control != nullptr && control != this && control->OnChildNotify(msg, wParam, lParam, &result))
            return result;
    }
    switch (msg) {
    case WM_CREATE:
        // Only -1 is passed on, since it makes the creation fail; any other result of OnCreate
        // becomes 0.
        return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)) == -1 ? -1 : 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_NCDESTROY:
        OnNcDestroy();
        return 0;
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wParam));
        return 0;
    case WM_COMMAND: {
        // Read before the handler runs: a handler may destroy this window.
        const HWND parent = ::platform::GetParent(m_hWnd);
        // A command not handled here climbs to the parent with its parameters unchanged, and so on
        // up the chain until a window handles it or has no parent. After OnCommand only locals are
        // used.
        if (OnCommand(wParam, lParam))
            return 0;
        if (parent != nullptr)
            return SendMessageA(parent, WM_COMMAND, wParam, lParam);
        return 0;
    }
    case WM_SYSCOMMAND:
        OnSysCommand(static_cast<UINT>(wParam), lParam);
        return 0;
    default:
        return DefWindowProc(msg, wParam, lParam);
    }
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

void CWnd::PostNcDestroy() {}

// Hands a message to the procedure the window had before it was subclassed, so a wrapped button
// still behaves as a button; without one, the window layer's default gets it. Members are copied
// first and not touched after the call, which may delete this object.
LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const WNDPROC super = m_super_proc;
    const HWND hwnd = m_hWnd;
    if (super != nullptr)
        return CallWindowProcA(super, hwnd, msg, wParam, lParam);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

int CWnd::OnCreate(LPCREATESTRUCT cs) {
    return static_cast<int>(DefWindowProc(WM_CREATE, 0, reinterpret_cast<LPARAM>(cs)));
}

void CWnd::OnDestroy() {
    DefWindowProc(WM_DESTROY, 0, 0);
}

// The order matters. The default procedure needs m_super_proc and the binding, so both are cleared
// only after it has run. Once they are cleared, the object holds no window and can be used for
// another creation, unless PostNcDestroy deletes it.
void CWnd::OnNcDestroy() {
    const HWND hwnd = m_hWnd;
    DefWindowProc(WM_NCDESTROY, 0, 0);
    cwnd_binding::unbind(this, hwnd);
    m_hWnd = nullptr;
    m_super_proc = nullptr;
    PostNcDestroy();  // last: it may delete this
}

void CWnd::OnTimer(UINT_PTR id) {
    DefWindowProc(WM_TIMER, id, 0);
}

// The low word is the command or control id and the high word the notification code. EN_CHANGE
// from control 100 arrives as 0x03000064 and becomes OnCmdMsg(100, 0x0300).
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
    return OnCmdMsg(LOWORD(wParam), HIWORD(wParam), nullptr, nullptr);
}

void CWnd::OnSysCommand(UINT id, LPARAM lParam) {
    DefWindowProc(WM_SYSCOMMAND, id, lParam);
}

BOOL CWnd::ShowWindow(int cmd) {
    return ::platform::ShowWindow(m_hWnd, cmd);
}

BOOL CWnd::MoveWindow(int x, int y, int w, int h, BOOL repaint) {
    return ::platform::MoveWindow(m_hWnd, x, y, w, h, repaint);
}

// Turns edges into a position and a size: {10, 20, 110, 70} moves the window to 10, 20 with size
// 100 by 50.
BOOL CWnd::MoveWindow(const RECT* rect, BOOL repaint) {
    if (rect == nullptr)
        return FALSE;
    return ::platform::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left,
                                  rect->bottom - rect->top, repaint);
}

void CWnd::SetWindowText(LPCSTR text) {
    SetWindowTextA(m_hWnd, text);
}

int CWnd::GetWindowText(LPSTR buffer, int size) const {
    return GetWindowTextA(m_hWnd, buffer, size);
}

void CWnd::GetWindowText(std::string& out) const {
    const int length = GetWindowTextLengthA(m_hWnd);
    // One extra byte holds the terminator, so the buffer is valid even for an empty title.
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(m_hWnd, buffer.data(), length + 1);
    // The length is the count really copied, which leaves the terminator out of the string.
    out.assign(buffer.data(), static_cast<size_t>(copied));
}

int CWnd::GetWindowTextLength() const {
    return GetWindowTextLengthA(m_hWnd);
}

BOOL CWnd::EnableWindow(BOOL enable) {
    return ::platform::EnableWindow(m_hWnd, enable);
}

BOOL CWnd::IsWindowEnabled() const {
    return ::platform::IsWindowEnabled(m_hWnd);
}

BOOL CWnd::IsWindowVisible() const {
    return ::platform::IsWindowVisible(m_hWnd);
}

BOOL CWnd::IsIconic() const {
    return ::platform::IsIconic(m_hWnd);
}

BOOL CWnd::DestroyWindow() {
    const HWND hwnd = m_hWnd;
    if (hwnd == nullptr)
        return FALSE;
    return ::platform::DestroyWindow(hwnd);  // this may be deleted on return
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
    return ::platform::SetTimer(m_hWnd, id, elapse_ms, proc);
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    return ::platform::KillTimer(m_hWnd, id);
}

LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return SendMessageA(m_hWnd, msg, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (m_hWnd == nullptr)
        return FALSE;  // a null handle would post to the thread instead
    return PostMessageA(m_hWnd, msg, wParam, lParam);
}

HICON CWnd::SetIcon(HICON icon, BOOL big) {
    return reinterpret_cast<HICON>(
        SendMessageA(m_hWnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

HICON CWnd::GetIcon(BOOL big) const {
    return reinterpret_cast<HICON>(SendMessageA(m_hWnd, WM_GETICON, big ? ICON_BIG : ICON_SMALL, 0));
}

void CWnd::BringWindowToTop() {
    ::platform::BringWindowToTop(m_hWnd);
}

void CWnd::GetWindowRect(RECT* rect) const {
    ::platform::GetWindowRect(m_hWnd, rect);
}

void CWnd::GetClientRect(RECT* rect) const {
    ::platform::GetClientRect(m_hWnd, rect);
}

// A null insertAfter means the top of the order, the same as passing &wndTop; it does not mean
// "leave the order alone", which has to be asked for in flags.
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return ::platform::SetWindowPos(m_hWnd, insertAfter != nullptr ? insertAfter->m_hWnd : HWND_TOP,
                                    x, y, cx, cy, flags);
}

CWnd* CWnd::SetFocus() {
    return FromHandle(::platform::SetFocus(m_hWnd));
}

CWnd* CWnd::GetParent() const {
    return FromHandle(::platform::GetParent(m_hWnd));
}

CWnd* CWnd::GetDlgItem(int id) const {
    return FromHandle(::platform::GetDlgItem(m_hWnd, id));
}

int CWnd::GetDlgCtrlID() const {
    return ::platform::GetDlgCtrlID(m_hWnd);
}

DWORD CWnd::GetStyle() const {
    return static_cast<DWORD>(GetWindowLongPtrA(m_hWnd, GWL_STYLE));
}

DWORD CWnd::GetExStyle() const {
    return static_cast<DWORD>(GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE));
}

void CWnd::Invalidate(BOOL erase) {
    ::platform::InvalidateRect(m_hWnd, nullptr, erase);
}

void CWnd::InvalidateRect(const RECT* rect, BOOL erase) {
    ::platform::InvalidateRect(m_hWnd, rect, erase);
}

void CWnd::UpdateWindow() {
    ::platform::UpdateWindow(m_hWnd);
}

void CWnd::ScreenToClient(POINT* point) const {
    ::platform::ScreenToClient(m_hWnd, point);
}

void CWnd::ScreenToClient(RECT* rect) const {
    if (rect == nullptr)
        return;
    // Converts the two corners as separate points and writes the rectangle back only when both are
    // done.
    POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
    ::platform::ScreenToClient(m_hWnd, &a);
    ::platform::ScreenToClient(m_hWnd, &b);
    *rect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ClientToScreen(POINT* point) const {
    ::platform::ClientToScreen(m_hWnd, point);
}

void CWnd::ClientToScreen(RECT* rect) const {
    if (rect == nullptr)
        return;
    POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
    ::platform::ClientToScreen(m_hWnd, &a);
    ::platform::ClientToScreen(m_hWnd, &b);
    *rect = RECT{a.x, a.y, b.x, b.y};
}

int CWnd::SetScrollPos(int bar, int pos, BOOL redraw) {
    return ::platform::SetScrollPos(m_hWnd, bar, pos, redraw);
}

int CWnd::GetScrollPos(int bar) const {
    return ::platform::GetScrollPos(m_hWnd, bar);
}

void CWnd::SetScrollRange(int bar, int min, int max, BOOL redraw) {
    ::platform::SetScrollRange(m_hWnd, bar, min, max, redraw);
}

BOOL CWnd::SetScrollInfo(int bar, const SCROLLINFO* info, BOOL redraw) {
    return ::platform::SetScrollInfo(m_hWnd, bar, info, redraw) >= 0 && info != nullptr;
}

void CWnd::ShowScrollBar(UINT bar, BOOL show) {
    ::platform::ShowScrollBar(m_hWnd, static_cast<int>(bar), show);
}

BOOL CWnd::GetScrollInfo(int bar, SCROLLINFO* info, UINT mask) const {
    if (info == nullptr)
        return FALSE;
    // Size and mask are filled in here, so the caller may pass an uninitialised record; whatever
    // fMask it held is overwritten.
    info->cbSize = sizeof(SCROLLINFO);
    info->fMask = mask;
    return ::platform::GetScrollInfo(m_hWnd, bar, info);
}

void CWnd::GetScrollRange(int bar, int* min, int* max) const {
    ::platform::GetScrollRange(m_hWnd, bar, min, max);
}

BOOL CWnd::SetForegroundWindow() {
    return ::platform::SetForegroundWindow(m_hWnd);
}

// A null target stands for the screen, so the points come out in screen coordinates.
void CWnd::MapWindowPoints(const CWnd* to, POINT* points, UINT count) const {
    ::platform::MapWindowPoints(m_hWnd, to != nullptr ? to->m_hWnd : nullptr, points, count);
}

void CWnd::MapWindowPoints(const CWnd* to, RECT* rect) const {
    if (rect == nullptr)
        return;
    // Both corners go through one call as an array of two points, then return to the rectangle in
    // the same order.
    POINT corners[] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    MapWindowPoints(to, corners, 2);
    *rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

}  // namespace platform

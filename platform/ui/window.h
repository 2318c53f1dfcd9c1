// Windows of the headless window layer: classes, creation and destruction,
// visibility, focus, z-order, geometry, text, icons and lookups. Messages and
// loops are in message_queue.h, timers in timers.h.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/win/types.h"

typedef WORD ATOM;
struct HBRUSH__;
typedef HBRUSH__* HBRUSH;

#define CW_USEDEFAULT ((int)0x80000000)

// Window long indexes.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)

// GetWindow relations.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// SetWindowPos.
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOOWNERZORDER 0x0200

// Stock icons (LoadIconA with a null instance).
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDI_HAND MAKEINTRESOURCEA(32513)
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEA(32515)
#define IDI_ASTERISK MAKEINTRESOURCEA(32516)

namespace platform {

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// WM_NCCREATE / WM_CREATE lParam points at one of these.
struct CREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
using LPCREATESTRUCTA = CREATESTRUCTA*;
using LPCREATESTRUCT = CREATESTRUCTA*;
using CREATESTRUCT = CREATESTRUCTA;

// WM_GETMINMAXINFO lParam: the sizes a resize or maximise may take, filled
// with the defaults before the window sees them.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};
using LPMINMAXINFO = MINMAXINFO*;

// Classes. Names ignore case; "#32770" (dialogs) is registered from the start.
ATOM RegisterClassA(const WNDCLASSA* wc);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* out);
int GetClassNameA(HWND hwnd, LPSTR buffer, int size);

// Creation sends WM_NCCREATE then WM_CREATE; -1 from WM_CREATE (or FALSE
// from WM_NCCREATE) destroys the window and returns null. For a window that
// is not WS_CHILD, parent names the owner.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                     int w, int h, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param);
inline HWND CreateWindowA(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int w, int h,
                          HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
    return CreateWindowExA(0, className, title, style, x, y, w, h, parent, menu, inst, param);
}
// Owned windows go first, then WM_DESTROY to the window and its children
// (parent first), then WM_NCDESTROY children first. Only the owning thread
// may destroy a window.
BOOL DestroyWindow(HWND hwnd);
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL IsWindow(HWND hwnd);

// Visibility and state. Owned windows hide when their owner is minimised
// and come back when it is restored.
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
// The window in front of the process's others: the first visible top-level
// window of the z-order; null when none is shown.
HWND GetForegroundWindow();
// Raises hwnd's top-level window above the others (topmost ones stay on
// top) and activates it; FALSE for a window of another thread.
BOOL SetForegroundWindow(HWND hwnd);
BOOL BringWindowToTop(HWND hwnd);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);

// Geometry. A child's position is in its parent's client coordinates, a
// top-level window's in screen coordinates.
BOOL MoveWindow(HWND hwnd, int x, int y, int w, int h, BOOL repaint);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
// Points from one window's client coordinates to another's (null: the
// screen). Returns the vertical shift in the high word and the horizontal
// in the low word; 0 with nothing moved when a window is dead.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);

// Text. Reads copy at most size - 1 characters and a NUL.
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
int GetWindowTextA(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextLengthA(HWND hwnd);

// Relations and lookups.
HWND GetParent(HWND hwnd);  // the parent of a child, the owner of a popup
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
inline LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}
inline LONG GetWindowLongA(HWND hwnd, int index) {
    return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
}
// Top-level windows only, top of the z-order first; a null class or title
// matches any. Both compare ignoring case; hidden windows count too.
HWND FindWindowA(LPCSTR className, LPCSTR title);
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);

// Icons are recorded handles: a (module, resource id) pair that exists gives
// the same handle every time. Icon 337 and the stock IDI_* icons exist.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
void register_icon_resource(UINT id);        // makes another icon id loadable
UINT icon_resource_id(HICON icon);           // 0 for an unknown handle
HICON window_icon(HWND hwnd, int which);     // as set by WM_SETICON (ICON_SMALL/ICON_BIG)
// What a minimised window shows: its big icon, else its small one, else
// its WM_QUERYDRAGICON answer (the class icon by default), else the stock
// application icon. Null for a dead window.
HICON minimised_icon(HWND hwnd);

// Test helpers.
std::vector<HWND> top_level_windows();  // top of the z-order first
size_t live_window_count();
// The calling thread's id, as GetWindowThreadProcessId reports it.
DWORD window_thread_id();

// Called on the creating thread after the handle exists and before the
// first message (WM_NCCREATE); the class layer binds its object here. The
// hook is cleared before it runs, so it covers exactly one window.
using CreateHook = void (*)(HWND hwnd, void* context);
void set_next_create_hook(CreateHook hook, void* context);

}  // namespace platform

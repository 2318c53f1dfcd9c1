// Injected input: mouse moves and buttons in screen coordinates (posted to
// the window under the point, or to the capture, as real input is), double
// clicks for CS_DBLCLKS classes, keys posted to the focused window with a
// key-state table behind GetKeyState, capture, the clip rectangle and the
// recorded cursor.
#pragma once

#include "platform/ui/resources.h"
#include "platform/win/types.h"

// Mouse message flags.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// Hit-test codes (WM_NCHITTEST, WM_SETCURSOR, WM_NC* mouse messages).
#define HTERROR (-2)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTSIZE 4
#define HTGROWBOX HTSIZE
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTBORDER 18

// Stock cursors.
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_SIZENWSE MAKEINTRESOURCEA(32642)
#define IDC_SIZENESW MAKEINTRESOURCEA(32643)
#define IDC_SIZEWE MAKEINTRESOURCEA(32644)
#define IDC_SIZENS MAKEINTRESOURCEA(32645)

namespace platform {

// Mouse. Moves send WM_SETCURSOR, then post WM_MOUSEMOVE. A button goes
// down to the window under the point; it comes up at the capture when
// there is one. A second left press within GetDoubleClickTime() on the same
// window, within SM_CXDOUBLECLK / SM_CYDOUBLECLK of the first, arrives as
// WM_LBUTTONDBLCLK when the window's class has CS_DBLCLKS.
void inject_mouse_move(int x, int y);
void inject_left_down(int x, int y);
void inject_left_up(int x, int y);
void inject_left_click(int x, int y);
// The right and middle buttons, each press and release on its own.
void inject_right_down(int x, int y);
void inject_right_up(int x, int y);
void inject_right_click(int x, int y);
void inject_middle_down(int x, int y);
void inject_middle_up(int x, int y);
POINT cursor_position();
BOOL GetCursorPos(POINT* out);
BOOL SetCursorPos(int x, int y);  // moves as an injected move does
// Keeps the cursor inside rect (screen coordinates, right and bottom
// excluded, even a one-pixel strip); null frees it.
BOOL ClipCursor(const RECT* rect);
// The clip rectangle, or the whole screen when none is set.
BOOL GetClipCursor(RECT* out);
UINT GetDoubleClickTime();
// The deepest visible, enabled window at a screen point; null for none.
HWND window_from_point(POINT screen);

// Keys go to the calling thread's focus window, else its active window.
// A key down posts WM_KEYDOWN (TranslateMessage adds WM_CHAR), a key up
// WM_KEYUP; text posts one WM_CHAR per character, as typed characters.
void inject_key_down(UINT vk);
void inject_key_up(UINT vk);
void inject_key(UINT vk);  // down, then up
void inject_text(const char* text);
// High bit (negative) while the key is down, low bit toggled by each press.
// VK_LBUTTON, VK_RBUTTON and VK_MBUTTON follow the injected mouse.
SHORT GetKeyState(int vk);
SHORT GetAsyncKeyState(int vk);
// Test helpers: hold or release a key without sending anything, and forget
// every key, button, click and clip rectangle.
void set_key_state(int vk, bool down);
void reset_input_state();

// Capture belongs to the calling thread.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// Cursors are recorded state: a loaded cursor is a handle for its id.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
UINT cursor_resource_id(HCURSOR cursor);

}  // namespace platform

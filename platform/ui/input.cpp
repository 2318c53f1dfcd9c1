// Injected mouse and keys, the key-state table, double clicks, capture,
// the clip rectangle and the recorded cursor.
#include "platform/ui/input.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "platform/ui/control_state.h"
#include "platform/ui/controls.h"
#include "platform/ui/cursors.h"
#include "platform/ui/gdi.h"
#include "platform/ui/menu_tracker.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/presenter_link.h"
#include "platform/ui/non_client.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"
#include "platform/win/clock.h"

namespace platform {

namespace {

// Turns injected mouse and key events into window messages and keeps the input state that other
// calls read back. A mouse injection first clips and stores the cursor, sends WM_SETCURSOR and
// posts the move; a button injection then reads that position back, updates the key table and
// posts to the capture or the window under the point. Message flags come from the key table, so
// the table has to change before they are built. One mutex guards the shared state, while capture
// belongs to each thread. The mutex is not recursive, so it is released before messages are sent
// or locking helpers are called.
constexpr UINT kDoubleClickMs = 500;
// A cursor handle is this base plus a 16-bit resource id, which lets cursor_resource_id work the
// id out without a table.
constexpr uintptr_t kCursorBase = 0x7E000000;

// The first half of a possible double click. While valid is false no earlier press is waiting for
// a partner.
struct LastPress {
    HWND hwnd = nullptr;
    POINT at{0, 0};
    DWORD tick = 0;
    bool valid = false;
};

struct InputState {
    std::mutex mutex;
    POINT cursor{0, 0};
    HCURSOR shape = nullptr;
    bool clipped = false;
    // Meaningful only while clipped is true; freeing the cursor leaves the old rectangle here.
    RECT clip{};
    std::array<unsigned char, 256> keys{};  // 0x80 down, 0x01 toggled
    LastPress last_press;
};

InputState& input() {
    static InputState* state = new InputState;
    return *state;
}

// Capture set on one thread is not seen by input injected from another.
thread_local HWND t_capture = nullptr;

// Each half is a signed 16-bit value. Under capture the point may lie left of or above the client
// area: x = -5 is packed as 0xFFFB, and the receiver must sign-extend it.
LPARAM client_point(HWND hwnd, POINT screen) {
    ScreenToClient(hwnd, &screen);
    return MAKELONG(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
}

// Takes the first child, in children_of order, that contains the point and searches inside it;
// with no such child the window itself is the answer. A disabled child gives null for the whole
// search, so its parent does not get the input instead.
HWND deepest_at(HWND hwnd, POINT screen) {
    for (HWND child : ui_detail::children_of(hwnd)) {
        if (!IsWindowVisible(child) || ui_detail::passes_mouse_through(child))
            continue;
        RECT r{};
        GetWindowRect(child, &r);
        // Right and bottom are excluded, so a point on the seam between two adjoining windows
        // belongs to one of them.
        if (screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom)
            return IsWindowEnabled(child) ? deepest_at(child, screen) : nullptr;
    }
    return hwnd;
}

// The toggle bit flips only when the key goes from up to down, so a repeated down leaves it alone.
// From 0x00, down gives 0x81, up 0x01, the next down 0x80 and the next up 0x00.
void set_key(int vk, bool down) {
    InputState& s = input();
    std::lock_guard<std::mutex> lock(s.mutex);
    unsigned char& k = s.keys[static_cast<size_t>(vk) & 0xFF];
    if (down && !(k & 0x80))
        k ^= 0x01;
    k = static_cast<unsigned char>(down ? (k | 0x80) : (k & ~0x80));
}

bool key_down(int vk) {
    InputState& s = input();
    std::lock_guard<std::mutex> lock(s.mutex);
    return (s.keys[static_cast<size_t>(vk) & 0xFF] & 0x80) != 0;
}

// Each key_down call takes the input lock, so a caller must not already hold it.
WPARAM mouse_flags() {
    WPARAM flags = 0;
    if (key_down(VK_LBUTTON)) flags |= MK_LBUTTON;
    if (key_down(VK_RBUTTON)) flags |= MK_RBUTTON;
    if (key_down(VK_MBUTTON)) flags |= MK_MBUTTON;
    if (key_down(VK_SHIFT)) flags |= MK_SHIFT;
    if (key_down(VK_CONTROL)) flags |= MK_CONTROL;
    return flags;
}

// Where a button message goes: the capture, else the window under the point.
HWND button_target(POINT at) {
    HWND capture = GetCapture();
    return capture != nullptr ? capture : window_from_point(at);
}

// A handle that no longer names a window counts as not taking double clicks.
bool class_takes_double_clicks(HWND hwnd) {
    auto w = ui_detail::find_window(hwnd);
    if (!w)
        return false;
    std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
    return (w->window_class->style & CS_DBLCLKS) != 0;
}

// Decides between a press and a double click by the time and distance rule;
// a double click ends the pair, so a third press is a plain press again.
bool is_double_click(HWND target, POINT at) {
    const DWORD now = GetTickCount();
    // The metric is the full width of the allowed area, centred on the first press: a width of 4
    // allows 2 pixels either way.
    const int dx = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
    const int dy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    InputState& s = input();
    std::lock_guard<std::mutex> lock(s.mutex);
    LastPress& last = s.last_press;
    // The unsigned tick difference stays right when the counter wraps: 0x10 - 0xFFFFFFF0 is 32 ms.
    const bool pair = last.valid && last.hwnd == target && now - last.tick <= kDoubleClickMs &&
                      std::abs(at.x - last.at.x) <= dx && std::abs(at.y - last.at.y) <= dy;
    if (pair) {
        last.valid = false;
        return true;
    }
    // A press that fails the test starts a new pair, so it can still be completed by a quick press
    // after it.
    last = LastPress{target, at, now, true};
    return false;
}

LPARAM screen_point(POINT at) {
    return MAKELONG(static_cast<WORD>(at.x), static_cast<WORD>(at.y));
}

// The hit code when a press or release without capture lands outside the target's
// client area (its frame, caption or own scroll bars), else HTCLIENT.
int press_hit(HWND target, POINT at) {
    // With capture set, buttons arrive as client messages wherever the point is, so no hit test is
    // sent.
    if (GetCapture() != nullptr)
        return HTCLIENT;
    POINT client = at;
    RECT area{};
    ScreenToClient(target, &client);
    GetClientRect(target, &area);
    if (client.x >= 0 && client.y >= 0 && client.x < area.right && client.y < area.bottom)
        return HTCLIENT;
    // Sent and not posted, because the answer decides which message is posted next. WM_NCHITTEST
    // takes screen coordinates.
    return static_cast<int>(SendMessageA(target, WM_NCHITTEST, 0, screen_point(at)));
}

// A press or release of the right or middle button where the cursor is.
void post_button(int vk, bool down, UINT msg) {
    const POINT at = cursor_position();
    HWND target = button_target(at);
    if (target == nullptr)
        return;
    // Done before mouse_flags() runs, so a press carries its own button flag and a release does
    // not.
    set_key(vk, down);
    PostMessageA(target, msg, mouse_flags(), client_point(target, at));
}

HWND key_target() {
    if (HWND menu = menu_detail::menu_key_target())
        return menu;  // an open menu takes the keys
    HWND focus = GetFocus();
    return focus != nullptr ? focus : GetActiveWindow();
}

}  // namespace

// The first visible top-level window containing the point ends the search. If it is disabled the
// result is null, and input does not fall through to a window behind it.
HWND window_from_point(POINT screen) {
    for (HWND top : top_level_windows()) {
        if (!IsWindowVisible(top) || ui_detail::passes_mouse_through(top))
            continue;
        RECT r{};
        GetWindowRect(top, &r);
        if (screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom)
            return IsWindowEnabled(top) ? deepest_at(top, screen) : nullptr;
    }
    return nullptr;
}

void inject_mouse_move(int x, int y) {
    POINT at{x, y};
    {
        // The lock ends with this block. The WM_SETCURSOR handler below may call SetCursor, which
        // takes the same mutex and would deadlock.
        InputState& s = input();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.clipped) {
            // A clip from 10 to 20 allows 10 to 19. For an empty clip with both edges at 10 the
            // upper bound would be 9, below the lower one, which std::clamp does not permit;
            // std::max raises it to 10.
            at.x = std::clamp<LONG>(at.x, s.clip.left, std::max(s.clip.left, s.clip.right - 1));
            at.y = std::clamp<LONG>(at.y, s.clip.top, std::max(s.clip.top, s.clip.bottom - 1));
        }
        s.cursor = at;
    }
    HWND target = button_target(at);
    if (target == nullptr)
        return;
    // The cursor is chosen for the part under the pointer: over a frame or
    // a window's own bars the window hears that part's hit code.
    const int hit = ui_detail::scroll_tracking_hit(target) != 0 ? HTCLIENT : press_hit(target, at);
    SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELONG(hit, WM_MOUSEMOVE));
    // A window working one of its own scroll bars hears the mouse as
    // non-client input until the button comes up.
    if (const int hit = ui_detail::scroll_tracking_hit(target)) {
        PostMessageA(target, WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), screen_point(at));
        return;
    }
    PostMessageA(target, WM_MOUSEMOVE, mouse_flags(), client_point(target, at));
}

void inject_left_down(int x, int y) {
    inject_mouse_move(x, y);
    // Read back because the clip may have moved the point: x = 100 with a clip ending at 80 is
    // stored as 79.
    const POINT at = cursor_position();
    HWND target = button_target(at);
    if (target == nullptr)
        return;
    // A matched pair is used up here even if the class has no CS_DBLCLKS. The second press then
    // arrives as a plain one, and the next press starts a new pair.
    const bool pair = is_double_click(target, at);
    set_key(VK_LBUTTON, true);
    const int hit = press_hit(target, at);
    if (hit != HTCLIENT) {
        // The frame and bars take double clicks whatever the class says.
        PostMessageA(target, pair ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), screen_point(at));
        return;
    }
    const bool dbl = pair && class_takes_double_clicks(target);
    PostMessageA(target, dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, mouse_flags(), client_point(target, at));
}

void inject_left_up(int x, int y) {
    inject_mouse_move(x, y);
    const POINT at = cursor_position();
    // Released before a target is looked for, so the key table is right even when no window
    // receives the message.
    set_key(VK_LBUTTON, false);
    HWND target = button_target(at);
    if (target == nullptr)
        return;
    // A window working its own scroll bar gets the release as non-client input wherever the
    // pointer has gone. Zero means that no bar is being worked.
    int hit = ui_detail::scroll_tracking_hit(target);
    if (hit == 0)
        hit = press_hit(target, at);
    if (hit != HTCLIENT) {
        PostMessageA(target, WM_NCLBUTTONUP, static_cast<WPARAM>(hit), screen_point(at));
        return;
    }
    PostMessageA(target, WM_LBUTTONUP, mouse_flags(), client_point(target, at));
}

void inject_left_click(int x, int y) {
    // Both are posted before either is handled, so the button-up goes where
    // the press went: a click without movement.
    inject_left_down(x, y);
    inject_left_up(x, y);
}

void inject_right_down(int x, int y) {
    inject_mouse_move(x, y);
    post_button(VK_RBUTTON, true, WM_RBUTTONDOWN);
}

void inject_right_up(int x, int y) {
    inject_mouse_move(x, y);
    post_button(VK_RBUTTON, false, WM_RBUTTONUP);
}

// One move serves both buttons here, so no WM_MOUSEMOVE is queued between the press and the
// release.
void inject_right_click(int x, int y) {
    // As with the left click, both are posted before either is handled.
    inject_mouse_move(x, y);
    post_button(VK_RBUTTON, true, WM_RBUTTONDOWN);
    post_button(VK_RBUTTON, false, WM_RBUTTONUP);
}

void inject_middle_down(int x, int y) {
    inject_mouse_move(x, y);
    post_button(VK_MBUTTON, true, WM_MBUTTONDOWN);
}

void inject_middle_up(int x, int y) {
    inject_mouse_move(x, y);
    post_button(VK_MBUTTON, false, WM_MBUTTONUP);
}

POINT cursor_position() {
    InputState& s = input();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.cursor;
}

BOOL GetCursorPos(POINT* out) {
    if (out == nullptr)
        return FALSE;
    *out = cursor_position();
    return TRUE;
}

// Goes through the injected move, so windows get WM_SETCURSOR and WM_MOUSEMOVE as they would for a
// real move.
BOOL SetCursorPos(int x, int y) {
    inject_mouse_move(x, y);
    const POINT at = cursor_position();  // where the clip rectangle let it go
    ui_detail::presenter_warp(at.x, at.y);
    return TRUE;
}

BOOL ClipCursor(const RECT* rect) {
    InputState& s = input();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.clipped = rect != nullptr;
    if (rect == nullptr)
        return TRUE;
    s.clip = *rect;
    // The stored cursor is pulled inside the new rectangle at once, without a message to any
    // window. The bounds are guarded against an empty rectangle as in inject_mouse_move.
    s.cursor.x = std::clamp<LONG>(s.cursor.x, rect->left, std::max(rect->left, rect->right - 1));
    s.cursor.y = std::clamp<LONG>(s.cursor.y, rect->top, std::max(rect->top, rect->bottom - 1));
    return TRUE;
}

BOOL GetClipCursor(RECT* out) {
    if (out == nullptr)
        return FALSE;
    InputState& s = input();
    std::lock_guard<std::mutex> lock(s.mutex);
    *out = s.clipped ? s.clip : RECT{0, 0, ui_detail::screen_width(), ui_detail::screen_height()};
    return TRUE;
}

UINT GetDoubleClickTime() {
    return kDoubleClickMs;
}

namespace {
// Alt and F10 are system keys: they come as WM_SYSKEYDOWN / WM_SYSKEYUP.
bool system_key(UINT vk) {
    return vk == VK_MENU || vk == VK_F10;
}
}  // namespace

// The key table changes first and does so even with no target window, so GetKeyState still reports
// the key.
void inject_key_down(UINT vk) {
    set_key(static_cast<int>(vk), true);
    if (HWND target = key_target())
        PostMessageA(target, system_key(vk) ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, 1);
}

void inject_key_up(UINT vk) {
    set_key(static_cast<int>(vk), false);
    if (HWND target = key_target())
        PostMessageA(target, system_key(vk) ? WM_SYSKEYUP : WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
}

void inject_key(UINT vk) {
    inject_key_down(vk);
    inject_key_up(vk);
}

void inject_text(const char* text) {
    // Looked up once, so the whole text goes to one window.
    HWND target = key_target();
    if (text == nullptr || target == nullptr)
        return;
    // The unsigned cast keeps characters above 0x7F within one byte; a signed char would be
    // extended into a huge WPARAM.
    for (const char* p = text; *p != '\0'; ++p)
        PostMessageA(target, WM_CHAR, static_cast<unsigned char>(*p), 1);
}

SHORT GetKeyState(int vk) {
    InputState& s = input();
    std::lock_guard<std::mutex> lock(s.mutex);
    const unsigned char k = s.keys[static_cast<size_t>(vk) & 0xFF];
    // The high byte is filled so that the SHORT is negative while the key is down: down and
    // toggled gives 0xFF81, up and toggled gives 1.
    return static_cast<SHORT>(((k & 0x80) ? 0xFF80 : 0) | (k & 0x01));
}

SHORT GetAsyncKeyState(int vk) {
    // Keeps the high bit alone, so the toggle state is not reported here.
    return static_cast<SHORT>(GetKeyState(vk) & static_cast<SHORT>(0x8000));
}

void set_key_state(int vk, bool down) {
    set_key(vk, down);
}

// The cursor position is kept. Capture is cleared for the calling thread alone, as it is
// thread-local.
void reset_input_state() {
    InputState& s = input();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.keys.fill(0);
    s.last_press = LastPress{};
    s.clipped = false;
    s.shape = nullptr;
    t_capture = nullptr;
}

HWND SetCapture(HWND hwnd) {
    return std::exchange(t_capture, hwnd);
}

BOOL ReleaseCapture() {
    t_capture = nullptr;
    return TRUE;
}

// A captured window that has been destroyed is noticed here, on the next query. Button messages
// then go back to the window under the point.
HWND GetCapture() {
    if (t_capture != nullptr && !IsWindow(t_capture))
        t_capture = nullptr;
    return t_capture;
}

HCURSOR SetCursor(HCURSOR cursor) {
    InputState& s = input();
    HCURSOR previous = nullptr;
    {
        // The lock covers just the exchange, so the presenter is called without it.
        std::lock_guard<std::mutex> lock(s.mutex);
        previous = std::exchange(s.shape, cursor);
    }
    // The display shows the new shape; an unchanged one costs nothing.
    if (previous != cursor)
        ui_detail::presenter_cursor(cursor);
    return previous;
}

HCURSOR GetCursor() {
    InputState& s = input();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.shape;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    // Integer ids are accepted and string names are not. An id of 0 is refused because its handle
    // would equal the base, which cursor_resource_id reports as no cursor.
    if (name == nullptr || !IS_INTRESOURCE(name) || reinterpret_cast<uintptr_t>(name) == 0)
        return nullptr;
    if (!ui_detail::cursor_loadable(instance, static_cast<UINT>(reinterpret_cast<uintptr_t>(name))))
        return nullptr;
    return reinterpret_cast<HCURSOR>(kCursorBase + reinterpret_cast<uintptr_t>(name));
}

// The reverse of LoadCursorA: base + 32512 gives 32512. Null and values outside the 16-bit id
// range give 0.
UINT cursor_resource_id(HCURSOR cursor) {
    const auto v = reinterpret_cast<uintptr_t>(cursor);
    return v > kCursorBase && v <= kCursorBase + 0xFFFF ? static_cast<UINT>(v - kCursorBase) : 0;
}

}  // namespace platform

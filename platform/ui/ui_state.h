// Private state of the window layer: window and class records and the one
// store that maps handles to them. Every field is read and written under
// the store lock; no lock is held while a window procedure runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/window.h"

namespace platform::ui_detail {

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int class_extra = 0;
    int window_extra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menu_name;
    bool system = false;   // built in; cannot be unregistered
    int window_count = 0;  // live windows of this class
};

// The pixels of a surface or memory bitmap: 0x00RRGGBB, rows top first. A
// monochrome bitmap holds only 0x000000 and 0xFFFFFF.
struct Pixels {
    int width = 0;
    int height = 0;
    bool mono = false;
    std::vector<uint32_t> data;
    uint32_t* row(int y) { return data.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> window_class;
    WNDPROC proc = nullptr;
    std::atomic<DWORD> thread{0};  // changes only when the window is handed on
    DWORD style = 0;
    DWORD ex_style = 0;
    std::string title;
    LONG_PTR id = 0;  // child id, or the menu handle of a top-level window
    LONG_PTR user_data = 0;
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;  // child windows only
    HWND owner = nullptr;   // top-level windows only
    std::vector<HWND> children;  // top of the z-order first
    RECT rect{};         // parent client coordinates (child) or screen
    RECT normal_rect{};  // the rectangle a restore returns to
    HICON icon_small = nullptr;
    HICON icon_big = nullptr;
    void* font = nullptr;  // as WM_SETFONT gave it (an HFONT)
    std::vector<unsigned char> extra;  // cbWndExtra bytes
    bool destroying = false;
    bool hidden_by_owner = false;  // hidden because its owner was minimised
    bool needs_first_size = true;  // WM_SIZE/WM_MOVE not yet sent
    // Painting: the invalid part of the client area (client coordinates) and
    // whether BeginPaint erases it; top-level windows own the surface.
    std::vector<RECT> update;
    bool update_erase = false;
    std::shared_ptr<Pixels> surface;
};

struct Store {
    std::mutex mutex;
    std::unordered_map<HWND, std::shared_ptr<Window>> windows;
    std::vector<HWND> top_level;  // top of the z-order first
    std::vector<std::shared_ptr<WindowClass>> classes;
    uintptr_t next_handle = 0x10000;
    ATOM next_atom = 0xC000;
};

// The store outlives every static destructor: windows may still be torn
// down while the process exits.
Store& store();

// Under the store lock.
std::shared_ptr<Window> find_locked(Store& s, HWND hwnd);
std::shared_ptr<WindowClass> find_class_locked(Store& s, LPCSTR name);

// Takes the lock; makes sure the built-in classes exist.
std::shared_ptr<WindowClass> resolve_class(LPCSTR name);

// Takes the lock. Null for a dead or unknown handle.
std::shared_ptr<Window> find_window(HWND hwnd);

// The calling thread's id, as GetCurrentThreadId numbers it.
DWORD current_thread();

// True when hwnd lives and belongs to the calling thread.
bool owned_by_caller(HWND hwnd);

// Takes the lock: a copy of the window's children, top first.
std::vector<HWND> children_of(HWND hwnd);
// Takes the lock: whether hwnd is a descendant of ancestor (children only).
bool is_descendant(HWND ancestor, HWND hwnd);
// Takes the lock: the top-level window that hwnd is, or lies inside.
HWND root_of(HWND hwnd);

// Case-insensitive equality for class names and titles.
bool equal_ignoring_case(const std::string& a, const char* b);

// Non-client frame widths for a style, as AdjustWindowRectEx adds them.
struct Insets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
Insets frame_insets(DWORD style, DWORD ex_style, bool menu);
// The client area inside a window's rectangle: frame plus scroll bars.
Insets client_insets(DWORD style, DWORD ex_style);
// Under the store lock: client_insets plus the menu bar row of a top-level
// window that has a menu.
Insets window_client_insets(const Window& w);

// Owning thread: moves the window to rect (its parent's client coordinates
// or the screen) and sends WM_MOVE / WM_SIZE for what changed; force_size
// sends WM_SIZE even when the size stayed.
void apply_rect(HWND hwnd, const RECT& rect, bool force_size);
// Owning thread: the first time a window is shown it hears its size.
void send_first_size(HWND hwnd);
// Owning thread: the calling thread's focus and active window leave hwnd
// and its descendants, without messages (the window is going away).
void drop_focus_inside(HWND hwnd);

// Copies at most size - 1 characters of text and a NUL; returns the count.
int copy_text(const std::string& text, char* buffer, int size);

// The screen: the display's when a presenter shows the windows, else
// 800 x 600; VENTORA_SCREEN=<width>x<height> pins it (the tests pin 800 x 600).
int screen_width();
int screen_height();

}  // namespace platform::ui_detail

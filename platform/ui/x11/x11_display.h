// Private state of the X presenter: one connection per process, the X
// windows that show the layer's top-level windows, and the events read
// from the display and not yet taken by the layer.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "interfaces/presenter.h"

namespace x11 {

struct Shown {
    xcb_window_t id = 0;
    int32_t kind = PRESENTER_FRAMED;
};

// A tray icon: its X window, its picture (put again at every Expose) and
// the last press, for double clicks.
struct TrayIcon {
    xcb_window_t id = 0;
    PresenterWindow owner = 0;
    uint32_t key = 0;
    std::vector<uint32_t> pixels;
    xcb_timestamp_t last_press = 0;
    uint8_t last_button = 0;
    int16_t last_x = 0;
    int16_t last_y = 0;
    bool docked = false;
};

struct Atoms {
    xcb_atom_t wm_protocols = 0;
    xcb_atom_t wm_delete_window = 0;
    xcb_atom_t net_wm_name = 0;
    xcb_atom_t utf8_string = 0;
    xcb_atom_t net_wm_state = 0;
    xcb_atom_t net_wm_state_modal = 0;
    xcb_atom_t net_wm_state_above = 0;
    xcb_atom_t net_wm_window_type = 0;
    xcb_atom_t net_wm_window_type_dialog = 0;
    xcb_atom_t net_wm_window_type_popup_menu = 0;
    xcb_atom_t net_active_window = 0;
    xcb_atom_t motif_wm_hints = 0;
    xcb_atom_t system_tray = 0;  // _NET_SYSTEM_TRAY_S<screen>
    xcb_atom_t system_tray_opcode = 0;
    xcb_atom_t xembed_info = 0;
};

struct Display {
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_visualid_t visual = 0;
    uint8_t depth = 0;
    xcb_gcontext_t gc = 0;
    Atoms atoms;
    xcb_key_symbols_t* keys = nullptr;  // reader thread only
    bool shm = false;
    uint32_t max_request_bytes = 0;
    PresenterHost host{};

    std::mutex mutex;  // windows, events, the put buffer
    std::unordered_map<PresenterWindow, Shown> windows;
    std::unordered_map<xcb_window_t, PresenterWindow> by_id;
    std::deque<PresenterEvent> events;
    std::vector<TrayIcon> tray;
    xcb_window_t confine = 0;  // the input-only window a clip rectangle confines to

    std::thread reader;
    int stop_pipe[2] = {-1, -1};
    std::atomic<bool> lost{false};
};

// The one display; null before connect and after disconnect.
Display* display();

// Bytes on the reader's pipe.
inline constexpr char kStopByte = 1;
inline constexpr char kWakeByte = 2;
inline constexpr int kPollSliceMs = 100;
// Makes the reader look at the connection's queue again, after another
// thread waited for a reply (which may have read events off the socket).
void wake_reader(Display& d);

// The X window that shows w; 0 when none does. Takes d.mutex.
xcb_window_t id_of(Display& d, PresenterWindow w);

// Reader thread: reads events until stop or a lost connection.
void run_reader(Display& d);
// Under d.mutex: queues an event, folding a motion into the one before it.
void queue_event_locked(Display& d, const PresenterEvent& e);

// The virtual key of an X key symbol, 0 when it has none; a Windows-1252
// character comes back through *character instead (0 when none).
uint32_t virtual_key_of(uint32_t keysym, uint8_t* character);

// Windows-1252 text as UTF-8, for titles.
void append_utf8_of_cp1252(const char* text, std::string& out);

// The operations of the table PresenterGetOps hands out.
int connect(const char* display, const PresenterHost* host, char* why, size_t why_size);
void disconnect();
void screen_size(int32_t* width, int32_t* height);
int create_window(PresenterWindow w, int32_t kind, int32_t x, int32_t y, int32_t width, int32_t height,
                  PresenterWindow owner, const char* title);
void destroy_window(PresenterWindow w);
void show_window(PresenterWindow w, int32_t shown, int32_t minimised);
void move_window(PresenterWindow w, int32_t x, int32_t y, int32_t width, int32_t height);
void set_title(PresenterWindow w, const char* title);
void set_modal(PresenterWindow w, int32_t modal);
void raise_window(PresenterWindow w, int32_t topmost, int32_t focus);
void put(PresenterWindow w, const uint32_t* pixels, int32_t stride, int32_t x, int32_t y, int32_t width,
         int32_t height);
void flush();
int next_event(PresenterEvent* out);
void grab_pointer(PresenterWindow w, int32_t grab);
void confine_pointer(const int32_t* rect);
void warp_pointer(int32_t x, int32_t y);
void set_cursor(PresenterWindow w, const uint32_t* pixels, int32_t width, int32_t height, int32_t hot_x,
                int32_t hot_y);
void release_put_buffer();
int tray_add(PresenterWindow window, uint32_t id, const uint32_t* pixels, const char* tip);
void tray_set_tip(PresenterWindow window, uint32_t id, const char* tip);
void tray_remove(PresenterWindow window, uint32_t id);
// Reader thread: a tray icon's own events (its mouse and its exposes);
// true when ev belonged to one.
bool tray_event(Display& d, xcb_generic_event_t* ev, bool* queued);
// Sets a window's title properties (Windows-1252 text sent as UTF-8).
void put_title(Display& d, xcb_window_t id, const char* title);

}  // namespace x11

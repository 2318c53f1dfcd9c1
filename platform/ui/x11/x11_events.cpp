// The reader thread: waits on the connection, turns X events into the
// presenter's events and queues them for the layer, which takes them on
// the windows' own threads. A closed connection is reported once.
#include <poll.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/ui/x11/x11_display.h"

namespace x11 {

namespace {

PresenterWindow window_of_locked(Display& d, xcb_window_t id) {
    auto it = d.by_id.find(id);
    return it != d.by_id.end() ? it->second : 0;
}

void notify(Display& d) {
    if (d.host.events_waiting != nullptr)
        d.host.events_waiting(d.host.context);
}

PresenterEvent make(int32_t type, PresenterWindow w) {
    PresenterEvent e{};
    e.type = type;
    e.window = w;
    return e;
}

// The keysym of a key event: the shifted column when shift is held.
uint32_t keysym_of(Display& d, const xcb_key_press_event_t* k) {
    const int column = (k->state & XCB_MOD_MASK_SHIFT) != 0 ? 1 : 0;
    xcb_keysym_t sym = xcb_key_symbols_get_keysym(d.keys, k->detail, column);
    if (sym == 0 && column == 1)
        sym = xcb_key_symbols_get_keysym(d.keys, k->detail, 0);
    return sym;
}

// The window's place in root coordinates, as the layer keeps it.
bool root_origin(Display& d, xcb_window_t id, int32_t* x, int32_t* y) {
    xcb_translate_coordinates_reply_t* r = xcb_translate_coordinates_reply(
        d.connection, xcb_translate_coordinates(d.connection, id, d.screen->root, 0, 0), nullptr);
    if (r == nullptr)
        return false;
    *x = r->dst_x;
    *y = r->dst_y;
    std::free(r);
    return true;
}

bool queue_pointer(Display& d, int32_t type, xcb_window_t id, int16_t x, int16_t y, int32_t button) {
    std::lock_guard<std::mutex> lock(d.mutex);
    PresenterEvent e = make(type, window_of_locked(d, id));
    e.x = x;
    e.y = y;
    e.button = button;
    queue_event_locked(d, e);
    return e.window != 0;
}

// Turns one X event into queued events; true when something was queued.
bool translate(Display& d, xcb_generic_event_t* ev) {
    const uint8_t type = ev->response_type & 0x7F;
    switch (type) {
    case XCB_MOTION_NOTIFY: {
        auto* m = reinterpret_cast<xcb_motion_notify_event_t*>(ev);
        return queue_pointer(d, PRESENTER_MOTION, m->event, m->event_x, m->event_y, 0);
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
        auto* b = reinterpret_cast<xcb_button_press_event_t*>(ev);
        if (b->detail < 1 || b->detail > 3)
            return false;  // the wheel has no message here
        return queue_pointer(d, type == XCB_BUTTON_PRESS ? PRESENTER_BUTTON_DOWN : PRESENTER_BUTTON_UP, b->event,
                             b->event_x, b->event_y, b->detail);
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
        auto* k = reinterpret_cast<xcb_key_press_event_t*>(ev);
        uint8_t character = 0;
        const uint32_t vk = virtual_key_of(keysym_of(d, k), &character);
        std::lock_guard<std::mutex> lock(d.mutex);
        const PresenterWindow w = window_of_locked(d, k->event);
        if (vk != 0) {
            PresenterEvent e = make(type == XCB_KEY_PRESS ? PRESENTER_KEY_DOWN : PRESENTER_KEY_UP, w);
            e.key = vk;
            queue_event_locked(d, e);
        } else if (character != 0 && type == XCB_KEY_PRESS) {
            PresenterEvent e = make(PRESENTER_CHARACTER, w);
            e.key = character;
            queue_event_locked(d, e);
        } else {
            return false;
        }
        return w != 0;
    }
    case XCB_EXPOSE: {
        auto* x = reinterpret_cast<xcb_expose_event_t*>(ev);
        std::lock_guard<std::mutex> lock(d.mutex);
        PresenterEvent e = make(PRESENTER_EXPOSE, window_of_locked(d, x->window));
        e.x = x->x;
        e.y = x->y;
        e.width = x->width;
        e.height = x->height;
        queue_event_locked(d, e);
        return e.window != 0;
    }
    case XCB_CONFIGURE_NOTIFY: {
        auto* c = reinterpret_cast<xcb_configure_notify_event_t*>(ev);
        PresenterEvent e = make(PRESENTER_CONFIGURE, 0);
        e.width = c->width;
        e.height = c->height;
        if ((ev->response_type & 0x80) != 0) {  // sent by the window manager: root coordinates
            e.x = c->x;
            e.y = c->y;
        } else if (!root_origin(d, c->window, &e.x, &e.y)) {
            return false;
        }
        std::lock_guard<std::mutex> lock(d.mutex);
        e.window = window_of_locked(d, c->window);
        auto it = d.windows.find(e.window);
        if (it == d.windows.end())
            return false;
        queue_event_locked(d, e);
        return true;
    }
    case XCB_CLIENT_MESSAGE: {
        auto* m = reinterpret_cast<xcb_client_message_event_t*>(ev);
        if (m->type != d.atoms.wm_protocols || m->data.data32[0] != d.atoms.wm_delete_window)
            return false;
        std::lock_guard<std::mutex> lock(d.mutex);
        PresenterEvent e = make(PRESENTER_CLOSE, window_of_locked(d, m->window));
        queue_event_locked(d, e);
        return e.window != 0;
    }
    case XCB_MAPPING_NOTIFY:
        xcb_refresh_keyboard_mapping(d.keys, reinterpret_cast<xcb_mapping_notify_event_t*>(ev));
        return false;
    default:
        return false;  // errors and the rest: nothing the layer needs
    }
}

}  // namespace

void wake_reader(Display& d) {
    const char wake = kWakeByte;
    if (write(d.stop_pipe[1], &wake, 1) < 0) {
        // A full pipe already wakes the reader.
    }
}

void queue_event_locked(Display& d, const PresenterEvent& e) {
    if (e.window == 0)
        return;
    // A burst of motion is one move to where the pointer ended.
    if (e.type == PRESENTER_MOTION && !d.events.empty() && d.events.back().type == PRESENTER_MOTION &&
        d.events.back().window == e.window) {
        d.events.back() = e;
        return;
    }
    d.events.push_back(e);
}

void run_reader(Display& d) {
    const int fd = xcb_get_file_descriptor(d.connection);
    for (;;) {
        bool queued = false;
        while (xcb_generic_event_t* ev = xcb_poll_for_event(d.connection)) {
            bool tray_queued = false;
            if (tray_event(d, ev, &tray_queued))
                queued = tray_queued || queued;
            else
                queued = translate(d, ev) || queued;
            std::free(ev);
        }
        if (queued)
            notify(d);
        if (xcb_connection_has_error(d.connection) != 0) {
            d.lost.store(true);
            {
                std::lock_guard<std::mutex> lock(d.mutex);
                PresenterEvent e{};
                e.type = PRESENTER_LOST;
                e.window = static_cast<PresenterWindow>(-1);
                d.events.push_back(e);
            }
            notify(d);
            return;
        }
        // Another thread's wait for a reply may read events off the socket
        // into the connection's queue; it wakes this poll, and the slice
        // bounds what a missed wake could cost.
        pollfd fds[2] = {{fd, POLLIN, 0}, {d.stop_pipe[0], POLLIN, 0}};
        if (poll(fds, 2, kPollSliceMs) < 0)
            continue;
        if ((fds[1].revents & POLLIN) != 0) {
            char bytes[64];
            const ssize_t n = read(d.stop_pipe[0], bytes, sizeof bytes);
            for (ssize_t i = 0; i < n; ++i)
                if (bytes[i] == kStopByte)
                    return;
        }
    }
}

int next_event(PresenterEvent* out) {
    Display* d = display();
    if (d == nullptr || out == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(d->mutex);
    while (!d->events.empty()) {
        *out = d->events.front();
        d->events.pop_front();
        if (out->type != 0)
            return 1;
    }
    return 0;
}

}  // namespace x11

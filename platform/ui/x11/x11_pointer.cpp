// The pointer: a grab while a window holds the capture, confinement to a
// clip rectangle through an input-only window of its size, warps, and the
// cursor's shape.
#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

#include "platform/ui/x11/x11_display.h"

namespace x11 {

namespace {

constexpr uint16_t kPointerEvents = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                    XCB_EVENT_MASK_POINTER_MOTION;

xcb_window_t g_grab_window = 0;

// A capture's grab reports every event to its window, inside or out; a
// grab only for confinement leaves events where they would go.
void grab(Display& d, xcb_window_t window, xcb_window_t confine_to) {
    const uint8_t owner_events = window == d.screen->root ? 1 : 0;
    xcb_grab_pointer_reply_t* r = xcb_grab_pointer_reply(
        d.connection,
        xcb_grab_pointer(d.connection, owner_events, window, kPointerEvents, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC, confine_to, XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    std::free(r);
    wake_reader(d);
}

}  // namespace

void grab_pointer(PresenterWindow w, int32_t on) {
    Display* d = display();
    if (d == nullptr || d->lost.load())
        return;
    const xcb_window_t id = on != 0 ? id_of(*d, w) : 0;
    g_grab_window = id;
    if (id != 0)
        grab(*d, id, d->confine);
    else if (d->confine != 0)
        grab(*d, d->screen->root, d->confine);
    else
        xcb_ungrab_pointer(d->connection, XCB_CURRENT_TIME);
    xcb_flush(d->connection);
}

void confine_pointer(const int32_t* rect) {
    Display* d = display();
    if (d == nullptr || d->lost.load())
        return;
    if (d->confine != 0) {
        xcb_destroy_window(d->connection, d->confine);
        d->confine = 0;
    }
    if (rect != nullptr) {
        const int32_t w = rect[2] - rect[0], h = rect[3] - rect[1];
        d->confine = xcb_generate_id(d->connection);
        xcb_create_window(d->connection, 0, d->confine, d->screen->root, static_cast<int16_t>(rect[0]),
                          static_cast<int16_t>(rect[1]), static_cast<uint16_t>(w > 0 ? w : 1),
                          static_cast<uint16_t>(h > 0 ? h : 1), 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        // Confining needs the window viewable, not visible: kept at the
        // bottom, it never stands between the pointer and a window.
        const uint32_t below = XCB_STACK_MODE_BELOW;
        xcb_configure_window(d->connection, d->confine, XCB_CONFIG_WINDOW_STACK_MODE, &below);
        xcb_map_window(d->connection, d->confine);
        // Confinement needs a grab; events still go to the windows under
        // the pointer, or to the capture's window.
        grab(*d, g_grab_window != 0 ? g_grab_window : d->screen->root, d->confine);
    } else if (g_grab_window != 0) {
        grab(*d, g_grab_window, XCB_NONE);
    } else {
        xcb_ungrab_pointer(d->connection, XCB_CURRENT_TIME);
    }
    xcb_flush(d->connection);
}

void warp_pointer(int32_t x, int32_t y) {
    Display* d = display();
    if (d == nullptr || d->lost.load())
        return;
    xcb_warp_pointer(d->connection, XCB_NONE, d->screen->root, 0, 0, 0, 0, static_cast<int16_t>(x),
                     static_cast<int16_t>(y));
    xcb_flush(d->connection);
}

void set_cursor(PresenterWindow, const uint32_t*, int32_t, int32_t, int32_t, int32_t) {
    // The shapes of the suite's cursors come with their resources; until
    // then every window keeps the display's arrow.
}

}  // namespace x11

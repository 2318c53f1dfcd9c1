// Tray icons: a small X window each, docked in the desktop's system tray
// (the freedesktop system-tray protocol) when a tray manager owns the
// screen's tray selection, else shown on its own, titled with the tip. The
// mouse on an icon comes back as the mouse message the shell would send.
#include <algorithm>
#include <cstdlib>

#include "platform/ui/x11/x11_display.h"

namespace x11 {

namespace {

constexpr uint32_t kDockRequest = 0;  // SYSTEM_TRAY_REQUEST_DOCK
// Goes in the second word of the XEMBED info property, asking the tray to map the icon.
constexpr uint32_t kXembedMapped = 1;
// Measured between the server's event times, not on a local clock.
constexpr uint32_t kDoubleClickMs = 500;
// In pixels, on each axis separately.
constexpr int kDoubleClickSlop = 2;

// Mouse messages of the shell's tray callback.
constexpr uint32_t kLeftDown = 0x201, kLeftUp = 0x202, kLeftDouble = 0x203;
constexpr uint32_t kRightDown = 0x204, kRightUp = 0x205, kRightDouble = 0x206;
constexpr uint32_t kMiddleDown = 0x207, kMiddleUp = 0x208, kMiddleDouble = 0x209;

// The caller holds the mutex, and the iterator is good only while it does, since adding or
// removing an icon can move the others. If a pair was added twice, the earlier icon is found.
std::vector<TrayIcon>::iterator find_locked(Display& d, PresenterWindow owner, uint32_t key) {
    return std::find_if(d.tray.begin(), d.tray.end(),
                        [&](const TrayIcon& t) { return t.owner == owner && t.key == key; });
}

// Draws from the icon's own copy of the pixels, which tray_add fills with a full square. The
// caller holds the mutex and flushes afterwards.
void paint_locked(Display& d, const TrayIcon& t) {
    xcb_put_image(d.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, t.id, d.gc, PRESENTER_TRAY_SIDE, PRESENTER_TRAY_SIDE, 0,
                  0, 0, d.depth, static_cast<uint32_t>(t.pixels.size() * 4),
                  reinterpret_cast<const uint8_t*>(t.pixels.data()));
}

// Gives 0 when nobody owns the tray selection or the query fails; tray_add treats both as having
// no tray. It blocks for a round trip.
xcb_window_t tray_manager(Display& d) {
    xcb_get_selection_owner_reply_t* r =
        xcb_get_selection_owner_reply(d.connection, xcb_get_selection_owner(d.connection, d.atoms.system_tray), nullptr);
    const xcb_window_t owner = r != nullptr ? r->owner : 0;
    std::free(r);
    wake_reader(d);
    return owner;
}

// Core buttons 1, 2 and 3 are left, middle and right. A second press of button 3 gives 0x206, its
// release 0x205 whether or not it ended a pair. Other buttons, such as 4 and 5 for the wheel, give
// 0.
uint32_t mouse_message(uint8_t button, bool press, bool twice) {
    switch (button) {
    case 1: return press ? (twice ? kLeftDouble : kLeftDown) : kLeftUp;
    case 2: return press ? (twice ? kMiddleDouble : kMiddleDown) : kMiddleUp;
    case 3: return press ? (twice ? kRightDouble : kRightDown) : kRightUp;
    default: return 0;
    }
}

}  // namespace

// Gives -1 without a usable display or pixels, else 0, which means the requests were sent and not
// that the server accepted them. The pixels must be a full square of PRESENTER_TRAY_SIDE. Title,
// size hints and XEMBED info are set before the dock request, so the tray finds them when it takes
// the window in.
int tray_add(PresenterWindow owner, uint32_t key, const uint32_t* pixels, const char* tip) {
    Display* d = display();
    if (d == nullptr || d->lost.load() || pixels == nullptr)
        return -1;
    const xcb_window_t manager = tray_manager(*d);
    const xcb_window_t id = xcb_generate_id(d->connection);
    const uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK;
    // Values follow the order of the mask's bits, lowest first: background, then events. Exposure
    // is what gets the icon painted, as nothing is drawn at creation.
    const uint32_t values[2] = {0xC0C0C0u, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                               XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(d->connection, XCB_COPY_FROM_PARENT, id, d->screen->root, 0, 0, PRESENTER_TRAY_SIDE,
                      PRESENTER_TRAY_SIDE, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, d->visual, mask, values);
    put_title(*d, id, tip);
    // The tray sizes an icon from its hints: without them it gets a sliver.
    uint32_t hints[18] = {};
    hints[0] = 8u | 16u;  // program size, minimum size
    // Words 3 and 4 are the program's width and height, 5 and 6 the minimum ones.
    hints[3] = hints[5] = PRESENTER_TRAY_SIDE;
    hints[4] = hints[6] = PRESENTER_TRAY_SIDE;
    xcb_change_property(d->connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                        32, 18, hints);
    TrayIcon icon;
    icon.id = id;
    icon.owner = owner;
    icon.key = key;
    // Copied because tray_event repaints from it on later exposures, long after the caller's
    // buffer may be gone.
    icon.pixels.assign(pixels, pixels + PRESENTER_TRAY_SIDE * PRESENTER_TRAY_SIDE);
    icon.docked = manager != 0;
    if (manager != 0) {
        // The tray maps it once it has taken it in.
        const uint32_t info[2] = {0 /* version */, kXembedMapped};
        xcb_change_property(d->connection, XCB_PROP_MODE_REPLACE, id, d->atoms.xembed_info, d->atoms.xembed_info,
                            32, 2, info);
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = manager;
        ev.type = d->atoms.system_tray_opcode;
        ev.data.data32[0] = XCB_CURRENT_TIME;
        ev.data.data32[1] = kDockRequest;
        ev.data.data32[2] = id;
        // With an empty event mask, X delivers the message to the client that created the
        // manager's window.
        xcb_send_event(d->connection, 0, manager, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
    } else {
        xcb_map_window(d->connection, id);
    }
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        // Recorded before the flush, because tray_event paints only windows it finds in this list.
        d->tray.push_back(std::move(icon));
    }
    xcb_flush(d->connection);
    return 0;
}

// The tip is the icon window's title, so changing it rewrites the title. An unknown icon is
// ignored.
void tray_set_tip(PresenterWindow owner, uint32_t key, const char* tip) {
    Display* d = display();
    if (d == nullptr)
        return;
    std::lock_guard<std::mutex> lock(d->mutex);
    auto it = find_locked(*d, owner, key);
    if (it == d->tray.end())
        return;
    put_title(*d, it->id, tip);
    xcb_flush(d->connection);
}

void tray_remove(PresenterWindow owner, uint32_t key) {
    Display* d = display();
    if (d == nullptr)
        return;
    std::lock_guard<std::mutex> lock(d->mutex);
    auto it = find_locked(*d, owner, key);
    if (it == d->tray.end())
        return;
    // Uses the entry's id, so it comes before the erase that invalidates the iterator.
    xcb_destroy_window(d->connection, it->id);
    d->tray.erase(it);
    xcb_flush(d->connection);
}

// Gives true when the event belonged to an icon and needs no further handling, false to let the
// caller go on with it. The queued flag is only ever set, so the caller clears it beforehand.
// Takes the mutex itself, so it must be called without it.
bool tray_event(Display& d, xcb_generic_event_t* ev, bool* queued) {
    // The top bit marks events sent by another client; dropping it treats them like the server's
    // own.
    const uint8_t type = ev->response_type & 0x7F;
    if (type != XCB_BUTTON_PRESS && type != XCB_BUTTON_RELEASE && type != XCB_EXPOSE)
        return false;
    // The two event kinds keep their window in different fields; a release has the same layout as
    // a press.
    const xcb_window_t window = type == XCB_EXPOSE ? reinterpret_cast<xcb_expose_event_t*>(ev)->window
                                                   : reinterpret_cast<xcb_button_press_event_t*>(ev)->event;
    std::lock_guard<std::mutex> lock(d.mutex);
    auto it = std::find_if(d.tray.begin(), d.tray.end(), [&](const TrayIcon& t) { return t.id == window; });
    if (it == d.tray.end())
        return false;
    if (type == XCB_EXPOSE) {
        // Repaints the whole icon, whatever part was exposed.
        paint_locked(d, *it);
        xcb_flush(d.connection);
        return true;
    }
    auto* b = reinterpret_cast<xcb_button_press_event_t*>(ev);
    const bool press = type == XCB_BUTTON_PRESS;
    bool twice = false;
    if (press) {
        // A zero last_press means no first press is waiting. Presses of one button on one spot at
        // 1000, 1300 and 1500 ms come out as single, double, single: the second is 300 ms after
        // the first and resets last_press to 0, so the third has nothing to pair with.
        twice = it->last_press != 0 && it->last_button == b->detail && b->time - it->last_press <= kDoubleClickMs &&
                std::abs(b->event_x - it->last_x) <= kDoubleClickSlop &&
                std::abs(b->event_y - it->last_y) <= kDoubleClickSlop;
        // A third press starts a new pair.
        it->last_press = twice ? 0 : b->time;
        it->last_button = b->detail;
        it->last_x = b->event_x;
        it->last_y = b->event_y;
    }
    const uint32_t message = mouse_message(b->detail, press, twice);
    // A wheel turn over an icon is still the icon's, so it is consumed without queuing anything.
    if (message == 0)
        return true;
    PresenterEvent e{};
    e.type = PRESENTER_TRAY;
    e.window = it->owner;
    e.key = it->key;
    // The button field carries the whole mouse message, such as 0x201, not a button number.
    e.button = static_cast<int32_t>(message);
    d.events.push_back(e);
    *queued = true;
    return true;
}

}  // namespace x11

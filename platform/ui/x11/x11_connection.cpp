// The connection: opened once, checked for a TrueColor visual of depth 24
// or 32, the shared-memory extension taken when the server offers it, and
// the reader thread started. A failure leaves nothing behind.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/shm.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/ui/x11/x11_display.h"

namespace x11 {

namespace {

// A plain pointer: a static owner would be destroyed at exit with the
// reader thread still joinable, which ends the process with terminate.
Display* g_display = nullptr;

// A message longer than the buffer is cut short but still terminated; a null or zero-sized buffer
// is skipped.
void say(char* why, size_t size, const char* text) {
    if (why != nullptr && size > 0)
        std::snprintf(why, size, "%s", text);
}

// Passing 0 for only-if-exists makes the server create a missing atom. Each call waits for its
// reply, and a failed request yields 0.
xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r != nullptr ? r->atom : 0;
    std::free(r);
    return atom;
}

// The screen's root visual, when it is TrueColor with 8-bit channels in
// the 0x00RRGGBB layout the surfaces hold.
bool usable_visual(xcb_screen_t* screen, xcb_visualid_t* visual, uint8_t* depth) {
    for (xcb_depth_iterator_t di = xcb_screen_allowed_depths_iterator(screen); di.rem; xcb_depth_next(&di)) {
        // Only the root's own depth is searched, since the visual wanted is the root's.
        if (di.data->depth != screen->root_depth)
            continue;
        for (xcb_visualtype_iterator_t vi = xcb_depth_visuals_iterator(di.data); vi.rem; xcb_visualtype_next(&vi)) {
            const xcb_visualtype_t* v = vi.data;
            if (v->visual_id != screen->root_visual)
                continue;
            if (v->_class != XCB_VISUAL_CLASS_TRUE_COLOR || v->red_mask != 0xFF0000u ||
                v->green_mask != 0xFF00u || v->blue_mask != 0xFFu)
                return false;
            *visual = v->visual_id;
            *depth = di.data->depth;
            return di.data->depth == 24 || di.data->depth == 32;
        }
    }
    return false;
}

// Depth alone does not settle the memory layout, as a server may store depth 24 in 24 or 32 bits
// per pixel. Least significant byte first means that 0x00RRGGBB lies in memory as BB, GG, RR, 00.
bool pixmap_format_is_32(xcb_connection_t* c, uint8_t depth) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    for (xcb_format_iterator_t fi = xcb_setup_pixmap_formats_iterator(setup); fi.rem; xcb_format_next(&fi))
        if (fi.data->depth == depth)
            return fi.data->bits_per_pixel == 32;
    return false;
}

bool shm_offered(xcb_connection_t* c) {
    xcb_shm_query_version_reply_t* r = xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr);
    // Any reply counts as support; the version in it is not examined.
    const bool ok = r != nullptr;
    std::free(r);
    return ok;
}

}  // namespace

Display* display() { return g_display; }

int connect(const char* name, const PresenterHost* host, char* why, size_t why_size) {
    if (g_display) {
        say(why, why_size, "already connected");
        return -1;
    }
    int screen_number = 0;
    xcb_connection_t* c = xcb_connect(name, &screen_number);
    // xcb_connect reports failure through an error state on a non-null connection, which still has
    // to be released with xcb_disconnect.
    if (c == nullptr || xcb_connection_has_error(c) != 0) {
        if (c != nullptr)
            xcb_disconnect(c);
        say(why, why_size, "cannot open the display");
        return -1;
    }
    // Early returns free this object automatically, but the raw connection must be closed by hand
    // on each of them.
    auto d = std::make_unique<Display>();
    d->connection = c;
    xcb_screen_iterator_t si = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps to the screen that the display name selected; the remaining count stops the walk at
    // the end of the list.
    for (int i = 0; i < screen_number && si.rem; ++i)
        xcb_screen_next(&si);
    d->screen = si.data;
    if (d->screen == nullptr || !usable_visual(d->screen, &d->visual, &d->depth) ||
        !pixmap_format_is_32(c, d->depth)) {
        xcb_disconnect(c);
        say(why, why_size, "the display has no TrueColor visual of depth 24 or 32 with 32-bit pixels");
        return -1;
    }
    // Non-blocking, so a full pipe cannot stall a thread in wake_reader.
    if (pipe2(d->stop_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        xcb_disconnect(c);
        say(why, why_size, "cannot make the reader's pipe");
        return -1;
    }
    if (host != nullptr)
        d->host = *host;
    d->shm = shm_offered(c);
    // The server counts request length in four-byte units: 65535 units make 262140 bytes.
    d->max_request_bytes = xcb_get_maximum_request_length(c) * 4u;
    d->gc = xcb_generate_id(c);
    xcb_create_gc(c, d->gc, d->screen->root, 0, nullptr);
    Atoms& a = d->atoms;
    a.wm_protocols = intern(c, "WM_PROTOCOLS");
    a.wm_delete_window = intern(c, "WM_DELETE_WINDOW");
    a.net_wm_name = intern(c, "_NET_WM_NAME");
    a.utf8_string = intern(c, "UTF8_STRING");
    a.net_wm_state = intern(c, "_NET_WM_STATE");
    a.net_wm_state_modal = intern(c, "_NET_WM_STATE_MODAL");
    a.net_wm_state_above = intern(c, "_NET_WM_STATE_ABOVE");
    a.net_wm_window_type = intern(c, "_NET_WM_WINDOW_TYPE");
    a.net_wm_window_type_dialog = intern(c, "_NET_WM_WINDOW_TYPE_DIALOG");
    a.net_wm_window_type_popup_menu = intern(c, "_NET_WM_WINDOW_TYPE_POPUP_MENU");
    a.net_active_window = intern(c, "_NET_ACTIVE_WINDOW");
    a.motif_wm_hints = intern(c, "_MOTIF_WM_HINTS");
    // The tray selection is named per screen, so screen 0 gives _NET_SYSTEM_TRAY_S0.
    a.system_tray = intern(c, ("_NET_SYSTEM_TRAY_S" + std::to_string(screen_number)).c_str());
    a.system_tray_opcode = intern(c, "_NET_SYSTEM_TRAY_OPCODE");
    a.xembed_info = intern(c, "_XEMBED_INFO");
    d->keys = xcb_key_symbols_alloc(c);
    xcb_flush(c);
    Display* raw = d.get();
    // Published before the reader starts, so a host callback that calls next_event already finds
    // the display. The thread comes last because it uses the connection, atoms and key table set
    // up above.
    g_display = d.release();
    raw->reader = std::thread([raw] { run_reader(*raw); });
    return 0;
}

void disconnect() {
    if (!g_display)
        return;
    Display& d = *g_display;
    const char stop = kStopByte;
    if (write(d.stop_pipe[1], &stop, 1) < 0) {
        // The reader also ends when the connection closes below.
    }
    // The reader uses the key table, the connection and the pipe, so it must have ended before
    // they are released.
    if (d.reader.joinable())
        d.reader.join();
    // Done while the connection is open and display() still returns this object.
    release_put_buffer();
    if (d.keys != nullptr)
        xcb_key_symbols_free(d.keys);
    xcb_disconnect(d.connection);
    close(d.stop_pipe[0]);
    close(d.stop_pipe[1]);
    delete g_display;
    g_display = nullptr;
}

// Gives 0 by 0 when there is no connection. The numbers come from the setup data received at
// connect, without asking the server again.
void screen_size(int32_t* width, int32_t* height) {
    Display* d = display();
    *width = d != nullptr ? d->screen->width_in_pixels : 0;
    *height = d != nullptr ? d->screen->height_in_pixels : 0;
}

}  // namespace x11

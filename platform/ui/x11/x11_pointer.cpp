// The pointer: a grab while a window holds the capture, confinement to a
// clip rectangle through an input-only window of its size, warps, and the
// cursor's shape.
#include <xcb/xcb.h>

#include <cstdlib>
#include <utility>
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

// The suite's cursors are two-colour pictures, so a core cursor carries
// them whole: opaque dark pixels black, opaque light ones white, the rest
// the window showing through.
void set_cursor(PresenterWindow w, const uint32_t* pixels, int32_t width, int32_t height, int32_t hot_x,
                int32_t hot_y) {
    Display* d = display();
    if (d == nullptr || d->lost.load())
        return;
    const xcb_window_t id = id_of(*d, w);
    if (id == 0)
        return;
    xcb_cursor_t cursor = XCB_NONE;
    if (pixels != nullptr && width > 0 && height > 0 && width <= 256 && height <= 256) {
        const xcb_setup_t* setup = xcb_get_setup(d->connection);
        const int pad = setup->bitmap_format_scanline_pad > 0 ? setup->bitmap_format_scanline_pad : 32;
        const bool lsb_first = setup->bitmap_format_bit_order == XCB_IMAGE_ORDER_LSB_FIRST;
        const size_t stride = static_cast<size_t>((width + pad - 1) / pad) * static_cast<size_t>(pad) / 8;
        std::vector<uint8_t> shape(stride * static_cast<size_t>(height), 0);
        std::vector<uint8_t> mask(shape.size(), 0);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
                if ((p >> 24) == 0)
                    continue;
                const size_t at = static_cast<size_t>(y) * stride + static_cast<size_t>(x / 8);
                const uint8_t bit = static_cast<uint8_t>(lsb_first ? 1u << (x % 8) : 0x80u >> (x % 8));
                mask[at] |= bit;
                const uint32_t luma = (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
                if (luma < 128)
                    shape[at] |= bit;
            }
        const xcb_pixmap_t shape_map = xcb_generate_id(d->connection);
        const xcb_pixmap_t mask_map = xcb_generate_id(d->connection);
        const xcb_gcontext_t gc = xcb_generate_id(d->connection);
        const uint16_t w16 = static_cast<uint16_t>(width), h16 = static_cast<uint16_t>(height);
        xcb_create_pixmap(d->connection, 1, shape_map, d->screen->root, w16, h16);
        xcb_create_pixmap(d->connection, 1, mask_map, d->screen->root, w16, h16);
        xcb_create_gc(d->connection, gc, shape_map, 0, nullptr);
        for (const auto& [map, bits] : {std::pair<xcb_pixmap_t, const std::vector<uint8_t>*>{shape_map, &shape},
                                        {mask_map, &mask}})
            xcb_put_image(d->connection, XCB_IMAGE_FORMAT_XY_PIXMAP, map, gc, w16, h16, 0, 0, 0, 1,
                          static_cast<uint32_t>(bits->size()), bits->data());
        cursor = xcb_generate_id(d->connection);
        xcb_create_cursor(d->connection, cursor, shape_map, mask_map, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF,
                          static_cast<uint16_t>(hot_x), static_cast<uint16_t>(hot_y));
        xcb_free_gc(d->connection, gc);
        xcb_free_pixmap(d->connection, shape_map);
        xcb_free_pixmap(d->connection, mask_map);
    }
    // XCB_NONE: the window takes its parent's, the display's arrow.
    xcb_change_window_attributes(d->connection, id, XCB_CW_CURSOR, &cursor);
    if (cursor != XCB_NONE)
        xcb_free_cursor(d->connection, cursor);
    xcb_flush(d->connection);
}

}  // namespace x11

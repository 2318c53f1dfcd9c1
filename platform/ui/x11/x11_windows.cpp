// One X window for each presented top-level window: made from its kind,
// named, placed, shown, stacked and marked modal as the layer asks.
#include <string>

#include "platform/ui/x11/x11_display.h"

namespace x11 {

namespace {

// Selected once, at creation, for each presented window; the server reports only these kinds to
// it.
constexpr uint32_t kEventMask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_FOCUS_CHANGE;

// Replaces the whole list. With n at 0 the property remains but is empty, which is how set_modal
// clears its mark.
void set_atom_list(Display& d, xcb_window_t id, xcb_atom_t property, const xcb_atom_t* atoms, uint32_t n) {
    xcb_change_property(d.connection, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_ATOM, 32, n, atoms);
}

// Motif hints are how a window asks the window manager for no decoration.
void ask_undecorated(Display& d, xcb_window_t id) {
    // The words are flags, functions, decorations, input mode and status. Only the decorations
    // flag is set, so the other zeros are not taken as requests.
    const uint32_t hints[5] = {2 /* decorations given */, 0, 0 /* none */, 0, 0};
    xcb_change_property(d.connection, XCB_PROP_MODE_REPLACE, id, d.atoms.motif_wm_hints, d.atoms.motif_wm_hints,
                        32, 5, hints);
}

}  // namespace

// Writes the title twice, for window managers that read the newer UTF-8 name and for those that
// know only WM_NAME. A null title becomes an empty one. The length is passed explicitly, with no
// terminator. Callers flush.
void put_title(Display& d, xcb_window_t id, const char* title) {
    std::string utf8;
    append_utf8_of_cp1252(title, utf8);
    xcb_change_property(d.connection, XCB_PROP_MODE_REPLACE, id, d.atoms.net_wm_name, d.atoms.utf8_string, 8,
                        static_cast<uint32_t>(utf8.size()), utf8.data());
    xcb_change_property(d.connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, d.atoms.utf8_string, 8,
                        static_cast<uint32_t>(utf8.size()), utf8.data());
}

// Takes the mutex itself, so it must not be called with it held. Gives 0 for a window not in the
// map, a value X never uses as a window id.
xcb_window_t id_of(Display& d, PresenterWindow w) {
    std::lock_guard<std::mutex> lock(d.mutex);
    auto it = d.windows.find(w);
    return it != d.windows.end() ? it->second.id : 0;
}

// Gives -1 without a usable display. A 0 means the requests went out, not that the server accepted
// them. The window stays unmapped until show_window, so its title, hints and type are in place
// before the window manager first sees it.
int create_window(PresenterWindow w, int32_t kind, int32_t x, int32_t y, int32_t width, int32_t height,
                  PresenterWindow owner, const char* title) {
    Display* d = display();
    if (d == nullptr || d->lost.load())
        return -1;
    // X refuses a window with a zero side, so an empty size becomes one pixel.
    if (width <= 0)
        width = 1;
    if (height <= 0)
        height = 1;
    const xcb_window_t id = xcb_generate_id(d->connection);
    const uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK;
    // In the order of the mask's bits: background, override, events. The override flag makes the
    // window manager leave the window alone, with no frame and no placement.
    const uint32_t values[3] = {0xC0C0C0u, kind == PRESENTER_OVERRIDE ? 1u : 0u, kEventMask};
    xcb_create_window(d->connection, XCB_COPY_FROM_PARENT, id, d->screen->root, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, d->visual, mask, values);
    put_title(*d, id, title);
    // Announces that the window understands a close request. The window manager then sends a
    // message when the user closes it, rather than cutting off the client.
    xcb_change_property(d->connection, XCB_PROP_MODE_REPLACE, id, d->atoms.wm_protocols, XCB_ATOM_ATOM, 32, 1,
                        &d->atoms.wm_delete_window);
    // The window manager keeps the asked place rather than choosing one.
    const uint32_t size_hints[18] = {1u | 2u /* user position and size */, static_cast<uint32_t>(x),
                                     static_cast<uint32_t>(y), static_cast<uint32_t>(width),
                                     static_cast<uint32_t>(height)};
    // The property is 18 words long; those not given above are zero, and the flags word tells the
    // window manager to ignore them.
    xcb_change_property(d->connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, size_hints);
    if (kind == PRESENTER_UNDECORATED)
        ask_undecorated(*d, id);
    // Looked up before the block below, since id_of takes the same mutex. An owner that is no
    // longer known counts as none.
    const xcb_window_t owner_id = owner != 0 ? id_of(*d, owner) : 0;
    if (owner_id != 0) {
        // Lets the window manager keep the window above its owner and treat the two as a group.
        xcb_change_property(d->connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR,
                            XCB_ATOM_WINDOW, 32, 1, &owner_id);
        // Only owned windows get a type: an override one is a popup menu, and the other kinds are
        // dialogs. Without an owner the property is left unset.
        const xcb_atom_t type = kind == PRESENTER_OVERRIDE ? d->atoms.net_wm_window_type_popup_menu
                                                           : d->atoms.net_wm_window_type_dialog;
        set_atom_list(*d, id, d->atoms.net_wm_window_type, &type, 1);
    }
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        // Both maps change under one lock, so a lookup by handle and one by X id agree. This comes
        // before the flush, so the window is known by the time its events are handled.
        Shown& s = d->windows[w];
        s.id = id;
        s.kind = kind;
        d->by_id[id] = w;
    }
    xcb_flush(d->connection);
    return 0;
}

// The window is forgotten first and destroyed after, so another thread can no longer look it up
// once the server is told. Its queued events are blanked to type 0 rather than erased, which
// leaves the queue's length and order alone. A second call finds nothing and returns.
void destroy_window(PresenterWindow w) {
    Display* d = display();
    if (d == nullptr)
        return;
    xcb_window_t id = 0;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        auto it = d->windows.find(w);
        if (it == d->windows.end())
            return;
        // Copied out because the erase below ends the entry, while the id is still needed after
        // the lock.
        id = it->second.id;
        d->by_id.erase(id);
        d->windows.erase(it);
        // Events still waiting for it would name a window the layer forgot.
        for (auto& e : d->events)
            if (e.window == w)
                e.type = 0;
    }
    xcb_destroy_window(d->connection, id);
    xcb_flush(d->connection);
}

void show_window(PresenterWindow w, int32_t shown, int32_t minimised) {
    Display* d = display();
    const xcb_window_t id = d != nullptr ? id_of(*d, w) : 0;
    if (id == 0)
        return;
    // A minimised window is simply unmapped, just like a hidden one; only shown without minimised
    // maps it.
    if (shown != 0 && minimised == 0)
        xcb_map_window(d->connection, id);
    else
        xcb_unmap_window(d->connection, id);
    xcb_flush(d->connection);
}

void move_window(PresenterWindow w, int32_t x, int32_t y, int32_t width, int32_t height) {
    Display* d = display();
    const xcb_window_t id = d != nullptr ? id_of(*d, w) : 0;
    if (id == 0)
        return;
    // In the order of the mask's bits. A negative position survives the cast: -5 becomes
    // 0xFFFFFFFB, and the server reads its low 16 bits as -5 again. Sizes are held to at least 1,
    // as in create_window.
    const uint32_t values[4] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                static_cast<uint32_t>(width > 0 ? width : 1),
                                static_cast<uint32_t>(height > 0 ? height : 1)};
    xcb_configure_window(d->connection, id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(d->connection);
}

void set_title(PresenterWindow w, const char* title) {
    Display* d = display();
    const xcb_window_t id = d != nullptr ? id_of(*d, w) : 0;
    if (id == 0)
        return;
    // The same path as at creation, so both name properties stay equal.
    put_title(*d, id, title);
    xcb_flush(d->connection);
}

void set_modal(PresenterWindow w, int32_t modal) {
    Display* d = display();
    const xcb_window_t id = d != nullptr ? id_of(*d, w) : 0;
    if (id == 0)
        return;
    // Passes a count of 0 to take the mark away, so the atom's address is given but not read.
    set_atom_list(*d, id, d->atoms.net_wm_state, &d->atoms.net_wm_state_modal, modal != 0 ? 1 : 0);
    xcb_flush(d->connection);
}

// Raising happens on each call; topmost and focus are extras on top of it. A topmost of 0 leaves
// the state property as it was.
void raise_window(PresenterWindow w, int32_t topmost, int32_t focus) {
    Display* d = display();
    const xcb_window_t id = d != nullptr ? id_of(*d, w) : 0;
    if (id == 0)
        return;
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(d->connection, id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    if (topmost != 0)
        set_atom_list(*d, id, d->atoms.net_wm_state, &d->atoms.net_wm_state_above, 1);
    // X refuses the focus to a window that is not viewable, so the window has to be shown first.
    // Should it later be unmapped, the focus passes to its parent.
    if (focus != 0)
        xcb_set_input_focus(d->connection, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
    xcb_flush(d->connection);
}

}  // namespace x11

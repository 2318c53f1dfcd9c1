// The layer's side of the display presenter: loading it, keeping one X
// window per shown top-level window in step with the layer's state, putting
// drawn pixels, and turning the display's events into injected input on
// the windows' own threads.
#include <algorithm>
#include <cstdio>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "interfaces/presenter.h"
#include "platform/ui/cursors.h"
#include "platform/ui/gdi_state.h"
#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/notify_icon.h"
#include "platform/ui/presenter.h"
#include "platform/ui/presenter_link.h"
#include "platform/ui/region.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"
#include "platform/win/library.h"
#include "platform/win/system_info.h"

namespace platform {

namespace {

// What the display shows of one top-level window, as last told to it.
struct Presented {
    DWORD thread = 0;
    bool shown = false;
    bool modal = false;
    RECT area{};        // the presented part in screen coordinates
    RECT in_surface{};  // the same part in surface coordinates
    std::string title;
    RECT damage{};      // surface coordinates, empty when nothing waits
};

// A tray icon as the display was last told of it.
struct PresentedTrayIcon {
    HWND window = nullptr;
    UINT id = 0;
    DWORD thread = 0;
    std::string tip;
};

// State shared by every thread of the layer. The mutex guards all of it but the atomics, which are
// read on their own for quick tests. ops is non-null from a successful start_locked until
// stop_locked, so code that tested running without the lock must look at ops again once it holds
// it.
struct Link {
    std::mutex mutex;
    std::atomic<bool> running{false};
    // Set by the first attempt to start, whether it worked or not. presenter_service then never
    // starts the display by itself again, while start_presenter ignores this flag.
    bool tried = false;
    HMODULE module = nullptr;
    const PresenterOps* ops = nullptr;
    std::unordered_map<HWND, Presented> windows;
    std::vector<HWND> order;  // presented windows, top first, as last stacked
    // Filled by whichever thread drains the presenter. Each thread takes only its own queue, since
    // input must be injected on the thread that owns the window.
    std::unordered_map<DWORD, std::deque<PresenterEvent>> events;  // per owning thread
    std::vector<PresentedTrayIcon> tray;
    // The cursor every presented window shows: 0xAARRGGBB, alpha 0 where
    // the window shows through; empty for the display's arrow.
    std::vector<uint32_t> cursor;
    int32_t cursor_width = 0;
    int32_t cursor_height = 0;
    POINT cursor_hot{0, 0};
    HWND grabbed = nullptr;
    bool clipped = false;
    RECT clip{};
    // Read without the lock: the layer asks for the screen while it holds it.
    std::atomic<int32_t> screen_width{0};
    std::atomic<int32_t> screen_height{0};
};

// Outlives static destructors, as the window store does.
Link& link() {
    static Link* l = new Link;
    return *l;
}

// Delivering an event runs window procedures, and one that waits or peeks for messages comes back
// into presenter_service on the same thread. This flag makes that inner call return at once.
thread_local bool t_in_service = false;

// Unset, empty and "0" all mean no; any other value, even "no", asks for headless windows.
bool headless_asked() {
    const char* v = std::getenv("VENTORA_HEADLESS_WINDOWS");
    return v != nullptr && v[0] != '\0' && std::strcmp(v, "0") != 0;
}

// Callback given to the presenter in PresenterHost. It reads no event itself: it collects each
// owning thread once under the lock, then wakes them after letting the lock go, and the first to
// run presenter_service drains the events for all.
void events_waiting(void*) {
    Link& l = link();
    std::vector<DWORD> threads;
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        for (const auto& [hwnd, p] : l.windows)
            if (std::find(threads.begin(), threads.end(), p.thread) == threads.end())
                threads.push_back(p.thread);
        // A tray icon's thread may show no window at all, and sleeps in
        // its wait until the click on the icon wakes it.
        for (const PresentedTrayIcon& t : l.tray)
            if (std::find(threads.begin(), threads.end(), t.thread) == threads.end())
                threads.push_back(t.thread);
    }
    for (DWORD t : threads)
        wake_thread(t);
}

// Menus, tooltips and combo box lists are known by their window class. kind_of asks this before it
// looks at the style, so a caption bit cannot turn one of them into a framed window.
bool kind_is_override(HWND hwnd) {
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return ui_detail::equal_ignoring_case(name, "#32768") ||
           ui_detail::equal_ignoring_case(name, "tooltips_class32") ||
           ui_detail::equal_ignoring_case(name, "ComboLBox");
}

int32_t kind_of(HWND hwnd, DWORD style) {
    if (kind_is_override(hwnd))
        return PRESENTER_OVERRIDE;
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared. A window
    // with only a border stays undecorated.
    return (style & WS_CAPTION) == WS_CAPTION ? PRESENTER_FRAMED : PRESENTER_UNDECORATED;
}

// The part of a window the display shows: a framed window's caption and
// frame are the window manager's; everything else shows whole.
void presented_part(HWND hwnd, RECT* screen, RECT* surface) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
    const DWORD ex_style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_EXSTYLE));
    ui_detail::Insets in{};
    // With insets of 4, 23, 4 and 4, a framed window at 100,100 to 500,400 gives the screen part
    // 104,123 to 496,396 and the surface part 4,23 to 396,296. Both parts have the same size, 392
    // by 273. Other kinds keep zero insets.
    if (kind_of(hwnd, style) == PRESENTER_FRAMED)
        in = ui_detail::frame_insets(style, ex_style, false);
    *screen = RECT{r.left + in.left, r.top + in.top, r.right - in.right, r.bottom - in.bottom};
    *surface = RECT{in.left, in.top, r.right - r.left - in.right, r.bottom - r.top - in.bottom};
}

// An empty rectangle is skipped rather than merged: a cleared damage of 0,0,0,0 would otherwise
// stretch the result to the surface's origin.
RECT union_of(const RECT& a, const RECT& b) {
    if (ui_detail::rect_empty(a))
        return b;
    if (ui_detail::rect_empty(b))
        return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Owning thread: the pixels of damage (surface coordinates) to the display.
void put_part(const PresenterOps* ops, HWND hwnd, const Presented& p, const RECT& damage) {
    auto surface = gdi_detail::surface_for(hwnd);
    if (!surface)
        return;
    // Clipped twice: to the presented part, so no frame pixels are sent, and to the surface's real
    // size, so the pointer arithmetic below stays inside its data.
    RECT part = ui_detail::rect_intersection(damage, p.in_surface);
    part = ui_detail::rect_intersection(part, RECT{0, 0, surface->width, surface->height});
    if (ui_detail::rect_empty(part))
        return;
    const uint32_t* first = surface->data.data() + static_cast<size_t>(part.top) * surface->width + part.left;
    // The source keeps the full surface width as its row stride, while the destination counts from
    // the presented part. With that part starting at 4,23, damage starting at 10,30 lands at 6,7
    // in the display's window.
    ops->put(reinterpret_cast<PresenterWindow>(hwnd), first, surface->width, part.left - p.in_surface.left,
             part.top - p.in_surface.top, part.right - part.left, part.bottom - part.top);
}

// The caller holds l.mutex. The module handle, the tried flag and the cursor picture are kept, so
// the service does not reconnect by itself, but start_presenter can, and windows made then get the
// same cursor.
void stop_locked(Link& l) {
    if (l.ops != nullptr)
        l.ops->disconnect();
    l.ops = nullptr;
    l.windows.clear();
    l.order.clear();
    l.events.clear();
    l.grabbed = nullptr;
    l.tray.clear();
    l.clipped = false;
    l.running.store(false);
    set_presenter_running(false);
}

// Runs on the window's own thread and without l.mutex, because injected input and sent messages
// can reach code that takes that lock, such as presenter_damage. The window is checked again for
// each event, as the handler of an earlier one may have destroyed it.
void deliver(const PresenterEvent& e) {
    HWND hwnd = reinterpret_cast<HWND>(e.window);
    if (!IsWindow(hwnd))
        return;
    RECT area{}, in_surface{};
    presented_part(hwnd, &area, &in_surface);
    // Event positions count from the presented part, not the whole window: with the part at
    // 104,123 an event at 10,5 becomes screen point 114,128.
    const int x = area.left + e.x, y = area.top + e.y;
    switch (e.type) {
    case PRESENTER_MOTION:
        inject_mouse_move(x, y);
        break;
    case PRESENTER_BUTTON_DOWN:
        if (e.button == 1)
            inject_left_down(x, y);
        break;
    // The right button acts only here, as a whole click on release; its press is ignored above.
    case PRESENTER_BUTTON_UP:
        if (e.button == 1)
            inject_left_up(x, y);
        else if (e.button == 3)
            inject_right_click(x, y);
        break;
    case PRESENTER_KEY_DOWN:
        inject_key_down(e.key);
        break;
    case PRESENTER_KEY_UP:
        inject_key_up(e.key);
        break;
    case PRESENTER_CHARACTER: {
        const char text[2] = {static_cast<char>(e.key), '\0'};
        inject_text(text);
        break;
    }
    case PRESENTER_CLOSE:
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case PRESENTER_TRAY:
        tray_notify(hwnd, e.key, static_cast<UINT>(e.button));
        break;
    case PRESENTER_CONFIGURE: {
        // Where the window manager put the shown part: the window's
        // rectangle follows, frame and caption around it.
        RECT r{};
        GetWindowRect(hwnd, &r);
        // Only the differences are applied, so the insets drop out. Take a window at 100,100 sized
        // 400 by 300 with its part at 104,123 sized 392 by 273. A report of 114,123 sized 402 by
        // 273 moves it to 110,100 and makes it 410 by 300.
        const int left = r.left + (e.x - area.left), top = r.top + (e.y - area.top);
        const int width = (r.right - r.left) + (e.width - (area.right - area.left));
        const int height = (r.bottom - r.top) + (e.height - (area.bottom - area.top));
        if (left != r.left || top != r.top || width != r.right - r.left || height != r.bottom - r.top) {
            Link& l = link();
            {
                // The new area is recorded before the window moves, so the next reconcile sees no
                // difference and does not send the display's own placement back to it. The lock
                // ends before SetWindowPos, which sends messages to the window.
                std::lock_guard<std::mutex> lock(l.mutex);
                auto it = l.windows.find(hwnd);
                if (it != l.windows.end())  // already where the display has it
                    it->second.area = RECT{e.x, e.y, e.x + e.width, e.y + e.height};
            }
            SetWindowPos(hwnd, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
    }
    default:
        break;
    }
}

// Owning thread: the display's events taken off the presenter, each to the
// thread of its window; this thread's own come back.
std::deque<PresenterEvent> take_events(Link& l, DWORD self, bool* lost) {
    std::vector<DWORD> woken;
    std::deque<PresenterEvent> mine;
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        if (l.ops == nullptr)
            return mine;
        PresenterEvent e{};
        // The presenter has one queue for all windows, so whoever gets here first empties it and
        // sorts the events by thread. A loss is only noted; the caller shuts the link down once
        // this function has let the lock go.
        while (l.ops->next_event(&e) != 0) {
            if (e.type == PRESENTER_LOST) {
                *lost = true;
                continue;
            }
            DWORD thread = 0;
            auto it = l.windows.find(reinterpret_cast<HWND>(e.window));
            if (it != l.windows.end()) {
                thread = it->second.thread;
            } else if (e.type == PRESENTER_TRAY) {
                // A tray icon's window is often never shown.
                for (const PresentedTrayIcon& t : l.tray)
                    if (t.window == reinterpret_cast<HWND>(e.window))
                        thread = t.thread;
            }
            // No presented window and no tray icon matches, for instance because the window has
            // gone since; the event is dropped.
            if (thread == 0)
                continue;
            // This thread's events also pass through the table, so they queue behind those another
            // thread sorted for it earlier and come back in order.
            l.events[thread].push_back(e);
            if (thread != self && std::find(woken.begin(), woken.end(), thread) == woken.end())
                woken.push_back(thread);
        }
        auto mine_it = l.events.find(self);
        if (mine_it != l.events.end()) {
            mine.swap(mine_it->second);
            l.events.erase(mine_it);
        }
    }
    for (DWORD t : woken)
        wake_thread(t);
    return mine;
}

// The tray's picture of the suite: a flatbed with its lid and lamp, drawn
// here because icons are handles without pixels.
std::vector<uint32_t> tray_picture() {
    constexpr int kSide = PRESENTER_TRAY_SIDE;
    std::vector<uint32_t> p(kSide * kSide, 0xC0C0C0u);
    // Right and bottom are exclusive, and later fills cover earlier ones: the body from 3 to 19
    // over the outline from 2 to 20 leaves a one-pixel border, so the order of the calls matters.
    auto fill = [&](int l, int t, int r, int b, uint32_t c) {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                p[static_cast<size_t>(y) * kSide + x] = c;
    };
    fill(2, 7, 20, 18, 0x404040u);   // body outline
    fill(3, 8, 19, 17, 0xE8E8E8u);   // body
    fill(3, 8, 19, 11, 0x2060C0u);   // lid glass
    fill(15, 14, 18, 16, 0x20C040u); // lamp
    return p;
}

// Under l.mutex, owning thread: the tray follows this thread's icons.
void reconcile_tray(Link& l, DWORD self) {
    const std::vector<TrayIcon> icons = tray_icons();
    // Icons of other threads are kept untouched; each thread removes and adds only its own. An
    // icon is known by its window and id together.
    for (auto it = l.tray.begin(); it != l.tray.end();) {
        const bool still = it->thread != self || std::any_of(icons.begin(), icons.end(), [&](const TrayIcon& i) {
                               return i.window == it->window && i.id == it->id;
                           });
        if (!still) {
            l.ops->tray_remove(reinterpret_cast<PresenterWindow>(it->window), it->id);
            it = l.tray.erase(it);
        } else {
            ++it;
        }
    }
    for (const TrayIcon& i : icons) {
        if (GetWindowThreadProcessId(i.window, nullptr) != self)
            continue;
        auto it = std::find_if(l.tray.begin(), l.tray.end(),
                               [&](const PresentedTrayIcon& t) { return t.window == i.window && t.id == i.id; });
        const PresenterWindow pw = reinterpret_cast<PresenterWindow>(i.window);
        if (it == l.tray.end()) {
            static const std::vector<uint32_t> picture = tray_picture();
            // Recorded only when the presenter accepts it with 0, so a refused icon is tried again
            // on the next pass.
            if (l.ops->tray_add(pw, i.id, picture.data(), i.tip.c_str()) == 0)
                l.tray.push_back(PresentedTrayIcon{i.window, i.id, self, i.tip});
        } else if (it->tip != i.tip) {
            l.ops->tray_set_tip(pw, i.id, i.tip.c_str());
            it->tip = i.tip;
        }
    }
}

// Under l.mutex: the window shows the current cursor.
void apply_cursor(Link& l, PresenterWindow window) {
    l.ops->set_cursor(window, l.cursor.empty() ? nullptr : l.cursor.data(), l.cursor_width, l.cursor_height,
                      l.cursor_hot.x, l.cursor_hot.y);
}

// Owning thread: the display follows the layer for this thread's windows.
void reconcile(Link& l, DWORD self) {
    // Compares the layer's windows with what Presented last recorded and sends only the
    // differences. The steps depend on each other: windows must exist and be shown before they are
    // stacked, grabbed or drawn, and the flush at the end covers the whole pass.
    const PresenterOps* ops = l.ops;
    const std::vector<HWND> tops = top_level_windows();
    std::vector<HWND> mine;
    for (HWND h : tops)
        if (GetWindowThreadProcessId(h, nullptr) == self)
            mine.push_back(h);
    std::lock_guard<std::mutex> lock(l.mutex);
    // Windows that went.
    for (auto it = l.windows.begin(); it != l.windows.end();) {
        // Windows of other threads are missing from mine without being gone, hence the thread
        // test. Clearing grabbed here keeps the capture step below from releasing a pointer grab
        // on a destroyed window.
        if (it->second.thread == self && std::find(mine.begin(), mine.end(), it->first) == mine.end()) {
            ops->destroy_window(reinterpret_cast<PresenterWindow>(it->first));
            l.order.erase(std::remove(l.order.begin(), l.order.end(), it->first), l.order.end());
            if (l.grabbed == it->first)
                l.grabbed = nullptr;
            it = l.windows.erase(it);
        } else {
            ++it;
        }
    }
    for (HWND h : mine) {
        // A minimised window still counts as visible to IsWindowVisible, so it is tested apart; to
        // the display it is not shown.
        const bool shown = IsWindowVisible(h) && !IsIconic(h);
        auto it = l.windows.find(h);
        if (it == l.windows.end() && !shown)
            continue;  // made on its first show
        RECT area{}, in_surface{};
        presented_part(h, &area, &in_surface);
        char title[512] = {};
        GetWindowTextA(h, title, sizeof title);
        const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(h, GWL_STYLE));
        const PresenterWindow pw = reinterpret_cast<PresenterWindow>(h);
        if (it == l.windows.end()) {
            HWND owner = GetWindow(h, GW_OWNER);
            // On failure nothing is recorded, so the window is tried again on the next pass. On
            // success the record starts with shown false, which makes the show step below run in
            // this same pass.
            if (ops->create_window(pw, kind_of(h, style), area.left, area.top, area.right - area.left,
                                   area.bottom - area.top, reinterpret_cast<PresenterWindow>(owner),
                                   title) != 0)
                continue;
            apply_cursor(l, pw);
            Presented p;
            p.thread = self;
            p.area = area;
            p.in_surface = in_surface;
            p.title = title;
            p.damage = in_surface;
            it = l.windows.emplace(h, p).first;
        }
        Presented& p = it->second;
        // A change of place or size marks the whole presented part as damage, so it is put again
        // at the end of the pass.
        if ((area.left != p.area.left || area.top != p.area.top || area.right != p.area.right ||
             area.bottom != p.area.bottom)) {
            ops->move_window(pw, area.left, area.top, area.right - area.left, area.bottom - area.top);
            p.damage = in_surface;
        }
        p.area = area;
        p.in_surface = in_surface;
        if (p.title != title) {
            ops->set_title(pw, title);
            p.title = title;
        }
        const HWND owner = GetWindow(h, GW_OWNER);
        // Modality is derived rather than stored by the layer: an owned window whose owner is
        // disabled counts as modal, and stops being so when the owner is enabled again.
        const bool modal = owner != nullptr && !IsWindowEnabled(owner);
        if (modal != p.modal) {
            ops->set_modal(pw, modal ? 1 : 0);
            p.modal = modal;
        }
        if (shown != p.shown) {
            ops->show_window(pw, shown ? 1 : 0, IsIconic(h) ? 1 : 0);
            p.shown = shown;
            if (shown)
                p.damage = in_surface;
        }
    }
    // Stacking: the shown windows in the layer's order, top first.
    std::vector<HWND> order;
    // Unlike the steps above, stacking covers the shown windows of every thread, since their order
    // only makes sense as a whole.
    for (HWND h : tops) {
        auto it = l.windows.find(h);
        if (it != l.windows.end() && it->second.shown)
            order.push_back(h);
    }
    if (order != l.order) {
        // Raised from the bottom up, so the last one raised ends on top. For the order A, B, C the
        // calls go C, B, A, and only A gets the final 1.
        for (auto r = order.rbegin(); r != order.rend(); ++r) {
            const DWORD ex_style = static_cast<DWORD>(GetWindowLongPtrA(*r, GWL_EXSTYLE));
            ops->raise_window(reinterpret_cast<PresenterWindow>(*r), (ex_style & WS_EX_TOPMOST) != 0,
                              r + 1 == order.rend() ? 1 : 0);
        }
        l.order = order;
    }
    // The capture holds the pointer while it lasts.
    const HWND capture = GetCapture();
    // The capture may belong to a child window, but only its top-level window is known to the
    // display. If that one is not presented yet, the current grab stays as it is.
    const HWND grab = capture != nullptr ? ui_detail::root_of(capture) : nullptr;
    if (grab != l.grabbed && (grab == nullptr || l.windows.count(grab) != 0)) {
        if (l.grabbed != nullptr)
            ops->grab_pointer(reinterpret_cast<PresenterWindow>(l.grabbed), 0);
        if (grab != nullptr)
            ops->grab_pointer(reinterpret_cast<PresenterWindow>(grab), 1);
        l.grabbed = grab;
    }
    reconcile_tray(l, self);
    // A clip rectangle holds the real pointer too.
    RECT clip{};
    // A clip equal to the whole screen counts as none: on an 800 by 600 screen 0,0,800,600 frees
    // the pointer, while 0,0,400,600 confines it.
    const bool clipped = GetClipCursor(&clip) && (clip.left != 0 || clip.top != 0 ||
                                                  clip.right != ui_detail::screen_width() ||
                                                  clip.bottom != ui_detail::screen_height());
    if (clipped != l.clipped || (clipped && std::memcmp(&clip, &l.clip, sizeof clip) != 0)) {
        const int32_t r[4] = {clip.left, clip.top, clip.right, clip.bottom};
        ops->confine_pointer(clipped ? r : nullptr);
        l.clipped = clipped;
        l.clip = clip;
    }
    // What was drawn since the last put.
    for (HWND h : mine) {
        // Damage of a hidden window is left waiting; showing it marks the whole part anyway.
        auto it = l.windows.find(h);
        if (it == l.windows.end() || !it->second.shown || ui_detail::rect_empty(it->second.damage))
            continue;
        put_part(ops, h, it->second, it->second.damage);
        it->second.damage = RECT{};
    }
    ops->flush();
}

// The caller holds l.mutex. A false return leaves ops null and running false, so the layer stays
// headless; a module already loaded is kept for a later attempt.
bool start_locked(Link& l) {
    l.tried = true;
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0' || headless_asked())
        return false;
    if (l.module == nullptr)
        l.module = LoadLibraryA("QVPresentX11");
    auto get_ops = l.module != nullptr
                       ? reinterpret_cast<PresenterGetOpsProc>(GetProcAddress(l.module, "PresenterGetOps"))
                       : nullptr;
    const PresenterOps* ops = get_ops != nullptr ? get_ops() : nullptr;
    // Checked before any operation is called. The size is a lower bound, so a longer table passes,
    // but the ABI version must match exactly.
    if (ops == nullptr || ops->size < sizeof(PresenterOps) || ops->abi_version != PRESENTER_ABI_VERSION) {
        OutputDebugStringA("window layer: no display presenter could be loaded; the windows stay headless\n");
        return false;
    }
    PresenterHost host{sizeof(PresenterHost), nullptr, events_waiting};
    char why[256] = {};
    if (ops->connect(display, &host, why, sizeof why) != 0) {
        const std::string line = std::string("window layer: display ") + display + ": " + why +
                                 "; the windows stay headless\n";
        OutputDebugStringA(line.c_str());
        return false;
    }
    l.ops = ops;
    // The reader thread is ended and the display let go before the
    // process's statics go.
    static const bool stop_registered = std::atexit([] { stop_presenter(); }) == 0;
    (void)stop_registered;
    int32_t width = 0, height = 0;
    ops->screen_size(&width, &height);
    // The size is stored before running is set, so a thread that sees running true in screen_side
    // also finds the display's size.
    l.screen_width.store(width);
    l.screen_height.store(height);
    l.running.store(true);
    set_presenter_running(true);
    return true;
}

}  // namespace

bool start_presenter() {
    Link& l = link();
    std::lock_guard<std::mutex> lock(l.mutex);
    return l.running.load() || start_locked(l);
}

void stop_presenter() {
    Link& l = link();
    std::lock_guard<std::mutex> lock(l.mutex);
    if (l.running.load())
        stop_locked(l);
}

namespace ui_detail {

// Once running, a pass has three steps: take the events, deliver this thread's own, then
// reconcile. Delivery comes first so that moves, closes and drawing it causes reach the display in
// the same pass.
void presenter_service() {
    Link& l = link();
    if (!l.running.load()) {
        // One look per process: a display set later needs start_presenter.
        {
            std::lock_guard<std::mutex> lock(l.mutex);
            if (l.tried || !start_locked(l))
                return;
        }
    }
    if (t_in_service)
        return;
    t_in_service = true;
    const DWORD self = window_thread_id();
    bool lost = false;
    std::deque<PresenterEvent> events = take_events(l, self, &lost);
    // Events already taken for this thread are dropped with the link, since the windows they name
    // are no longer presented.
    if (lost) {
        std::lock_guard<std::mutex> lock(l.mutex);
        stop_locked(l);
        OutputDebugStringA("window layer: the display went away; the windows go on headless\n");
        t_in_service = false;
        return;
    }
    for (const PresenterEvent& e : events) {
        if (e.type == PRESENTER_EXPOSE) {
            std::lock_guard<std::mutex> lock(l.mutex);
            auto it = l.windows.find(reinterpret_cast<HWND>(e.window));
            if (it != l.windows.end()) {
                // Exposed areas count from the presented part and damage from the surface. With
                // the part at 4,23, an expose at 0,0 sized 50 by 20 adds 4,23 to 54,43, which
                // reconcile puts below.
                const RECT exposed{it->second.in_surface.left + e.x, it->second.in_surface.top + e.y,
                                   it->second.in_surface.left + e.x + e.width,
                                   it->second.in_surface.top + e.y + e.height};
                it->second.damage = union_of(it->second.damage, exposed);
            }
            continue;
        }
        deliver(e);
    }
    // Tested again because a handler run by deliver may have stopped the presenter.
    if (l.running.load())
        reconcile(l, self);
    t_in_service = false;
}

namespace {

// VENTORA_SCREEN=<width>x<height>, when set and sane.
bool pinned_screen(int* width, int* height) {
    // "1024x768" is taken; "50x600" is refused because each side must lie between 64 and 16384. On
    // refusal the outputs are left untouched.
    const char* v = std::getenv("VENTORA_SCREEN");
    int w = 0, h = 0;
    if (v == nullptr || std::sscanf(v, "%dx%d", &w, &h) != 2 || w < 64 || h < 64 || w > 16384 || h > 16384)
        return false;
    *width = w;
    *height = h;
    return true;
}

// The pinned size wins over the display's, and 800 by 600 serves when neither is there.
int screen_side(bool width) {
    int w = 0, h = 0;
    if (pinned_screen(&w, &h))
        return width ? w : h;
    Link& l = link();
    if (l.running.load()) {
        const int32_t w = l.screen_width.load(), h = l.screen_height.load();
        if (w > 0 && h > 0)
            return width ? w : h;
    }
    return width ? 800 : 600;
}

}  // namespace

int screen_width() { return screen_side(true); }
int screen_height() { return screen_side(false); }

void presenter_warp(int x, int y) {
    Link& l = link();
    if (!l.running.load())
        return;
    std::lock_guard<std::mutex> lock(l.mutex);
    if (l.ops != nullptr)
        l.ops->warp_pointer(x, y);
}

bool presenter_shows_windows() { return link().running.load(); }

void presenter_cursor(HCURSOR cursor) {
    Link& l = link();
    if (!l.running.load())
        return;
    // Decoded outside the lock: the resource tables have their own.
    CursorImage image;
    const UINT id = cursor_resource_id(cursor);
    const bool pictured = id != 0 && cursor_image(nullptr, id, &image);
    std::lock_guard<std::mutex> lock(l.mutex);
    if (l.ops == nullptr)
        return;
    l.cursor.clear();
    l.cursor_width = pictured ? image.width : 0;
    l.cursor_height = pictured ? image.height : 0;
    l.cursor_hot = pictured ? image.hot_spot : POINT{0, 0};
    if (pictured) {
        l.cursor.resize(image.pixels.size());
        // Opaque pixels get full alpha over their 24 colour bits and transparent ones become 0.
        // Without a picture the vector stays empty, which apply_cursor passes on as null for the
        // arrow.
        for (size_t i = 0; i < image.pixels.size(); ++i)
            l.cursor[i] = image.transparent[i] ? 0u : 0xFF000000u | (image.pixels[i] & 0xFFFFFFu);
    }
    for (const auto& [hwnd, presented] : l.windows)
        apply_cursor(l, reinterpret_cast<PresenterWindow>(hwnd));
    l.ops->flush();
}

void presenter_window_moved(HWND top, DWORD thread) {
    Link& l = link();
    if (!l.running.load())
        return;
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        const PresenterWindow pw = reinterpret_cast<PresenterWindow>(top);
        auto it = l.windows.find(top);
        if (it != l.windows.end()) {
            const DWORD from = std::exchange(it->second.thread, thread);
            // The second lookup may add an entry and rehash the table, but references to an
            // unordered_map's elements stay valid through that.
            std::deque<PresenterEvent>& old_events = l.events[from];
            std::deque<PresenterEvent>& new_events = l.events[thread];
            for (auto e = old_events.begin(); e != old_events.end();) {
                if (e->window != pw) {
                    ++e;
                    continue;
                }
                // Moved events keep their order among themselves and go behind those already
                // waiting for the new thread.
                new_events.push_back(*e);
                e = old_events.erase(e);
            }
        }
        for (PresentedTrayIcon& icon : l.tray)
            if (icon.window == top)
                icon.thread = thread;
    }
    // The new owner may be asleep in its wait; woken, it services the window and the events just
    // moved to it.
    wake_thread(thread);
}

// Only records the area; the pixels are put by the owning thread in reconcile. Damage to a window
// not presented yet can be ignored, as its first presentation starts with the whole part damaged.
void presenter_damage(HWND root, const RECT& rect) {
    Link& l = link();
    if (!l.running.load() || rect_empty(rect))
        return;
    std::lock_guard<std::mutex> lock(l.mutex);
    auto it = l.windows.find(root);
    if (it != l.windows.end())
        it->second.damage = union_of(it->second.damage, rect);
}

}  // namespace ui_detail

}  // namespace platform

// The menu loop behind TrackPopupMenu and the menu bar (popup_menu.cpp):
// popup windows of class "#32768", one per open level, and a modal run
// (modal_loop.h) on the owner's thread that takes every mouse and key
// message while dispatching the rest (timers, painting, posted messages).
// The mouse chooses on button release over an enabled item; the arrows,
// Return, Escape and mnemonic letters work the levels. A click outside
// every level, or Escape on the first popup, chooses nothing.
#include "platform/ui/menu_tracker.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>

#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/paint.h"
#include "platform/ui/presenter.h"
#include "platform/ui/ui_state.h"
#include "platform/win/clock.h"

namespace platform {

namespace menu_detail {

namespace {

// A driver that keeps answering "more to do" without ending the menu is
// stopped after this many idle turns, so a faulty test cannot hang.
constexpr int kMostDriverTurns = 1000;

// One open level of the menu. Levels form a stack: the outermost is at index 0, and each further
// one was opened from an item of the level before it. Layout and origin are kept from the opening,
// so painting and hit-testing use the same rectangles.
struct Level {
    HMENU menu = nullptr;
    HWND window = nullptr;  // the popup, or the frame for the bar
    bool bar = false;
    Layout layout;
    POINT origin{0, 0};  // screen position of the layout's coordinates
    int selected = -1;
    int parent_item = -1;  // the item of the level above that opened this one
};

// An item of 0 or more always comes with a level of 0 or more, so callers that need an item can
// test item alone.
struct Hit {
    int level = -1;  // -1: outside every level
    int item = -1;   // -1: on the level but not on an item
};

class Tracker;
// The running tracker of this thread, or null. The window procedure and the free functions below
// reach the menu through it, so it has to stay set for as long as popup windows exist.
thread_local Tracker* t_tracker = nullptr;
// Belongs to the thread that set it and is asked only when the modal loop is idle.
thread_local MenuDriver t_driver;

RECT offset(const RECT& r, POINT by) {
    return RECT{r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y};
}

// The right and bottom edges are outside. Of two items spanning 3 to 22 and 22 to 41, only the
// second contains y = 22.
bool contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Declared ahead because the class registration needs its address, while its body needs the
// complete Tracker.
LRESULT popup_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The static initialiser runs once per process, even when several threads open menus, so later
// calls cost nothing.
void register_popup_class() {
    static const bool registered = [] {
        WNDCLASSA wc{};
        wc.style = CS_SAVEBITS;
        wc.lpfnWndProc = popup_proc;
        wc.lpszClassName = MENU_POPUP_CLASS;
        RegisterClassA(&wc);
        return true;
    }();
    (void)registered;
}

// One run of a menu, from opening to choice. The constructor publishes the tracker, run_popup or
// run_bar does the work, and the destructor takes down whatever is still open, so every return
// path cleans up the same way.
class Tracker {
public:
    Tracker(HWND owner, UINT flags) : m_owner(owner), m_flags(flags) {
        // Read before any level takes the capture, as this is the only chance to learn who held
        // it.
        m_outer_capture = GetCapture();
        t_tracker = this;
    }
    ~Tracker() {
        // A bar stays as level 0, because its window is still needed for the redraw below. Without
        // a bar every level is closed.
        close_after(m_levels.empty() || !m_levels.front().bar ? -1 : 0);
        if (!m_levels.empty() && m_levels.front().bar)
            draw_menu_bar(m_levels.front().window, -1);
        // close_after may have handed the capture back to the frame, so it is released before the
        // earlier holder gets it back. That window may have been destroyed during the run, hence
        // the IsWindow test.
        ReleaseCapture();
        if (m_outer_capture != nullptr && IsWindow(m_outer_capture))
            SetCapture(m_outer_capture);
        // Cleared last, so that messages sent while the popups are destroyed still find the
        // tracker.
        t_tracker = nullptr;
    }
    // A copy would destroy the same popup windows a second time and clear t_tracker under the
    // original.
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    // Returns the chosen command, or 0 when nothing was chosen or the popup could not be created.
    UINT run_popup(HMENU menu, POINT at) {
        open_level(menu, at, -1, -1);
        if (m_levels.empty())
            return 0;
        // Alignment needs the popup's size, which is known only once the level is open, so the
        // window is opened at the point and then moved.
        if (m_flags & TPM_CENTERALIGN || m_flags & TPM_RIGHTALIGN || m_flags & (TPM_VCENTERALIGN | TPM_BOTTOMALIGN))
            align_first(at);
        return loop();
    }

    // The bar becomes level 0, with the frame as its window, and is not closed during the run. By
    // keyboard the first title is only highlighted. By mouse the title under the point is pressed
    // before the loop starts.
    UINT run_bar(HWND frame, POINT at, bool keyboard) {
        Level bar;
        bar.menu = GetMenu(frame);
        bar.window = frame;
        bar.bar = true;
        const RECT row = menu_bar_row(frame);
        RECT wr{};
        GetWindowRect(frame, &wr);
        bar.layout = layout_bar(frame, bar.menu, row.right - row.left);
        // Layout coordinates count from the bar row, so the origin is the window corner plus the
        // row's offset inside the window.
        bar.origin = POINT{wr.left + row.left, wr.top + row.top};
        m_levels.push_back(std::move(bar));
        SetCapture(frame);
        if (keyboard) {
            select(0, first_selectable(0, 0, 1));
        } else {
            const Hit hit = hit_test(at);
            // The press missed every title. No loop has started, so the owner gets no menu loop
            // messages.
            if (hit.item < 0)
                return 0;
            press_bar(hit.item);
            // Pressing a title sends messages to the owner, whose handler may already have
            // cancelled the menu.
            if (m_done)
                return m_chosen;
        }
        return loop();
    }

    // Only marks the run as finished. The levels stay in place until the destructor runs, so a
    // handler that cancels can still return through code that uses them.
    void cancel() {
        m_done = true;
        m_chosen = 0;
    }

    // The deepest level takes the keys. On a bar with nothing dropped down that is the frame
    // itself.
    HWND key_window() const { return m_levels.empty() ? nullptr : m_levels.back().window; }

    // Outermost popup first. The bar is left out because its window is the frame.
    std::vector<HWND> popups() const {
        std::vector<HWND> out;
        for (const Level& l : m_levels)
            if (!l.bar)
                out.push_back(l.window);
        return out;
    }

    // Gives screen coordinates, and covers the titles of a bar as well while it is tracked. A
    // position past the end of the level's layout is not found.
    bool item_rect(HMENU menu, UINT position, RECT* out) const {
        for (const Level& l : m_levels) {
            if (l.menu != menu || position >= l.layout.rects.size())
                continue;
            *out = offset(l.layout.rects[position], l.origin);
            return true;
        }
        return false;
    }

    // Null for the frame of a bar, which is no popup.
    HMENU menu_of(HWND window) const {
        for (const Level& l : m_levels)
            if (!l.bar && l.window == window)
                return l.menu;
        return nullptr;
    }

    // The popup's WM_PAINT.
    void paint(HWND window, HDC dc) {
        // Uses the layout stored at opening instead of measuring again, so the drawn items match
        // those that hit_test finds.
        for (const Level& l : m_levels)
            if (!l.bar && l.window == window)
                paint_popup(m_owner, l.menu, dc, l.layout, l.selected);
    }

private:
    // Runs until a choice, a cancel, a quit or the end of the owner window. The enter and exit
    // messages frame the run, and the exit message is left out if the owner is gone.
    UINT loop() {
        SendMessageA(m_owner, WM_ENTERMENULOOP, 0, 0);
        int driver_turns = 0;
        {
            // The owner stays enabled: the choice reaches it as a command.
            ModalLoop modal(nullptr, [this](MSG* msg) { return take_input(*msg); });
            // The owner is tested on every round because a dispatched message may destroy it, and
            // then nobody would be left to receive the choice.
            const bool quit = !modal.run([this] { return m_done || !IsWindow(m_owner); },
                                         [&] {
                                             if (t_driver) {
                                                 // A copy: the driver may replace itself.
                                                 const MenuDriver driver = t_driver;
                                                 // The counter is tested first, so on turn 1001 the
                                                 // menu is cancelled without asking the driver again.
                                                 // A driver that returns false ends the menu at once.
                                                 if (++driver_turns > kMostDriverTurns || !driver(key_window()))
                                                     cancel();
                                                 return ModalLoop::Idle::Acted;
                                             }
                                             // With a presenter running, input can still arrive,
                                             // so the loop may sleep until it does.
                                             if (presenter_running())
                                                 return ModalLoop::Idle::Wait;
                                             cancel();  // nobody is there to work the menu
                                             return ModalLoop::Idle::Acted;
                                         });
            // Also clears a choice made just before the quit or the owner's end, so the caller
            // gets 0.
            if (quit || !IsWindow(m_owner))
                cancel();
        }
        if (IsWindow(m_owner))
            SendMessageA(m_owner, WM_EXITMENULOOP, 0, 0);
        return m_chosen;
    }

    // ---- levels ----

    void open_level(HMENU menu, POINT at, int parent_level, int parent_item) {
        register_popup_class();
        // Sent before the items are measured, so the owner can still change the menu here and the
        // layout shows the result. A first popup has no parent item and reports position 0.
        SendMessageA(m_owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                     MAKELONG(parent_item < 0 ? 0 : parent_item, FALSE));
        Level l;
        l.menu = menu;
        l.layout = layout_popup(m_owner, menu);
        l.parent_item = parent_item;
        const SIZE size = l.layout.size;
        POINT p = at;
        // Only submenus of popups are flipped. A popup under a bar title is just pushed back onto
        // the screen by the clamps below.
        if (parent_level >= 0 && !m_levels[static_cast<size_t>(parent_level)].bar) {
            // A submenu opens beside its item, or on the other side when
            // the screen ends.
            const Level& parent = m_levels[static_cast<size_t>(parent_level)];
            // With a screen 640 wide, a parent at 500 that is 150 wide and a submenu of 120, p.x
            // arrives as 647. It becomes 500 - 120 + 3 = 383, so the submenu overlaps the parent's
            // left frame.
            if (p.x + size.cx > ui_detail::screen_width())
                p.x = parent.origin.x - size.cx + kPopupFrame;
        }
        // The outer max wins when the popup is larger than the screen: its left or top edge then
        // sits at 0 and the far side is cut off. A popup 200 wide asked for at 500 on a 640 screen
        // moves to 440.
        p.x = std::max<LONG>(0, std::min<LONG>(p.x, ui_detail::screen_width() - size.cx));
        p.y = std::max<LONG>(0, std::min<LONG>(p.y, ui_detail::screen_height() - size.cy));
        l.origin = p;
        // The popup is given the owner's root window, since the menu's owner may itself be a
        // child.
        const HWND root = ui_detail::root_of(m_owner);
        l.window = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, MENU_POPUP_CLASS, "", WS_POPUP, p.x, p.y,
                                   size.cx, size.cy, root, nullptr, nullptr, nullptr);
        // No level is added on failure. Callers notice this from the size of m_levels.
        if (l.window == nullptr)
            return;
        m_levels.push_back(std::move(l));
        // Shown without activation, so the active window and the focus stay where they are while
        // the menu is open.
        ShowWindow(m_levels.back().window, SW_SHOWNOACTIVATE);
        // The newest popup holds the capture, which brings it the mouse messages from outside its
        // own area too. That is how a click elsewhere can close the menu.
        SetCapture(m_levels.back().window);
    }

    // Starts again from the requested point, as open_level may have clamped its own. Centring wins
    // over right or bottom alignment when both are set: at x = 300 a popup 120 wide goes to 240.
    void align_first(POINT at) {
        Level& l = m_levels.front();
        POINT p = at;
        if (m_flags & TPM_CENTERALIGN)
            p.x -= l.layout.size.cx / 2;
        else if (m_flags & TPM_RIGHTALIGN)
            p.x -= l.layout.size.cx;
        if (m_flags & TPM_VCENTERALIGN)
            p.y -= l.layout.size.cy / 2;
        else if (m_flags & TPM_BOTTOMALIGN)
            p.y -= l.layout.size.cy;
        p.x = std::max<LONG>(0, std::min<LONG>(p.x, ui_detail::screen_width() - l.layout.size.cx));
        p.y = std::max<LONG>(0, std::min<LONG>(p.y, ui_detail::screen_height() - l.layout.size.cy));
        // Origin and window move together, or hits would be looked up at the old place.
        l.origin = p;
        MoveWindow(l.window, p.x, p.y, l.layout.size.cx, l.layout.size.cy, TRUE);
    }

    // Closes every level below level (-1: all of them).
    void close_after(int level) {
        while (static_cast<int>(m_levels.size()) > level + 1) {
            // Copied and popped before the window is destroyed, so messages sent during the
            // destruction no longer find this level.
            const Level l = m_levels.back();
            m_levels.pop_back();
            // The window of a bar level is the frame, which the menu does not own.
            if (!l.bar && IsWindow(l.window))
                DestroyWindow(l.window);
        }
        // Destroying the popup that held the capture leaves no holder, so the deepest remaining
        // level takes it over.
        if (!m_levels.empty())
            SetCapture(m_levels.back().window);
    }

    // Makes a new copy on each call, so callers keep it in a local for as long as they refer to an
    // item in it.
    std::vector<Item> items(int level) const { return items_of(m_levels[static_cast<size_t>(level)].menu); }

    void select(int level, int item) {
        Level& l = m_levels[static_cast<size_t>(level)];
        // Mouse moves arrive many times over the same item. Stopping here avoids a repaint and a
        // message for each one.
        if (l.selected == item)
            return;
        l.selected = item;
        if (l.bar) {
            // A bar has no window of its own to invalidate, so it is drawn at once. Selecting a
            // title sends no WM_MENUSELECT.
            draw_menu_bar(l.window, item);
            return;
        }
        // Only marks the popup for painting. The paint message is not menu input, so the modal
        // loop dispatches it.
        InvalidateRect(l.window, nullptr, TRUE);
        const std::vector<Item> all = items(level);
        // An item that opens a submenu is reported by its position, a command by its id. Clearing
        // the highlight with -1 reports nothing.
        if (item >= 0 && static_cast<size_t>(item) < all.size())
            SendMessageA(m_owner, WM_MENUSELECT, MAKELONG(all[static_cast<size_t>(item)].popup() ? item : all[static_cast<size_t>(item)].id, all[static_cast<size_t>(item)].flags),
                         reinterpret_cast<LPARAM>(l.menu));
    }

    // Opens the submenu of the item, unless it is open already.
    void open_submenu(int level, int item, bool select_first) {
        const std::vector<Item> all = items(level);
        if (item < 0 || static_cast<size_t>(item) >= all.size())
            return;
        const Item& it = all[static_cast<size_t>(item)];
        // An inactive item does not open, and levels that are already open stay as they are.
        if (!it.popup() || it.inactive())
            return;
        // The submenu is already showing. It stays, and only levels deeper than it are closed, so
        // moving back to the parent item does not make it flicker.
        if (static_cast<int>(m_levels.size()) > level + 1 && m_levels[static_cast<size_t>(level) + 1].parent_item == item) {
            close_after(level + 1);
        } else {
            close_after(level);
            const Level& l = m_levels[static_cast<size_t>(level)];
            const RECT r = offset(l.layout.rects[static_cast<size_t>(item)], l.origin);
            const bool from_bar = l.bar;
            // Below a bar, the popup starts at the title's left edge under the row. Beside a popup
            // at 100, 200 that is 150 wide, an item with screen top 222 gives 247, 219. The 3
            // pixel frame then puts the first sub-item at 222, level with its parent.
            const POINT at = from_bar ? POINT{r.left, l.origin.y + l.layout.size.cy}
                                      : POINT{l.origin.x + l.layout.size.cx - kPopupFrame, r.top - kPopupFrame};
            open_level(it.submenu, at, level, item);  // l is not to be used from here: the levels grew
            if (from_bar)
                m_dropped = true;
        }
        // The size is tested again because open_level adds nothing when the window cannot be
        // created.
        if (select_first && static_cast<int>(m_levels.size()) > level + 1)
            select(level + 1, first_selectable(level + 1, 0, 1));
    }

    // Searches from one position in the given direction, wraps at both ends and skips separators.
    // Inactive items count as selectable. Gives -1 if the menu is empty or holds only separators.
    int first_selectable(int level, int from, int step) const {
        const std::vector<Item> all = items(level);
        const int n = static_cast<int>(all.size());
        for (int k = 0; k < n; ++k) {
            // Adding n before the second remainder keeps the index positive, since % keeps the
            // sign in C++. With n = 5, from = -1 and k = 0 this gives 4, the last item.
            const int i = ((from + step * k) % n + n) % n;
            if (!all[static_cast<size_t>(i)].separator())
                return i;
        }
        return -1;
    }

    // Like cancel, this only records the result. The loop sees m_done and ends by itself.
    void choose(UINT id) {
        m_chosen = id;
        m_done = true;
    }

    // ---- mouse ----

    Hit hit_test(POINT p) const {
        // Goes from the newest level down, because a submenu overlaps its parent's frame and lies
        // on top of it.
        for (int level = static_cast<int>(m_levels.size()) - 1; level >= 0; --level) {
            const Level& l = m_levels[static_cast<size_t>(level)];
            const RECT area = offset(RECT{0, 0, l.layout.size.cx, l.layout.size.cy}, l.origin);
            if (!contains(area, p))
                continue;
            for (size_t i = 0; i < l.layout.rects.size(); ++i)
                if (contains(offset(l.layout.rects[i], l.origin), p))
                    return Hit{level, static_cast<int>(i)};
            // The point is on a popup's frame, or on the bar beyond its last title. It still
            // counts as inside the menu.
            return Hit{level, -1};
        }
        return Hit{};
    }

    // Highlights the title and drops its popup without selecting an item there, as the mouse will
    // do that. A title with no submenu is only highlighted, and its command is chosen on release.
    void press_bar(int item) {
        const std::vector<Item> all = items(0);
        if (item < 0 || static_cast<size_t>(item) >= all.size())
            return;
        select(0, item);
        if (all[static_cast<size_t>(item)].popup())
            open_submenu(0, item, false);
    }

    // Makes the open levels follow the mouse. Outside every level nothing changes, so the
    // highlight and the submenus survive a detour of the pointer.
    void on_move(POINT p) {
        const Hit hit = hit_test(p);
        if (hit.item < 0) {
            // On the frame of the newest popup: nothing is highlighted there.
            if (hit.level >= 0 && hit.level == static_cast<int>(m_levels.size()) - 1 && !m_levels.back().bar)
                select(hit.level, -1);
            return;
        }
        const Level& l = m_levels[static_cast<size_t>(hit.level)];
        if (l.bar) {
            // Moving along the bar while a popup is down opens the next one.
            if (m_levels.size() > 1 && l.selected != hit.item) {
                // The old popups are closed first, so the new title's popup becomes level 1 again.
                close_after(0);
                press_bar(hit.item);
            }
            return;
        }
        const std::vector<Item> all = items(hit.level);
        const Item& it = all[static_cast<size_t>(hit.item)];
        // The highlight is set before a submenu opens, so the owner hears of the item first and of
        // its submenu afterwards.
        select(hit.level, it.separator() ? -1 : hit.item);
        if (it.popup())
            open_submenu(hit.level, hit.item, false);
        else
            close_after(hit.level);
    }

    // A press selects and opens but does not choose a command from a popup. That waits for the
    // release, so a user can press, drag and let go on the wanted item.
    void on_button_down(POINT p) {
        const Hit hit = hit_test(p);
        if (hit.level < 0) {
            cancel();
            return;
        }
        if (m_levels[static_cast<size_t>(hit.level)].bar) {
            if (hit.item < 0)
                return;
            if (m_levels.size() > 1 && m_levels.front().selected == hit.item) {
                cancel();  // a second click on the open title closes the menu
                return;
            }
            // Also runs when only the bar is showing. Then there is nothing to close and the title
            // is simply pressed.
            close_after(0);
            press_bar(hit.item);
            return;
        }
        on_move(p);
    }

    void on_button_up(POINT p) {
        const Hit hit = hit_test(p);
        // A release outside the items is ignored, so letting go after the click that opened the
        // menu does not end it.
        if (hit.level < 0 || hit.item < 0)
            return;
        // Copied, because the vector returned by items ends with this statement.
        const Item it = items(hit.level)[static_cast<size_t>(hit.item)];
        if (it.popup() || it.separator() || it.inactive())
            return;
        choose(it.id);
    }

    // ---- keys ----

    bool has_bar() const { return !m_levels.empty() && m_levels.front().bar; }

    // The next title is found from the current one and wraps: from title 2 of three, step 1 starts
    // the search at 3 and lands on 0. Its popup opens only if the menus were dropped down before.
    void move_along_bar(int step) {
        const int next = first_selectable(0, m_levels.front().selected + step, step);
        close_after(0);
        select(0, next);
        if (m_dropped)
            open_submenu(0, next, true);
    }

    // Acts on the highlighted item: a submenu opens with its first item selected, and an enabled
    // command is chosen. With no highlight, or on an inactive item, the menu just stays open.
    void activate(int level) {
        const Level& l = m_levels[static_cast<size_t>(level)];
        const std::vector<Item> all = items(level);
        if (l.selected < 0 || static_cast<size_t>(l.selected) >= all.size())
            return;
        const Item& it = all[static_cast<size_t>(l.selected)];
        if (it.popup())
            open_submenu(level, l.selected, true);
        else if (!it.separator() && !it.inactive())
            choose(it.id);
    }

    // Keys go to the deepest level. The reference l must not be used after a call that opens or
    // closes a level.
    void on_key(UINT vk) {
        const int deepest = static_cast<int>(m_levels.size()) - 1;
        const Level& l = m_levels.back();
        switch (vk) {
        case VK_ESCAPE:
            // The first popup of a bar goes back to the bar; the last level
            // ends the menu.
            if (deepest == 0) {
                cancel();
                return;
            }
            // Back on the titles alone, Left and Right should now move without dropping popups.
            if (deepest == 1 && has_bar())
                m_dropped = false;
            close_after(deepest - 1);
            return;
        case VK_RETURN:
            activate(deepest);
            return;
        case VK_UP:
        case VK_DOWN: {
            // On the titles, Up and Down both drop the popup with its first item selected.
            if (l.bar) {
                open_submenu(0, l.selected, true);
                return;
            }
            const int step = vk == VK_DOWN ? 1 : -1;
            // With nothing highlighted, Down starts at 0 and Up at -1, which wraps to the last
            // item. Otherwise the search starts one step beyond the current item.
            const int from = l.selected < 0 ? (step > 0 ? 0 : -1) : l.selected + step;
            select(deepest, first_selectable(deepest, from, step));
            return;
        }
        case VK_RIGHT: {
            // Right opens a submenu if the item has one. Otherwise it falls through to the next
            // bar title, however deep the open level is.
            if (!l.bar && l.selected >= 0) {
                const std::vector<Item> all = items(deepest);
                if (all[static_cast<size_t>(l.selected)].popup()) {
                    open_submenu(deepest, l.selected, true);
                    return;
                }
            }
            if (has_bar())
                move_along_bar(1);
            return;
        }
        case VK_LEFT:
            // Under a bar, level 1 is the dropped popup, so only levels from 2 on are closed here
            // and Left on level 1 moves to the previous title. Without a bar, Left closes down to
            // the first popup and does nothing there.
            if (!l.bar && deepest > (has_bar() ? 1 : 0)) {
                close_after(deepest - 1);
                return;
            }
            if (has_bar())
                move_along_bar(-1);
            return;
        default:
            return;
        }
    }

    void on_char(char c) {
        const int deepest = static_cast<int>(m_levels.size()) - 1;
        const std::vector<Item> all = items(deepest);
        // Lowered to match what mnemonic returns. The cast to unsigned char is needed because
        // tolower is undefined for negative values other than EOF.
        const char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i].separator() || mnemonic(all[i].text) != wanted)
                continue;
            // The first match in menu order wins. An inactive match is highlighted, but activate
            // does nothing more with it.
            select(deepest, static_cast<int>(i));
            activate(deepest);
            return;
        }
    }

    // True means the menu has used the message up, false lets the modal loop dispatch it. Key
    // releases are taken as well, so that no window sees the end of a key press whose start went
    // to the menu.
    bool take_input(const MSG& msg) {
        switch (msg.message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_NCMOUSEMOVE:
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
        case WM_NCLBUTTONUP: {
            // Non-client mouse messages carry screen coordinates already.
            const bool non_client = msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCLBUTTONDBLCLK;
            // The halves are read as signed, since with the capture set the pointer can be left of
            // or above the window: 0xFFFB is -5, not 65531.
            POINT p{static_cast<SHORT>(LOWORD(msg.lParam)), static_cast<SHORT>(HIWORD(msg.lParam))};
            // Hits are tested in screen coordinates across all levels, so client positions are
            // converted using the window that the message names.
            if (!non_client)
                ClientToScreen(msg.hwnd, &p);
            const bool right_chooses = (m_flags & TPM_RIGHTBUTTON) != 0;
            // A double click counts as another press. A right release acts only with
            // TPM_RIGHTBUTTON, and a right press outside the menu closes it like a left one.
            if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE)
                on_move(p);
            else if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP ||
                     (msg.message == WM_RBUTTONUP && right_chooses))
                on_button_up(p);
            else if (msg.message == WM_RBUTTONDOWN && !right_chooses && hit_test(p).level >= 0)
                break;  // the right button does nothing inside the menu
            else if (msg.message != WM_RBUTTONUP)
                on_button_down(p);
            return true;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            on_key(static_cast<UINT>(msg.wParam));
            return true;
        case WM_CHAR:
            on_char(static_cast<char>(msg.wParam));
            return true;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            return true;
        default:
            return false;
        }
        // Reached through the break above: a right press inside the menu is taken, though it has
        // no effect.
        return true;
    }

    // Gets every message about the menu, and measures and draws the owner-drawn items. The run
    // ends when this window does.
    HWND m_owner;
    UINT m_flags;
    HWND m_outer_capture = nullptr;
    // A push may move the elements, so references into it do not outlive the opening of a level.
    std::vector<Level> m_levels;
    bool m_done = false;
    // Stays 0 until choose is called, and cancel puts it back to 0.
    UINT m_chosen = 0;
    // On the bar: moving to the next title drops its popup too, until
    // Escape goes back to the titles alone.
    bool m_dropped = false;
};

// Handles only painting. Mouse and key messages are taken by the modal loop before they would be
// dispatched here.
LRESULT popup_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // BeginPaint and EndPaint run even when there is nothing to draw, as they validate the
        // window. Otherwise WM_PAINT would keep coming back.
        if (dc != nullptr && t_tracker != nullptr)
            t_tracker->paint(hwnd, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;  // the paint fills every pixel
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

// The window that simulated or routed keys should go to, or null when no menu is open on this
// thread.
HWND menu_key_target() {
    return t_tracker != nullptr ? t_tracker->key_window() : nullptr;
}

bool open_item_rect(HMENU menu, UINT position, RECT* out) {
    return t_tracker != nullptr && out != nullptr && t_tracker->item_rect(menu, position, out);
}

// True when something can work an open menu on this thread: a driver or a running presenter.
// Without either, the loop cancels a menu as soon as it is idle.
bool worked_in_place() {
    return static_cast<bool>(t_driver) || presenter_running();
}

// Each thread runs one menu at a time. A nested call, for instance from a message handler during
// the loop, gets 0 and leaves the open menu alone.
UINT track_popup(HWND owner, UINT flags, HMENU menu, POINT at) {
    if (t_tracker != nullptr)
        return 0;
    Tracker tracker(owner, flags);
    return tracker.run_popup(menu, at);
}

// The frame is also the owner of the run. No flags are passed, so the right button does not
// choose.
UINT track_bar(HWND frame, POINT at, bool keyboard) {
    if (t_tracker != nullptr)
        return 0;
    Tracker tracker(frame, 0);
    return tracker.run_bar(frame, at, keyboard);
}

bool tracking() {
    return t_tracker != nullptr;
}

// The result tells whether a menu was open. The menu ends only when control returns to its loop,
// so tracking() is still true right after this call.
bool cancel_tracking() {
    if (t_tracker == nullptr)
        return false;
    t_tracker->cancel();
    return true;
}

std::vector<HWND> tracked_popups() {
    return t_tracker != nullptr ? t_tracker->popups() : std::vector<HWND>{};
}

HMENU tracked_menu_of(HWND popup) {
    return t_tracker != nullptr ? t_tracker->menu_of(popup) : nullptr;
}

}  // namespace menu_detail

// Applies to the calling thread only, and an empty driver removes the present one. It may be
// called from inside a driver, since the loop works on its own copy.
void set_menu_driver(MenuDriver driver) {
    menu_detail::t_driver = std::move(driver);
}

}  // namespace platform

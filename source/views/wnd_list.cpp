/*
 * Keeps a row of item windows in a fixed set of slots and moves real windows in and out as the row
 * scrolls. The first item added fixes the slot size; from then on m_items holds the items in
 * order, and m_slots holds plain pointers to the ones on screen. Scrolling, revealing and removing
 * work out a new view on a copy, store it with take_view, and let show_visible_items move the
 * windows to match. A click selects first and then tells the parent, which reads the selection
 * back.
 */
#include "source/views/wnd_list.h"

#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window.h"
#include "source/views/button_face.h"
#include "source/views/wnd_thumb.h"

namespace {

int width_of(const RECT& r) { return r.right - r.left; }
int height_of(const RECT& r) { return r.bottom - r.top; }

}  // namespace

CWndList::CWndList(platform::CWnd*, int command_id, const RECT&) : m_command_id(command_id) {}

// The window is destroyed here because OnDestroy of this class can no longer be reached once the
// base destructor runs. The clear after it covers a list whose window was never created.
CWndList::~CWndList() {
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    m_items.clear();
}

int CWndList::OnCreate(platform::LPCREATESTRUCT cs) {
    if (platform::CWnd::OnCreate(cs) == -1)
        return -1;
    // The 10 by 10 size is a placeholder; the real place is worked out from the client area and
    // set just below.
    if (!m_scroll_bar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, platform::CRect(0, 0, 10, 10), this, kScrollBarId))
        return -1;
    platform::CRect client;
    GetClientRect(&client);
    const views::ItemListGeometry geometry = views::item_list_geometry(client.Width(), client.Height());
    m_scroll_bar.MoveWindow(&geometry.scroll_bar);
    set_scroll_range();
    set_scroll_position();
    return 0;
}

// The slots hold plain pointers to the items, so they are emptied before the items are deleted.
void CWndList::OnDestroy() {
    platform::CWnd::OnDestroy();
    m_slot_rects.clear();
    m_slots.clear();
    // The item windows go with this one, and their objects with the list.
    m_items.clear();
    m_item_count = 0;
}

// Worked out from the client area on each call, so it can be asked before there are items; AddJob
// sizes the first one from it.
RECT CWndList::GetItemArea() const {
    platform::CRect client;
    GetClientRect(&client);
    return views::item_list_geometry(client.Width(), client.Height()).item_area;
}

// Checks both the count and the vector because they differ for a moment: Add appends before it
// raises the count, and Remove lowers the count before it erases. An index outside either gives
// null.
CWndThumb* CWndList::GetItem(int index) const {
    if (index < 0 || index >= m_item_count || index >= static_cast<int>(m_items.size()))
        return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

CWndThumb* CWndList::slot_item(int j) const {
    if (j < 0 || j >= static_cast<int>(m_slots.size()))
        return nullptr;
    return static_cast<CWndThumb*>(m_slots[static_cast<size_t>(j)]);
}

RECT CWndList::slot_rect(int j) const {
    if (j < 0 || j >= static_cast<int>(m_slot_rects.size()))
        return RECT{0, 0, 0, 0};
    return m_slot_rects[static_cast<size_t>(j)];
}

views::ItemListView CWndList::view() const {
    return views::ItemListView{m_item_count, m_slot_count, m_first_visible, m_last_visible};
}

// The slot count is not taken back: only layout_slots and RemoveAll change it.
void CWndList::take_view(const views::ItemListView& v) {
    m_item_count = v.count;
    m_first_visible = v.first;
    m_last_visible = v.last;
}

void CWndList::set_scroll_range() {
    if (m_scroll_bar.GetSafeHwnd() != nullptr)
        m_scroll_bar.SetScrollRange(0, views::scroll_maximum(view()), TRUE);
}

void CWndList::set_scroll_position() {
    if (m_scroll_bar.GetSafeHwnd() != nullptr)
        m_scroll_bar.SetScrollPos(m_first_visible, TRUE);
}

// Called by Add when the list holds exactly one item, whose window size becomes the size of each
// slot. Only width and height are used, so screen coordinates do no harm. Earlier slot contents
// are dropped.
void CWndList::layout_slots() {
    if (m_items.empty())
        return;
    RECT first{};
    m_items.front()->GetWindowRect(&first);
    const int w = width_of(first);
    const int h = height_of(first);
    platform::CRect client;
    GetClientRect(&client);
    const views::ItemListGeometry geometry = views::item_list_geometry(client.Width(), client.Height());
    m_slot_count = geometry.slot_count;
    m_slot_margin = geometry.margin;
    m_slot_top = 0;
    m_slots.assign(static_cast<size_t>(m_slot_count), nullptr);
    m_slot_rects.clear();
    for (int j = 0; j < m_slot_count; ++j)
        m_slot_rects.push_back(views::slot_rect(j, m_slot_margin, w, h));
    // The parking place ends where the client area begins: an 80 by 80 item waits at -80, -80,
    // fully out of sight.
    m_parking = RECT{-w, -h, 0, 0};
    // The bar's page stays unset: with the range ending at the count less
    // the slots, a page of the slot count would pin the thumb at 0.
}

// The window is moved, not hidden, and keeps its size, since the parking rectangle is as large as
// a slot.
void CWndList::park(platform::CWnd* window) {
    window->MoveWindow(m_parking.left, m_parking.top, width_of(m_parking), height_of(m_parking), FALSE);
}

bool CWndList::in_a_slot(const platform::CWnd* window, int except) const {
    for (int j = 0; j < static_cast<int>(m_slots.size()); ++j) {
        if (j != except && m_slots[static_cast<size_t>(j)] == window)
            return true;
    }
    return false;
}

// Puts a window in slot j, or empties the slot for null. The window that was there is parked only
// if no other slot holds it, because during a shift to the left it may already have its new place.
void CWndList::place_in_slot(int j, platform::CWnd* window) {
    if (j < 0 || j >= static_cast<int>(m_slots.size()))
        return;
    platform::CWnd* before = m_slots[static_cast<size_t>(j)];
    if (window != nullptr) {
        if (before == window)
            return;
        const RECT& r = m_slot_rects[static_cast<size_t>(j)];
        window->MoveWindow(r.left, r.top, width_of(r), height_of(r), TRUE);
        window->ShowWindow(SW_SHOW);
    }
    m_slots[static_cast<size_t>(j)] = window;
    if (before != nullptr && before != window && !in_a_slot(before, -1))
        park(before);
}

// Brings the windows on screen in line with the stored view. Items must already be in their final
// order, as they are fetched by index.
void CWndList::show_visible_items() {
    // With fewer items than slots, slots are filled from the left and the rest emptied. If A goes
    // from A, B, C, then B moves to slot 0 and C to slot 1; slot 2 still names C and is emptied
    // without parking it.
    if (m_item_count < m_slot_count) {
        for (int j = 0; j < m_slot_count; ++j)
            place_in_slot(j, j < m_item_count ? GetItem(j) : nullptr);
        return;
    }
    std::vector<platform::CWnd*> visible;
    for (int i = m_first_visible; i <= m_last_visible && static_cast<int>(visible.size()) < m_slot_count; ++i)
        visible.push_back(GetItem(i));
    // Padding with null keeps one entry for each slot, as m_slots needs.
    visible.resize(static_cast<size_t>(m_slot_count), nullptr);
    std::vector<platform::CWnd*> leaving;
    for (platform::CWnd* shown : m_slots) {
        if (shown != nullptr && std::find(visible.begin(), visible.end(), shown) == visible.end())
            leaving.push_back(shown);
    }
    // Each window is painted at once after its move, before the next one moves.
    auto move_into = [&](size_t j, platform::CWnd* window) {
        const RECT& r = m_slot_rects[j];
        window->MoveWindow(r.left, r.top, width_of(r), height_of(r), FALSE);
        window->ShowWindow(SW_SHOW);
        window->Invalidate(FALSE);
        window->UpdateWindow();
    };
    // The windows that stay in view move first, then the ones coming in.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t j = 0; j < visible.size(); ++j) {
            platform::CWnd* window = visible[j];
            if (window == nullptr)
                continue;
            // Compares with the old m_slots, which must therefore stay unchanged until both passes
            // are done. Going from A, B, C to B, C, D, the first pass moves B and C, the second
            // brings in D, and A is parked last.
            const bool was_shown = std::find(m_slots.begin(), m_slots.end(), window) != m_slots.end();
            if (was_shown == (pass == 0))
                move_into(j, window);
        }
    }
    for (platform::CWnd* window : leaving)
        park(window);
    m_slots = visible;
}

// Moves the mark from the old item to the new one without telling the parent; on_click does that.
// An index without an item leaves none marked.
void CWndList::select(int index) {
    if (index == m_selection)
        return;
    CWndThumb* old = GetItem(m_selection);
    if (old != nullptr && old->IsSelected())
        old->SetSelected(0);
    CWndThumb* now = GetItem(index);
    if (now != nullptr && !now->IsSelected())
        now->SetSelected(1);
    m_selection = index;
}

// Takes ownership at once. The item must already have a window, since its size is read and it is
// moved here.
void CWndList::Add(CWndThumb* item) {
    if (item == nullptr)
        return;
    m_items.emplace_back(item);
    if (m_items.size() == 1) {
        layout_slots();
        if (m_slot_count > 0) {
            const RECT& r = m_slot_rects[0];
            item->MoveWindow(r.left, r.top, width_of(r), height_of(r), TRUE);
            item->ShowWindow(SW_SHOW);
            m_slots[0] = item;
        } else {
            // Too low for any item: nothing is shown.
            park(item);
        }
        m_item_count = 1;
        m_first_visible = 0;
        // This is the last slot, not the last item: with four slots it is 3 although one item
        // exists, so filling the other three slots need not change it.
        m_last_visible = m_slot_count - 1;
        select(0);
    } else {
        // Beyond the slots an item waits out of sight until scrolling
        // brings it in; where its creator put it, it would show in the
        // margin beside the first slot.
        if (m_item_count < m_slot_count)
            place_in_slot(m_item_count, item);
        else
            park(item);
        ++m_item_count;
    }
    set_scroll_range();
    set_scroll_position();
}

void CWndList::Remove(CWndThumb* item) {
    auto found = std::find_if(m_items.begin(), m_items.end(),
                              [&](const std::unique_ptr<CWndThumb>& each) { return each.get() == item; });
    if (found == m_items.end())
        return;
    // The slot must forget the item first, or show_visible_items would still treat the leaving
    // window as one on screen.
    for (platform::CWnd*& slot : m_slots) {
        if (slot == item)
            slot = nullptr;
    }
    views::ItemListView v = view();
    views::after_removal(&v);
    take_view(v);
    // The indexes after the removed item shift down. Were the old selection kept, select would
    // return early for the same index and leave the item that moved into it unmarked.
    m_selection = -1;
    // Never a negative maximum, however few items are left.
    set_scroll_range();
    set_scroll_position();
    // Taken out of the vector so that the remaining items have their new indexes when they are
    // placed, but deleted only after they have moved.
    std::unique_ptr<CWndThumb> leaving = std::move(*found);
    m_items.erase(found);
    show_visible_items();
    leaving.reset();
}

// Plain pointers go before the items they name. The slot count drops to 0, and the next Add lays
// the slots out again.
void CWndList::RemoveAll() {
    m_slots.clear();
    m_slot_rects.clear();
    m_items.clear();
    m_item_count = m_slot_count = m_first_visible = m_last_visible = m_slot_margin = m_slot_top = 0;
    m_selection = -1;
    if (m_scroll_bar.GetSafeHwnd() != nullptr) {
        m_scroll_bar.SetScrollRange(0, 0, TRUE);
        m_scroll_bar.SetScrollPos(0, TRUE);
    }
}

BOOL CWndList::EnsureVisible(int index) {
    views::ItemListView v = view();
    const views::Reveal reveal = views::reveal_item(&v, index);
    if (reveal == views::Reveal::Invalid)
        return FALSE;
    if (reveal == views::Reveal::AlreadyVisible) {
        select(index);
        return TRUE;
    }
    // The selection changes before the windows move, because show_visible_items paints each one at
    // once.
    if (reveal == views::Reveal::Scrolled) {
        take_view(v);
        select(index);
        show_visible_items();
    }
    set_scroll_position();
    return TRUE;
}

// The bar is never moved directly: each action becomes steps of one item, after which the bar is
// set to the first visible index. A page click also moves one item, and only while the position
// lies inside the range.
void CWndList::on_hscroll(int code, int thumb) {
    int low = 0, high = 0;
    m_scroll_bar.GetScrollRange(&low, &high);
    const int position = m_scroll_bar.GetScrollPos();
    auto step = [this](bool right) {
        views::ItemListView v = view();
        if (right ? views::step_right(&v) : views::step_left(&v)) {
            take_view(v);
            show_visible_items();
        }
        set_scroll_position();
    };
    switch (code) {
    case SB_LINELEFT: step(false); break;
    case SB_LINERIGHT: step(true); break;
    case SB_PAGELEFT:
        if (low < position)
            step(false);
        break;
    case SB_PAGERIGHT:
        if (position < high)
            step(true);
        break;
    case SB_THUMBTRACK:
        // The position was read before the first step, so the number of steps stays fixed: from 2
        // to 5 makes three steps right, from 5 to 2 three steps left.
        for (int i = thumb; i < position; ++i) step(false);
        for (int i = position; i < thumb; ++i) step(true);
        break;
    default: break;
    }
}

int CWndList::hit_slot(POINT point) const {
    if (m_item_count <= 0)
        return -1;
    // Empty slots do not count as hits: with four slots and two items only slots 0 and 1 can be
    // found.
    const int slots = std::min(m_slot_count, m_item_count);
    for (int j = 0; j < slots && j < static_cast<int>(m_slot_rects.size()); ++j) {
        if (platform::CRect(m_slot_rects[static_cast<size_t>(j)]).PtInRect(point))
            return j;
    }
    return -1;
}

// The slot is turned into an item index by adding the first visible one: slot 1 with item 3
// leftmost is item 4. A click on the selected item does nothing, so the second press of a double
// click, whose first press already selected the item, sends no second command.
void CWndList::on_click(POINT point, int code) {
    const int slot = hit_slot(point);
    if (slot < 0)
        return;
    const int index = m_first_visible + slot;
    if (index == m_selection)
        return;
    // Must come before the parent is told, since CWndJob reads the new index from GetSelection.
    select(index);
    platform::CWnd* parent = GetParent();
    if (parent != nullptr)
        parent->OnCmdMsg(static_cast<UINT>(m_command_id), code, nullptr, nullptr);
}

LRESULT CWndList::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The casts to short keep the sign: a mouse position left of or above the window is negative
    // and would otherwise read as a large number.
    const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (msg) {
    case WM_ERASEBKGND:
        return views::erase_with_button_face(*this, wParam);
    // Nothing is drawn here, but the begin and end calls mark the area as painted; without them
    // Windows would keep sending WM_PAINT.
    case WM_PAINT: {
        platform::PAINTSTRUCT paint;
        platform::BeginPaint(GetSafeHwnd(), &paint);
        platform::EndPaint(GetSafeHwnd(), &paint);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (m_item_count > 0) {
            const bool over = hit_slot(point) >= 0;
            HCURSOR cursor = over ? platform::LoadCursorA(platform::AfxGetInstanceHandle(), MAKEINTRESOURCEA(kItemCursor))
                                  : nullptr;
            // The plain arrow serves outside the items and also when the item cursor cannot be
            // loaded.
            platform::SetCursor(cursor != nullptr ? cursor : platform::LoadCursorA(nullptr, IDC_ARROW));
        }
        break;
    case WM_LBUTTONDOWN:
        on_click(point, 1);
        break;
    case WM_LBUTTONDBLCLK:
        on_click(point, 2);
        break;
    case WM_HSCROLL:
        // For a scroll bar control lParam is its window handle. The thumb position comes in the
        // high word, so it is limited to 16 bits.
        if (reinterpret_cast<HWND>(lParam) == m_scroll_bar.GetSafeHwnd())
            on_hscroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
        break;
    default:
        break;
    }
    return platform::CWnd::WindowProc(msg, wParam, lParam);
}

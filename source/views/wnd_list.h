// CWndList: a child window showing a row of equal item windows side by side,
// as many as fit, with a horizontal scroll bar below to bring the others into
// view, and a selection of one item. Only the slots on screen hold item
// windows; the others wait at a parking place outside the client area. The
// list owns its items from Add until Remove or RemoveAll, and tells its
// parent of each selecting click through the parent's command routing.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/afx.h"
#include "platform/ui/control_wrappers.h"
#include "platform/win/types.h"
#include "source/views/item_list_geometry.h"

class CWndThumb;

class CWndList : public platform::CWnd {
public:
    static constexpr int kScrollBarId = 20207;
    static constexpr UINT kItemCursor = 314;

    // The window's place comes from its creation; only the id is kept.
    CWndList(platform::CWnd* parent, int command_id, const RECT& place);
    ~CWndList() override;

    // The item, already a child of the list, joins it and belongs to it.
    void Add(CWndThumb* item);
    // The item leaves the list and is deleted.
    void Remove(CWndThumb* item);
    void RemoveAll();
    CWndThumb* GetItem(int index) const;
    int GetCount() const { return m_item_count; }
    int GetSelection() const { return m_selection; }
    // Selects the index and scrolls it into view; FALSE outside the list.
    BOOL EnsureVisible(int index);
    RECT GetItemArea() const;

    // What the list shows, for the windows' own checks.
    int first_visible() const { return m_first_visible; }
    int last_visible() const { return m_last_visible; }
    int slot_count() const { return m_slot_count; }
    int slot_margin() const { return m_slot_margin; }
    // The item in slot j; null for an empty slot or none.
    CWndThumb* slot_item(int j) const;
    RECT slot_rect(int j) const;
    const RECT& parking_rect() const { return m_parking; }
    platform::CScrollBar& scroll_bar() { return m_scroll_bar; }

protected:
    int OnCreate(platform::LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    views::ItemListView view() const;
    void take_view(const views::ItemListView& view);
    void layout_slots();
    void place_in_slot(int j, platform::CWnd* window);
    void park(platform::CWnd* window);
    bool in_a_slot(const platform::CWnd* window, int except) const;
    void show_visible_items();
    void select(int index);
    void set_scroll_range();
    void set_scroll_position();
    void on_hscroll(int code, int thumb);
    // The slot under a point, -1 for none.
    int hit_slot(POINT point) const;
    void on_click(POINT point, int code);

    int m_command_id;
    int m_item_count = 0;
    int m_slot_count = 0;
    int m_first_visible = 0;
    int m_last_visible = 0;
    int m_slot_margin = 0;
    int m_slot_top = 0;
    int m_selection = -1;
    std::vector<std::unique_ptr<CWndThumb>> m_items;
    std::vector<RECT> m_slot_rects;
    platform::CScrollBar m_scroll_bar;
    std::vector<platform::CWnd*> m_slots;
    RECT m_parking{0, 0, 0, 0};
};

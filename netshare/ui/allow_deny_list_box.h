// CAllowDenyListBox: an owner-drawn list box with an Allow and a Deny check
// box on every line, for the permission lines of the Manage page. Clicks on
// a check box flip it and tell the parent.
#pragma once

#include <vector>

#include "platform/ui/list_wrappers.h"

namespace netshare {

// Commands the box sends its parent after a click on a check box.
inline constexpr UINT kAllowClickedCommand = 32780;
inline constexpr UINT kDenyClickedCommand = 32779;
// The bitmap of the check images: three images side by side.
inline constexpr UINT kCheckImagesBitmap = 137;

class CAllowDenyListBox : public platform::CListBox {
public:
    CAllowDenyListBox();

    // Appends a line with both states clear; text must outlive the line.
    int AddItem(const char* text);
    // Store the state and redraw that check box; an index that is not an
    // item is ignored.
    void SetAllow(int item, int state);
    void SetDeny(int item, int state);
    // The state, -1 for an index that is not an item.
    int GetAllow(int item) const;
    int GetDeny(int item) const;
    void SetAllowColumn(int x) { m_allow_x = x; }
    void SetDenyColumn(int x) { m_deny_x = x; }
    int GetLastAllowItem() const { return m_last_allow; }
    int GetLastDenyItem() const { return m_last_deny; }
    int item_count() const { return static_cast<int>(m_items.size()); }

    void DrawItem(platform::LPDRAWITEMSTRUCT item) override;
    void MeasureItem(platform::LPMEASUREITEMSTRUCT item) override;

    // Binds to the template's box and forgets the lines of an earlier window.
    BOOL attach_to(platform::CWnd* parent, int id);

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    struct Line {
        const char* text = nullptr;
        int allow = 0;
        int deny = 0;
    };
    bool valid(int item) const { return item >= 0 && item < item_count(); }
    void OnLButtonDown(POINT point, UINT msg, WPARAM keys);
    void redraw_cell(int item, int x);

    std::vector<Line> m_items;
    int m_allow_x = 120;
    int m_deny_x = 155;
    int m_last_allow = -1;
    int m_last_deny = -1;
};

// The width and height of one check image (a third of bitmap 137).
SIZE check_image_size();

}  // namespace netshare

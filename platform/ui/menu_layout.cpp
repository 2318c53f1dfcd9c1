// Menu item metrics and drawing. Text items: a check column, the text with
// its key hint right-aligned, and an arrow column for submenus; separators
// are an etched line. Owner-drawn items take the size their owner gives and
// are drawn by it.
#include "platform/ui/menu_layout.h"

#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/message_queue.h"

namespace platform::menu_detail {

namespace {

// These widths feed both the measuring in layout_popup and the insets in draw_text_item. A change
// made in only one of the two clips the text or misplaces the tick or the arrow.
constexpr int kCheckColumn = 18;
constexpr int kArrowColumn = 16;
constexpr int kHintGap = 18;
constexpr int kSeparatorHeight = 9;
// Added on both sides of a title, so a text 20 pixels wide makes a title of 34.
constexpr int kBarPadding = 7;

// An empty text is measured as one blank so that it still yields the font's line height, and its
// width is then set back to 0. The font must already be selected into dc.
SIZE text_size(HDC dc, const std::string& text) {
    SIZE s{0, 0};
    GetTextExtentPoint32A(dc, text.empty() ? " " : text.c_str(), static_cast<int>(std::max<size_t>(text.size(), 1)), &s);
    if (text.empty())
        s.cx = 0;
    return s;
}

// The send is synchronous, so the owner can fill the struct on this stack frame. With no owner the
// item keeps width 0 and height 15.
SIZE owner_measure(HWND owner, const Item& item) {
    MEASUREITEMSTRUCT m{};
    m.CtlType = ODT_MENU;
    m.itemID = item.id;
    m.itemData = item.data;
    m.itemHeight = 15;  // what an owner that sets nothing gets
    if (owner != nullptr)
        SendMessageA(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m));
    return SIZE{static_cast<LONG>(m.itemWidth), static_cast<LONG>(m.itemHeight)};
}

// Each menu flag is mapped on its own, so an item can be reported as selected, grayed and checked
// at once.
UINT draw_state(const Item& item, bool selected) {
    UINT state = 0;
    if (selected) state |= ODS_SELECTED;
    if (item.flags & MF_GRAYED) state |= ODS_GRAYED;
    if (item.flags & MF_DISABLED) state |= ODS_DISABLED;
    if (item.flags & MF_CHECKED) state |= ODS_CHECKED;
    return state;
}

// With no owner the item's rectangle keeps the background the caller has filled.
void owner_draw(HWND owner, HMENU menu, HDC dc, const Item& item, const RECT& rect, bool selected) {
    if (owner == nullptr)
        return;
    DRAWITEMSTRUCT d{};
    d.CtlType = ODT_MENU;
    d.itemID = item.id;
    d.itemAction = ODA_DRAWENTIRE;
    d.itemState = draw_state(item, selected);
    d.hwndItem = reinterpret_cast<HWND>(menu);  // menus name themselves here
    d.hDC = dc;
    d.rcItem = rect;
    d.itemData = item.data;
    // The owner may select its own font, colours or clipping. Restoring the state keeps those from
    // leaking into the items drawn after this one.
    const int saved = SaveDC(dc);
    SendMessageA(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&d));
    RestoreDC(dc, saved);
}

// LineTo draws with the current pen, so the caller selects one in the item's colour first. For a
// row from 3 to 22 the middle is 12 and y is 11: the stroke falls to 13, then rises to 8.
void draw_check(HDC dc, const RECT& r) {
    const int x = r.left + 5, y = (r.top + r.bottom) / 2 - 1;
    // A tick: two strokes, three pixels thick.
    for (int t = 0; t < 3; ++t) {
        MoveToEx(dc, x, y + t, nullptr);
        LineTo(dc, x + 2, y + 2 + t);
        LineTo(dc, x + 7, y - 3 + t);
    }
}

// Four columns of 7, 5, 3 and 1 pixels, centred on cy, form a triangle that points right. It is
// set pixel by pixel and needs no pen or brush.
void draw_arrow(HDC dc, const RECT& r, COLORREF colour) {
    const int x = r.right - 10, cy = (r.top + r.bottom) / 2;
    for (int i = 0; i < 4; ++i)
        for (int y = cy - 3 + i; y <= cy + 3 - i; ++y)
            SetPixel(dc, x + i, y, colour);
}

// Draws over a background the caller has already filled, with the menu font and transparent text
// mode selected. On a bar it stops after the text: titles have no tick and no arrow.
void draw_text_item(HDC dc, const Item& item, const RECT& r, bool selected, bool bar) {
    std::string hint;
    const std::string text = visible_text(item.text, &hint);
    const bool inactive = item.inactive();
    // A selected title on a bar keeps the normal ink because it is marked by a sunken edge, not by
    // the highlight fill that the light ink needs.
    const COLORREF ink = selected && !bar ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_BTNTEXT);
    RECT area = r;
    if (bar) {
        if (selected) {
            RECT edge = r;
            DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
        }
    } else {
        area.left += kCheckColumn;
        area.right -= kArrowColumn;
    }
    // The rectangle is taken by value, so the hint's shift stays inside one call and the engraved
    // text can be drawn twice from the same area.
    auto text_at = [&](RECT where, COLORREF colour) {
        SetTextColor(dc, colour);
        const UINT align = bar ? DT_CENTER : DT_LEFT;
        // visible_text has already resolved the '&' marks. Without DT_NOPREFIX, DrawTextA would
        // treat an '&' that is left as a prefix and swallow it.
        DrawTextA(dc, text.c_str(), -1, &where, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (!hint.empty()) {
            where.right -= bar ? 0 : 2;
            DrawTextA(dc, hint.c_str(), -1, &where, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
    };
    // A selected inactive item skips the white copy and is drawn once in plain grey.
    if (inactive && !selected) {
        // Engraved: white one pixel down and right, then grey.
        text_at(RECT{area.left + 1, area.top + 1, area.right + 1, area.bottom + 1}, GetSysColor(COLOR_BTNHIGHLIGHT));
        text_at(area, GetSysColor(COLOR_GRAYTEXT));
    } else {
        text_at(area, inactive ? GetSysColor(COLOR_GRAYTEXT) : ink);
    }
    if (bar)
        return;
    HPEN pen = CreatePen(PS_SOLID, 1, inactive ? GetSysColor(COLOR_GRAYTEXT) : ink);
    HGDIOBJ old = SelectObject(dc, pen);
    if (item.flags & MF_CHECKED)
        draw_check(dc, r);
    // The pen has to leave the DC before it is deleted, as a selected GDI object must not be
    // destroyed.
    SelectObject(dc, old);
    DeleteObject(pen);
    if (item.popup())
        draw_arrow(dc, r, inactive ? GetSysColor(COLOR_GRAYTEXT) : ink);
}

// One dark row lies above one light row. For a separator from 22 to 31, y is 25, so the rows are
// 25 and 26.
void draw_separator(HDC dc, const RECT& r) {
    const int y = (r.top + r.bottom) / 2 - 1;
    RECT dark{r.left + 1, y, r.right - 1, y + 1};
    RECT light{r.left + 1, y + 1, r.right - 1, y + 2};
    FillRect(dc, &dark, GetSysColorBrush(COLOR_BTNSHADOW));
    FillRect(dc, &light, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
}

}  // namespace

// The font is shared by all callers. They select it and put the old one back, but must not delete
// it. The negative height asks for a character height of 11 rather than a cell height.
HFONT menu_font() {
    static const HFONT font =
        CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    return font;
}

// Works in two passes, since the common width is known only after the last item is measured. The
// rectangles keep the menu's order, separators included, so an index into rects is also a menu
// position.
Layout layout_popup(HWND owner, HMENU menu) {
    const std::vector<Item> items = items_of(menu);
    Layout out;
    // A memory DC is enough for measuring, so this can run before the popup window exists.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, menu_font());
    std::vector<SIZE> sizes;
    int width = 0;
    for (const Item& item : items) {
        SIZE s{0, kSeparatorHeight};
        if (item.owner_drawn()) {
            s = owner_measure(owner, item);
        } else if (!item.separator()) {
            std::string hint;
            const std::string text = visible_text(item.text, &hint);
            const SIZE t = text_size(dc, text);
            // With a text of 40 and a hint of 30 pixels the width is 18 + 40 + 16 + 18 + 30 = 122.
            // Without a hint it is 74, as the gap is dropped too.
            s.cx = kCheckColumn + t.cx + kArrowColumn + (hint.empty() ? 0 : kHintGap + text_size(dc, hint).cx);
            s.cy = t.cy + 6;
        }
        width = std::max<int>(width, s.cx);
        sizes.push_back(s);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    // Items of heights 19 and 9 get the tops 3 and 22. y ends at 31, and the lower frame makes the
    // popup 34 high.
    int y = kPopupFrame;
    for (const SIZE& s : sizes) {
        out.rects.push_back(RECT{kPopupFrame, y, kPopupFrame + width, y + s.cy});
        y += s.cy;
    }
    out.size = SIZE{width + 2 * kPopupFrame, y + kPopupFrame};
    return out;
}

// The given width sets only the size of the row. Titles are neither wrapped nor shrunk to it, so
// their rectangles can run past its right end.
Layout layout_bar(HWND owner, HMENU menu, int width) {
    const std::vector<Item> items = items_of(menu);
    Layout out;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, menu_font());
    int x = 0;
    for (const Item& item : items) {
        int w = 0;
        if (item.owner_drawn())
            w = owner_measure(owner, item).cx;
        else if (!item.separator())
            w = text_size(dc, visible_text(item.text)).cx + 2 * kBarPadding;
        // A separator gets an empty rectangle instead of being left out, which keeps rects in step
        // with the menu positions. One pixel stays free above and below each title.
        out.rects.push_back(RECT{x, 1, x + w, kBarHeight - 1});
        x += w;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    out.size = SIZE{width, kBarHeight};
    return out;
}

// Paints in popup client coordinates, with the background and frame first so that the items lie on
// top.
void paint_popup(HWND owner, HMENU menu, HDC dc, const Layout& layout, int selected) {
    const std::vector<Item> items = items_of(menu);
    RECT all{0, 0, layout.size.cx, layout.size.cy};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &all, EDGE_RAISED, BF_RECT);
    HGDIOBJ old = SelectObject(dc, menu_font());
    SetBkMode(dc, TRANSPARENT);
    // The items are read anew and may differ in number from those that were laid out, so the loop
    // stops at the shorter list.
    for (size_t i = 0; i < items.size() && i < layout.rects.size(); ++i) {
        const RECT& r = layout.rects[i];
        // A selected value of -1 matches no index. A separator does not count as chosen even if
        // its position is passed in.
        const bool chosen = static_cast<int>(i) == selected && !items[i].separator();
        if (items[i].owner_drawn()) {
            owner_draw(owner, menu, dc, items[i], r, chosen);
            continue;
        }
        if (items[i].separator()) {
            draw_separator(dc, r);
            continue;
        }
        if (chosen)
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        draw_text_item(dc, items[i], r, chosen, false);
    }
    SelectObject(dc, old);
}

// The layout starts at 0, 0 and the DC covers the whole window, so origin moves every rectangle to
// the row's place. The fill covers the full row, which also wipes the edge of a title selected
// before.
void paint_bar(HWND owner, HMENU menu, HDC dc, const Layout& layout, const POINT& origin, int selected) {
    const std::vector<Item> items = items_of(menu);
    RECT row{origin.x, origin.y, origin.x + layout.size.cx, origin.y + layout.size.cy};
    FillRect(dc, &row, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ old = SelectObject(dc, menu_font());
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < items.size() && i < layout.rects.size(); ++i) {
        const RECT& at = layout.rects[i];
        const RECT r{at.left + origin.x, at.top + origin.y, at.right + origin.x, at.bottom + origin.y};
        const bool chosen = static_cast<int>(i) == selected;
        if (items[i].owner_drawn())
            owner_draw(owner, menu, dc, items[i], r, chosen);
        else if (!items[i].separator())
            draw_text_item(dc, items[i], r, chosen, true);
    }
    SelectObject(dc, old);
}

}  // namespace platform::menu_detail

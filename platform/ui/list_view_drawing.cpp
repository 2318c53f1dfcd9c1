// The list view's geometry and drawing: the header row of raised column
// buttons, then the rows with their small image, texts and the selection
// (the whole row with LVS_EX_FULLROWSELECT, grey without the focus).
#include "platform/ui/list_view_state.h"

#include <algorithm>
#include <string>

#include "platform/ui/list_box_state.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"

namespace platform::ui_detail {

namespace {

// Painting starts in paint_list_view, which fills the client area, draws the header if there is
// one, then draws each visible row from the top row down. Positions come from a chain of helpers:
// header_height and row_height feed row_bounds, and item_part cuts the icon and label out of that.
// The painters take a copy of the state, but row_bounds and item_part look the live state up again
// by window, so the two must agree while a paint runs.
UINT alignment(int format) {
    return format == LVCFMT_RIGHT ? DT_RIGHT : format == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
}

bool has_header(HWND hwnd) {
    return (style_bits(hwnd) & LVS_NOCOLUMNHEADER) == 0;
}

int text_height(HWND hwnd) {
    return default_item_height(hwnd);
}

// The 2 added pixels separate image and label. When no size can be read the result is 0 and the
// label starts where the icon would.
int image_width(HWND hwnd) {
    int cx = 0, cy = 0;
    return ImageList_GetIconSize(list_views().of(hwnd).small_images, &cx, &cy) ? cx + 2 : 0;
}

void paint_header(HWND hwnd, HDC dc, const ListViewState& s, const RECT& client) {
    const int height = header_height(hwnd);
    RECT band{0, 0, client.right, height};
    FillRect(dc, &band, GetSysColorBrush(COLOR_BTNFACE));
    for (int c = 0; c < static_cast<int>(s.columns.size()); ++c) {
        const ListViewColumn& column = s.columns[static_cast<size_t>(c)];
        const int left = column_left(s, c);
        RECT cell{left, 0, left + column.width, height};
        DrawEdge(dc, &cell, EDGE_RAISED, BF_RECT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        draw_item_text(dc, column.text, RECT{cell.left + 2, cell.top, cell.right - 2, cell.bottom},
                       alignment(column.format));
    }
}

// The index must be valid in s.rows, as nothing here checks it. The selection is filled first so
// that the image, texts and grid line land on top of it.
void paint_row(HWND hwnd, HDC dc, const ListViewState& s, int index, bool focused) {
    const ListViewRow& row = s.rows[static_cast<size_t>(index)];
    const RECT bounds = row_bounds(hwnd, index);
    const bool selected = (row.state & LVIS_SELECTED) != 0;
    // An unfocused list shows its selection only with LVS_SHOWSELALWAYS.
    const bool shown = selected && (focused || (style_bits(hwnd) & LVS_SHOWSELALWAYS));
    const bool full_row = (s.extended & LVS_EX_FULLROWSELECT) != 0;
    const RECT label = item_part(hwnd, index, LVIR_LABEL);
    // Even a full-row mark starts at the label, leaving the icon's background unfilled.
    RECT mark = full_row ? RECT{label.left, bounds.top, bounds.right, bounds.bottom} : label;
    if (shown)
        FillRect(dc, &mark, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    const COLORREF marked_text = focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF plain_text = colour_or(s.text, COLOR_WINDOWTEXT);
    if (row.image >= 0 && s.small_images != nullptr) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(s.small_images, &cx, &cy);
        const RECT icon = item_part(hwnd, index, LVIR_ICON);
        // Centred vertically: a 16-pixel image in a 20-pixel row is drawn 2 pixels down.
        ImageList_Draw(s.small_images, row.image, dc, icon.left, icon.top + (icon.bottom - icon.top - cy) / 2,
                       shown && focused ? ILD_SELECTED : ILD_NORMAL);
    }
    // At least one pass, so a list without columns still draws its first text. Column 0 takes the
    // label rectangle and the format falls back to 0, so s.columns is not indexed then.
    const int columns = std::max(1, static_cast<int>(s.columns.size()));
    for (int c = 0; c < columns; ++c) {
        const bool in_mark = shown && (c == 0 || full_row);
        SetTextColor(dc, in_mark ? marked_text : plain_text);
        RECT cell = c == 0 ? label
                           : RECT{column_left(s, c), bounds.top,
                                  column_left(s, c) + s.columns[static_cast<size_t>(c)].width, bounds.bottom};
        const int format = c < static_cast<int>(s.columns.size()) ? s.columns[static_cast<size_t>(c)].format : 0;
        draw_item_text(dc, row_text(row, c), cell, alignment(format));
    }
    if ((s.extended & LVS_EX_GRIDLINES) != 0) {
        HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
        MoveToEx(dc, bounds.left, bounds.bottom - 1, nullptr);
        LineTo(dc, bounds.right, bounds.bottom - 1);
        SelectObject(dc, old);
    }
}

}  // namespace

// Allocated once and never deleted, so the states remain usable during static destruction.
ControlStates<ListViewState>& list_views() {
    static auto* states = new ControlStates<ListViewState>;
    return *states;
}

int header_height(HWND hwnd) {
    return has_header(hwnd) ? text_height(hwnd) + 6 : 0;
}

// With a 13-pixel text height and 16-pixel images this gives max(15, 17) = 17.
int row_height(HWND hwnd) {
    int height = text_height(hwnd) + 2;
    int cx = 0, cy = 0;
    if (ImageList_GetIconSize(list_views().of(hwnd).small_images, &cx, &cy))
        height = std::max(height, cy + 1);
    return height;
}

// Counts whole rows only, but at least 1: 181 pixels under the header at 17 per row give 10.
int rows_per_page(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    return std::max(1, (client.bottom - header_height(hwnd)) / row_height(hwnd));
}

// A column past the end yields the sum of all widths, which total_width relies on. Widths 60 and
// 80 give 0, 60 and 140.
int column_left(const ListViewState& s, int column) {
    int left = 0;
    for (int c = 0; c < column && c < static_cast<int>(s.columns.size()); ++c)
        left += s.columns[static_cast<size_t>(c)].width;
    return left;
}

int total_width(const ListViewState& s) {
    return column_left(s, static_cast<int>(s.columns.size()));
}

// The index is relative to the scroll position and is not range-checked; rows above s.top get
// positions above the first visible row. With a 19-pixel header, 17-pixel rows and s.top 5, row 7
// spans 53 to 70.
RECT row_bounds(HWND hwnd, int index) {
    const ListViewState& s = list_views().of(hwnd);
    const int top = header_height(hwnd) + (index - s.top) * row_height(hwnd);
    return RECT{0, top, std::max(total_width(s), 1), top + row_height(hwnd)};
}

RECT item_part(HWND hwnd, int index, int code) {
    const ListViewState& s = list_views().of(hwnd);
    RECT r = row_bounds(hwnd, index);
    const int first_width = s.columns.empty() ? r.right : s.columns[0].width;
    const RECT icon{2, r.top, 2 + image_width(hwnd), r.bottom};
    if (code == LVIR_ICON)
        return icon;
    // The max keeps the label from turning inside out when column 0 is narrower than the icon.
    if (code == LVIR_LABEL)
        return RECT{icon.right, r.top, std::max(icon.right, first_width), r.bottom};
    return r;
}

std::string row_text(const ListViewRow& row, int column) {
    return column >= 0 && column < static_cast<int>(row.texts.size()) ? row.texts[static_cast<size_t>(column)]
                                                                       : std::string();
}

COLORREF colour_or(COLORREF colour, int system) {
    return colour == kNoColour ? GetSysColor(system) : colour;
}

void paint_list_view(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc == nullptr)
        return;
    const ListViewState s = list_views().of(hwnd);  // a copy: drawing sends nothing, but stays safe
    RECT client{};
    GetClientRect(hwnd, &client);
    HBRUSH background = s.background == kNoColour ? GetSysColorBrush(COLOR_WINDOW) : CreateSolidBrush(s.background);
    FillRect(dc, &client, background);
    // Only the brush created here is deleted; the system colour brush belongs to the system.
    if (s.background != kNoColour)
        DeleteObject(background);
    HFONT font = control_font(hwnd);
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    if (has_header(hwnd))
        paint_header(hwnd, dc, s, client);
    const bool focused = GetFocus() == hwnd;
    // One row beyond the full page covers the partly visible one at the bottom: top 5 with 10 per
    // page draws rows 5 to 15, if that many exist.
    const int last = std::min(static_cast<int>(s.rows.size()), s.top + rows_per_page(hwnd) + 1);
    for (int i = s.top; i < last; ++i)
        paint_row(hwnd, dc, s, i, focused);
    // The previous font goes back before EndPaint releases the device context.
    if (old != nullptr)
        SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

}  // namespace platform::ui_detail

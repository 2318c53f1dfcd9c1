// The list view's state, shared by its messages (list_view_control.cpp)
// and its geometry and drawing (list_view_drawing.cpp).
#pragma once

#include <string>
#include <vector>

#include "platform/ui/control_state.h"
#include "platform/ui/list_controls.h"

namespace platform::ui_detail {

inline constexpr COLORREF kNoColour = 0xFFFFFFFFu;  // CLR_NONE: the system colour

struct ListViewColumn {
    std::string text;
    int width = 60;
    int format = LVCFMT_LEFT;
};

struct ListViewRow {
    std::vector<std::string> texts;  // one per column that was set; column 0 first
    int image = -1;
    LPARAM data = 0;
    UINT state = 0;
};

struct ListViewState {
    std::vector<ListViewColumn> columns;
    std::vector<ListViewRow> rows;
    int top = 0;
    int selection_mark = -1;
    DWORD extended = 0;
    HIMAGELIST small_images = nullptr;
    HIMAGELIST normal_images = nullptr;
    HIMAGELIST state_images = nullptr;
    COLORREF background = kNoColour;
    COLORREF text = kNoColour;
    bool pressed = false;
};

ControlStates<ListViewState>& list_views();

// Geometry in client coordinates: the header row (none with
// LVS_NOCOLUMNHEADER), rows of one height under it from the top row on.
int header_height(HWND hwnd);
int row_height(HWND hwnd);  // the font's line, or the small images' height
int rows_per_page(HWND hwnd);
int column_left(const ListViewState& s, int column);
int total_width(const ListViewState& s);
RECT row_bounds(HWND hwnd, int index);
// LVIR_BOUNDS, LVIR_ICON (the small image's place) or LVIR_LABEL.
RECT item_part(HWND hwnd, int index, int code);
std::string row_text(const ListViewRow& row, int column);  // empty when unset
COLORREF colour_or(COLORREF colour, int system);

void paint_list_view(HWND hwnd);

}  // namespace platform::ui_detail

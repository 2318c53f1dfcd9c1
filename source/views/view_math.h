// The arithmetic of the image windows, kept apart from drawing so that it
// can be checked on its own: document units (1/1200 inch) to display pixels,
// the step table that walks source pixels at display scale, the scan-mode
// classes and what the screen shows of each, the handle zones around a
// rectangle, and the zoom and scroll steps of the zooming view.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/types.h"

namespace views {

// Positions in 1/1200 inch to display pixels at dpi and back, in single
// precision and truncated toward zero, as every window converts them.
int doc_to_device(int value, int dpi);
int device_to_doc(int value, int dpi);

// One entry per display dot of an inch: how many source pixels each dot
// advances. An entry holds the whole step, so a picture drawn at under
// 1/256 of the image's resolution keeps its scale. False (table emptied)
// for a count below 1: nothing is drawn until the resolution is 1 or more.
bool build_step_table(int total, int count, std::vector<int>* table);
// The source column (or row) shown at display offset n >= 0: whole inches
// of resolution plus the first n mod count steps.
int source_offset(int n, int resolution, const std::vector<int>& table);

// Scan-mode classes and what the screen shows of them.
bool is_colour_mode(int scan_mode);
bool is_grey_mode(int scan_mode);
bool is_line_art_mode(int scan_mode);
// 1 line art, 24 colour on a true-colour screen, 8 otherwise.
int display_bits(int scan_mode, bool true_colour);
// Colour error-diffused onto the cube: 6247 always, colour on a palette screen.
bool is_diffused(int scan_mode, bool true_colour);
// The byte of an RGB pixel that grey and line-art pictures show: 0 red,
// 1 green, 2 blue.
int grey_channel(int scan_mode);
// A colour value 0x00BBGGRR as the display shows it in scan_mode.
uint32_t display_colour(uint32_t colour, int scan_mode);

// Zone of a point around a rectangle: 0 outside rect inflated by margin,
// 1 to 8 the edges and corners clockwise from the left edge, 9 inside.
int hit_test_handles(const RECT& rect, POINT point, int margin);
POINT zone_direction(int zone);

// Zoom steps of the zoom tool, before clamping to the view's range.
int zoom_in_step(int zoom);
int zoom_out_step(int zoom);

// Which scroll bars a zoomed area needs in a view (its size without bars).
struct BarNeeds {
    bool horizontal;
    bool vertical;
};
BarNeeds scroll_bar_needs(int area_width, int area_height, int view_width, int view_height, int bar_width,
                          int bar_height);
// A scroll-bar message's new position from the old one: line steps a
// tenth of the view, page steps a third, clamped to min .. max.
int scroll_position(int code, int old_position, int track_position, int view_extent, int min, int max);

}  // namespace views

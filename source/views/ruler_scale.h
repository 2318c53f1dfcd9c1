// The ruler's arithmetic: label factor and tick step by unit, the first
// tick and where it lies, the label spacing, and marker positions.
#pragma once

namespace views {

struct UnitScale {
    int label_factor;
    float tick_step;  // inches between two ticks
};
// 0 inch, 1 cm, 2 mm, 3 pixel (pixel_dpi), 4 pica, 5 point; others as inch.
UnitScale unit_scale(int unit, int pixel_dpi);

struct RulerGeometry {
    bool vertical;
    int offset;       // display pixels scrolled along the axis
    int display_dpi;  // display pixels per inch
    int origin;       // window pixel where the area starts
    float length;     // inches
    float tick_step;  // inches
};
// Index of the first tick and its window position; the k-th following
// tick lies at tick_position(g, first, k).
int first_tick_index(const RulerGeometry& g);
int tick_position(const RulerGeometry& g, int first_index, int k);
// Labels go on every n-th tick: the smallest even count of ticks whose
// span holds a label label_width pixels wide.
int label_every(int label_width, int display_dpi, float tick_step);
// The text measured for the label spacing: the widest label there is.
int widest_label_value(float length, float tick_step, int label_factor);
// The label of a tick index.
int tick_label(int tick_index, int label_factor);
// Window position of a marker at position (1/1200 inch).
int marker_position(int position, int display_dpi, int offset, int origin);
// Along the axis the ruler is at most this long from its origin.
int ruler_extent(int display_dpi, float length, int offset);

}  // namespace views

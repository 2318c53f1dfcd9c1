// The proof window's arithmetic, apart from any window or image: the output
// proportions it keeps of the job's output size, the area the displayed
// image covers, where the picture sits on the screen, the offsets of a cut
// and where an oriented image lies in its turned square. wnd_proof.cpp and
// proof_images.cpp build on it.
#pragma once

#include "platform/win/types.h"
#include "source/twain/common/scale_info.h"

namespace views {

// The job's output size kept only as proportions: identity and locked sizes
// become 100 % by 100 %; otherwise both sides in percent of the frame (frame
// in 1/1200 inch, measured at resolution dpi), the larger as 100.
CScaleInfo proof_output_scale(const CScaleInfo& job_scale, SIZE frame, int dpi);

// The area (1/1200 inch, origin 0, 0) the displayed image covers at the
// output proportions; a quarter-turned job takes the percentages crosswise,
// since its image already has its sides exchanged.
RECT proof_display_area(int bytes_per_line, int lines, int x_dpi, int y_dpi, const CScaleInfo& scale,
                        bool rotated90);

// Where the picture goes: the largest rectangle of the display area's
// proportions inside four fifths of the screen, at (10, 40).
RECT proof_image_rect(const RECT& display_area, SIZE screen);

// The display resolution that shows the display area in the image
// rectangle: the smaller of both sides' dots per inch; 0 or less when there
// is none.
int proof_display_dpi(const RECT& image_rect, const RECT& display_area);

// The window around the picture: what the window's frame adds, and the
// result with the picture's place and where the Enhance button goes.
struct ProofFrameMetrics {
    SIZE screen{0, 0};
    int caption = 0;
    int dialog_frame = 0;
};
struct ProofWindowFit {
    RECT window{0, 0, 0, 0};  // screen coordinates
    RECT image{0, 0, 0, 0};   // client coordinates
    bool move_enhance = false;
    RECT enhance{0, 0, 0, 0};  // client coordinates, when moved
};
inline constexpr int kProofMinimumWindowWidth = 249;
ProofWindowFit fit_proof_window(const RECT& image_rect, const ProofFrameMetrics& metrics);

// A rectangle (1/1200 inch on the scan bed) cut out of an image whose
// origin and resolution are given: its size in pixels and where its first
// byte lies in the source, never before the source's first line or byte.
struct ProofCut {
    int width = 0;         // pixels
    int height = 0;        // lines
    int x_offset = 0;      // bytes
    int y_offset = 0;      // lines
};
ProofCut plan_proof_cut(const RECT& rect, POINT source_origin, int x_dpi, int y_dpi);
// The frame out of the centre of its turned bounding rectangle.
ProofCut plan_centre_cut(const RECT& frame, const RECT& bounds, int x_dpi, int y_dpi);

// Pixels of a length in 1/1200 inch, truncated toward zero.
int proof_pixels(int length, int dpi);

// An image of width × height put into the middle of a white square and the
// square oriented: where the image sits in the square before, and where
// (with its new size) it lies after the orientation, so that the cut takes
// exactly its pixels whichever margin the orientation moved it to.
struct OrientedPlacement {
    int side = 0;
    int square_x = 0;  // pixels
    int square_y = 0;  // lines
    int width = 0;     // after the orientation
    int height = 0;
    int cut_x = 0;     // pixels in the oriented square
    int cut_y = 0;     // lines
};
OrientedPlacement place_oriented(int width, int height, int orientation);

// Whether an orientation exchanges width and height.
bool orientation_swaps_sides(int orientation);

}  // namespace views

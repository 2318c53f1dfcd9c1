/*
 * Does the proof's arithmetic without keeping state between calls. Lengths are in 1/1200 inch
 * until a resolution turns them into pixels. proof_output_scale supplies the percentages
 * proof_display_area takes; that area is fitted to the screen by proof_image_rect, and the
 * resulting rectangle feeds proof_display_dpi and fit_proof_window. The cut plans and
 * place_oriented serve the image copying instead. A plan's x_offset is in bytes at three per
 * pixel, while cut_x counts pixels.
 */
#include "source/views/proof_geometry.h"

#include <algorithm>
#include <cstdint>

#include "source/jobs/rotate_transform.h"
#include "source/twain/common/unit_value.h"

namespace views {

namespace {

constexpr float kInch = 1200.0f;

// Document units of a pixel count at a resolution, truncated toward zero.
int document_length(int pixels, int dpi) {
    // A resolution of zero or less would divide by zero or turn the length negative, so it counts
    // as no length.
    if (dpi <= 0)
        return 0;
    return static_cast<int>(static_cast<float>(pixels) / static_cast<float>(dpi) * kInch);
}

LONG width_of(const RECT& r) { return r.right - r.left; }
LONG height_of(const RECT& r) { return r.bottom - r.top; }

}  // namespace

// For example, 1800 units at 100 dpi are 1.5 inches and give 150 pixels. The fraction is dropped,
// not rounded.
int proof_pixels(int length, int dpi) {
    return static_cast<int>(static_cast<float>(length) / kInch * static_cast<float>(dpi));
}

CScaleInfo proof_output_scale(const CScaleInfo& job_scale, SIZE frame, int dpi) {
    CScaleInfo scale = job_scale;
    // An inactive or locked size says nothing about proportions, so the defaults stand in.
    if (!job_scale.IsActive() || job_scale.IsLocked()) {
        scale.SetDefaults();
        return scale;
    }
    const int unit = job_scale.GetUnit();
    // Both sides are brought to percent first, whatever the job's unit, since only percentages can
    // be compared with each other.
    const float x = CUnitValue(unit, job_scale.GetWidth(), static_cast<float>(frame.cx) / kInch, dpi).ToPercent();
    const float y = CUnitValue(unit, job_scale.GetHeight(), static_cast<float>(frame.cy) / kInch, dpi).ToPercent();
    // A side that converts to nothing would leave no picture at all; the
    // frame's own proportions are the better proof then.
    if (x == y || x <= 0.0f || y <= 0.0f) {
        scale.SetDefaults();
        return scale;
    }
    // The larger side becomes 100 and the other keeps its ratio to it: x = 50 and y = 200 give a
    // height of 100 and a width of 25.
    if (x > y) {
        scale.SetWidth(100.0f);
        scale.SetHeight(y / x * 100.0f);
    } else {
        scale.SetHeight(100.0f);
        scale.SetWidth(x / y * 100.0f);
    }
    scale.SetUnit(CScaleInfo::kUnitPercent);
    return scale;
}

RECT proof_display_area(int bytes_per_line, int lines, int x_dpi, int y_dpi, const CScaleInfo& scale,
                        bool rotated90) {
    // Three bytes make a pixel, so 900 bytes at 100 dpi are 300 pixels or 3600 units; a width of
    // 50 percent then leaves 1800.
    RECT area{0, 0, document_length(bytes_per_line / 3, x_dpi), document_length(lines, y_dpi)};
    float width_percent = scale.GetWidth();
    float height_percent = scale.GetHeight();
    if (rotated90)
        std::swap(width_percent, height_percent);
    area.right = static_cast<LONG>(static_cast<float>(area.right) * width_percent / 100.0f);
    area.bottom = static_cast<LONG>(static_cast<float>(area.bottom) * height_percent / 100.0f);
    return area;
}

RECT proof_image_rect(const RECT& display_area, SIZE screen) {
    // The box is held in 64 bits so the cross products below are formed in 64 bits as well.
    const int64_t box_width = screen.cx * 4 / 5;
    const int64_t box_height = screen.cy * 4 / 5;
    const int64_t width = width_of(display_area);
    const int64_t height = height_of(display_area);
    // An area without extent gives an empty rectangle at the usual corner and avoids dividing by
    // zero below.
    if (width <= 0 || height <= 0)
        return RECT{10, 40, 10, 40};
    // Width over height not above the box's: the height fills the box.
    if (width * box_height <= box_width * height)
        return RECT{10, 40, static_cast<LONG>(10 + width * box_height / height), static_cast<LONG>(40 + box_height)};
    return RECT{10, 40, static_cast<LONG>(10 + box_width), static_cast<LONG>(40 + height * box_width / width)};
}

// A picture of 576 x 864 for an area of 2400 x 3600, which is 2 x 3 inches, gives 288 in both
// directions. Where truncation makes them differ, the smaller keeps the area inside the rectangle.
int proof_display_dpi(const RECT& image_rect, const RECT& display_area) {
    const float width_inches = static_cast<float>(width_of(display_area)) / kInch;
    const float height_inches = static_cast<float>(height_of(display_area)) / kInch;
    if (width_inches <= 0.0f || height_inches <= 0.0f)
        return 0;
    const int x = static_cast<int>(static_cast<float>(width_of(image_rect)) / width_inches);
    const int y = static_cast<int>(static_cast<float>(height_of(image_rect)) / height_inches);
    if (x <= 0 || y <= 0)
        return 0;
    return std::min(x, y);
}

ProofWindowFit fit_proof_window(const RECT& image_rect, const ProofFrameMetrics& metrics) {
    ProofWindowFit fit;
    fit.image = image_rect;
    LONG width = width_of(image_rect) + 25;
    const LONG height = height_of(image_rect) + 50 + metrics.caption + 2 * metrics.dialog_frame;
    // A picture 100 wide asks for 125, so it moves right by (249 - 125) / 2 = 62 and the window
    // takes the minimum width.
    if (width < kProofMinimumWindowWidth) {
        // The buttons need the room; the picture stays in the middle.
        const LONG shift = (kProofMinimumWindowWidth - width) / 2;
        fit.image.left += shift;
        fit.image.right += shift;
        width = kProofMinimumWindowWidth;
    } else {
        fit.move_enhance = true;
        fit.enhance = RECT{width - 50, 6, width, 36};
    }
    const LONG x = (metrics.screen.cx - width) / 2;
    // Centred, then raised by a fortieth of the screen height: 27 pixels on a screen of 1080
    // lines.
    const LONG y = (metrics.screen.cy - height - metrics.screen.cy / 20) / 2;
    fit.window = RECT{x, y, x + width, y + height};
    return fit;
}

ProofCut plan_proof_cut(const RECT& rect, POINT source_origin, int x_dpi, int y_dpi) {
    ProofCut cut;
    cut.width = proof_pixels(width_of(rect), x_dpi);
    cut.height = proof_pixels(height_of(rect), y_dpi);
    // A rectangle starting 300 units right of the origin at 200 dpi begins 50 pixels in, at byte
    // 150. One starting left of the image is held at byte 0.
    cut.x_offset = std::max(0, proof_pixels(rect.left - source_origin.x, x_dpi) * 3);
    cut.y_offset = std::max(0, proof_pixels(rect.top - source_origin.y, y_dpi));
    return cut;
}

ProofCut plan_centre_cut(const RECT& frame, const RECT& bounds, int x_dpi, int y_dpi) {
    ProofCut cut;
    cut.width = proof_pixels(width_of(frame), x_dpi);
    cut.height = proof_pixels(height_of(frame), y_dpi);
    // Halving comes before the factor of three so the offset stays on a pixel boundary: a surplus
    // of 101 pixels gives 50 and byte 150, whereas 303 / 2 would land inside a pixel.
    cut.x_offset = std::max(0, proof_pixels(width_of(bounds) - width_of(frame), x_dpi) / 2 * 3);
    cut.y_offset = std::max(0, proof_pixels(height_of(bounds) - height_of(frame), y_dpi) / 2);
    return cut;
}

bool orientation_swaps_sides(int orientation) {
    using namespace orientation_ids;
    return orientation == kRotate90Cw || orientation == kRotate90Ccw || orientation == kFlipHorizontalRotate90Cw ||
           orientation == kFlipHorizontalRotate90Ccw;
}

namespace {

// Where pixel (x, y) of a square of the side lands once oriented.
POINT oriented_point(int x, int y, int side, int orientation) {
    using namespace orientation_ids;
    // Coordinates run from 0 to side - 1. In a square of 4, pixel (1, 0) goes to (3, 1) under
    // kRotate90Cw.
    const int last = side - 1;
    switch (orientation) {
    case kRotate90Cw: return POINT{last - y, x};
    case kRotate180: return POINT{last - x, last - y};
    case kRotate90Ccw: return POINT{y, last - x};
    case kFlipHorizontal: return POINT{last - x, y};
    case kFlipVertical: return POINT{x, last - y};
    case kFlipHorizontalRotate90Cw: return POINT{y, x};
    case kFlipHorizontalRotate90Ccw: return POINT{last - y, last - x};
    default: return POINT{x, y};
    }
}

}  // namespace

OrientedPlacement place_oriented(int width, int height, int orientation) {
    OrientedPlacement p;
    p.side = std::max(width, height);
    p.square_x = (p.side - width) / 2;
    p.square_y = (p.side - height) / 2;
    p.width = width;
    p.height = height;
    if (orientation_swaps_sides(orientation))
        std::swap(p.width, p.height);
    if (width <= 0 || height <= 0)
        return p;
    // With an odd margin the image is one pixel nearer one edge; a mirror
    // or turn of that axis carries it nearer the other, so the cut follows
    // the image's corners rather than the square's middle.
    const POINT first = oriented_point(p.square_x, p.square_y, p.side, orientation);
    // Opposite corners stay opposite under these orientations, so the smaller coordinates give the
    // top left of the oriented image. A 5 x 4 image has its spare line at the bottom of the
    // square; kRotate180 moves that line to the top, and the cut starts at (0, 1).
    const POINT last = oriented_point(p.square_x + width - 1, p.square_y + height - 1, p.side, orientation);
    p.cut_x = std::min(first.x, last.x);
    p.cut_y = std::min(first.y, last.y);
    return p;
}

}  // namespace views

// Rectangle utilities: clamping, centring, fitting, scaling, offsetting and
// aligning rectangles, points and frame records in integer arithmetic
// (divisions truncate), plus the few conversions from doubles the finders
// use. Rectangles whose size would reach kRectLimit are left as they were,
// since the coordinates travel on as 16-bit values.
#pragma once

#include <cstdint>

#include "imaging/image_utilities.h"
#include "interfaces/image_library.h"

namespace imaging {

inline constexpr int32_t kRectLimit = 32768;

struct PointD {
    double x, y;
};

// x to left..right and y to top..bottom, both ends included.
Point32 ClampPoint(Point32 point, const Rect32& bounds);
// ClampPoint on both corners; the record's first four bytes stay.
void ClampFrame(FrameEntry& frame, const Rect32& bounds);
// inner moved so that it is centred in outer, its size kept.
Rect32 CentreRect(const Rect32& outer, const Rect32& inner);
// A width x height rectangle (absolute values, at most the bounds' size)
// centred on the point, then pushed inside the bounds.
Rect32 RectAroundPoint(Point32 centre, int32_t width, int32_t height, const Rect32& bounds);
// A rectangle of inner's size inside outer, per axis: flush with outer's
// near side when inner reaches past it, flush with the far side when inner
// reaches past that, otherwise centred; an axis on which inner is not
// smaller than outer takes outer's extent.
Rect32 FitRect(const Rect32& outer, const Rect32& inner);

// The three resizers answer false, and leave the rectangle as it was, when
// they would change nothing or when the new width, height, right or bottom
// would reach kRectLimit.
// Width and height divided by factor, each at least 1, the top-left corner
// kept. Factors below 2 change nothing.
bool ShrinkRect(Rect32& rect, int32_t factor);
// Every coordinate and the size scaled by numerator / denominator: left and
// top become n x left / d and n x top / d, width and height n x width / d
// and n x height / d. 1 / 1 and a zero denominator change nothing.
bool ScaleRect(Rect32& rect, int32_t numerator, int32_t denominator);
// Width and height multiplied by factor, the top-left corner kept.
bool EnlargeRect(Rect32& rect, int32_t factor);

// (dx, dy) added to both corners; a coordinate below -32768 becomes 0 and
// one above 32767 becomes 32767.
void OffsetFrame(FrameEntry& frame, int32_t dx, int32_t dy);
// The top-left corner down to the grid of step from origin, the bottom-right
// corner up to it. A step below 1 changes nothing.
void AlignFrame(FrameEntry& frame, Point32 origin, int32_t step);
// Left and right, and top and bottom, in ascending order.
void NormaliseRect(Rect32& rect);
// The rectangle the two points span.
Rect32 RectFromPoints(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// The point turned about the centre by degrees (pi taken as 3.14156); the
// turned offsets are truncated to 16 bits (held at the 16-bit range) and
// added to the centre.
Point32 RotatePointDouble(Point32 point, Point32 centre, double angle_degrees);
// (trunc(cx - w / 2), trunc(cy - h / 2), trunc(cx + w / 2), trunc(cy + h / 2)).
Rect32 RectFromCentre(double cx, double cy, double width, double height);
PointD MidpointOf(Point32 a, Point32 b);

}  // namespace imaging

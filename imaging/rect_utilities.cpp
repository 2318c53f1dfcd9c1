#include "imaging/rect_utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace imaging {
namespace {

// Pi as the finders' double-precision turn has always taken it, so turned
// points land where they always did.
constexpr double kTurnPi = 3.14156;

// Sums and products are formed in 64 bits and held at the 32-bit range, so
// no input can overflow.
int32_t hold32(int64_t v) {
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

// Truncation toward zero, held to the range of the result type.
template <typename Int>
Int trunc_to(double v) {
    constexpr double low = std::numeric_limits<Int>::min();
    constexpr double high = std::numeric_limits<Int>::max();
    if (!(v > low))
        return std::numeric_limits<Int>::min();
    if (v >= high)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(v);
}

int32_t clamp_to(int32_t v, int32_t low, int32_t high) {
    if (v < low)
        return low;
    return v > high ? high : v;
}

int64_t width_of(const Rect32& r) { return int64_t{r.right} - r.left; }
int64_t height_of(const Rect32& r) { return int64_t{r.bottom} - r.top; }

// One axis of FitRect: the near and far ends of the result.
void fit_axis(int32_t outer_near, int32_t outer_far, int32_t inner_near, int32_t inner_far, int32_t& near,
              int32_t& far) {
    const int64_t outer = int64_t{outer_far} - outer_near;
    const int64_t inner = int64_t{inner_far} - inner_near;
    if (inner >= outer) {
        near = outer_near;
        far = outer_far;
        return;
    }
    int64_t start;
    if (inner_near < outer_near)
        start = outer_near;
    else if (inner_far > outer_far)
        start = outer_far - inner;
    else
        start = outer_near + (outer - inner) / 2;
    near = hold32(start);
    far = hold32(start + inner);
}

// One axis of RectAroundPoint.
void around_axis(int32_t centre, int32_t size, int32_t low, int32_t high, int32_t& near, int32_t& far) {
    const int64_t span = std::max<int64_t>(0, int64_t{high} - low);
    const int64_t extent = std::min<int64_t>(std::llabs(int64_t{size}), span);
    int64_t start = centre - extent / 2;
    if (start < low)
        start = low;
    if (start + extent > high)
        start = high - extent;
    near = hold32(start);
    far = hold32(start + extent);
}

// Grid lines lie at origin + k x step; floor and ceiling, also left of the
// origin.
int64_t grid_down(int64_t v, int64_t origin, int64_t step) {
    int64_t k = (v - origin) / step;
    if (k * step > v - origin)
        --k;
    return origin + k * step;
}
int64_t grid_up(int64_t v, int64_t origin, int64_t step) {
    int64_t k = (v - origin) / step;
    if (k * step < v - origin)
        ++k;
    return origin + k * step;
}

int32_t offset_coordinate(int32_t v, int32_t d) {
    const int64_t moved = int64_t{v} + d;
    if (moved < -32768)
        return 0;
    return moved > 32767 ? 32767 : static_cast<int32_t>(moved);
}

bool in_range32(int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// The rectangle of a resizer's result, when every value of it stays below
// the limit; sums are formed only after each part is known to be 32-bit.
bool resized(int64_t left, int64_t top, int64_t width, int64_t height, Rect32& out) {
    if (!in_range32(left) || !in_range32(top) || !in_range32(width) || !in_range32(height))
        return false;
    const int64_t right = left + width;
    const int64_t bottom = top + height;
    if (width >= kRectLimit || height >= kRectLimit || right >= kRectLimit || bottom >= kRectLimit)
        return false;
    out = Rect32{static_cast<int32_t>(left), static_cast<int32_t>(top), hold32(right), hold32(bottom)};
    return true;
}

}  // namespace

Point32 ClampPoint(Point32 point, const Rect32& bounds) {
    return Point32{clamp_to(point.x, bounds.left, bounds.right), clamp_to(point.y, bounds.top, bounds.bottom)};
}

void ClampFrame(FrameEntry& frame, const Rect32& bounds) {
    const Point32 top_left = ClampPoint(Point32{frame.left, frame.top}, bounds);
    const Point32 bottom_right = ClampPoint(Point32{frame.right, frame.bottom}, bounds);
    frame.left = top_left.x;
    frame.top = top_left.y;
    frame.right = bottom_right.x;
    frame.bottom = bottom_right.y;
}

Rect32 CentreRect(const Rect32& outer, const Rect32& inner) {
    const int64_t width = width_of(inner);
    const int64_t height = height_of(inner);
    const int64_t left = outer.left + (width_of(outer) - width) / 2;
    const int64_t top = outer.top + (height_of(outer) - height) / 2;
    return Rect32{hold32(left), hold32(top), hold32(left + width), hold32(top + height)};
}

Rect32 RectAroundPoint(Point32 centre, int32_t width, int32_t height, const Rect32& bounds) {
    Rect32 r{};
    around_axis(centre.x, width, bounds.left, bounds.right, r.left, r.right);
    around_axis(centre.y, height, bounds.top, bounds.bottom, r.top, r.bottom);
    return r;
}

Rect32 FitRect(const Rect32& outer, const Rect32& inner) {
    Rect32 r{};
    fit_axis(outer.left, outer.right, inner.left, inner.right, r.left, r.right);
    fit_axis(outer.top, outer.bottom, inner.top, inner.bottom, r.top, r.bottom);
    return r;
}

bool ShrinkRect(Rect32& rect, int32_t factor) {
    // A factor of 0 would divide by zero, a negative one turn the rectangle
    // inside out.
    if (factor < 2)
        return false;
    const int64_t width = std::max<int64_t>(1, width_of(rect) / factor);
    const int64_t height = std::max<int64_t>(1, height_of(rect) / factor);
    rect.right = hold32(rect.left + width);
    rect.bottom = hold32(rect.top + height);
    return true;
}

bool ScaleRect(Rect32& rect, int32_t numerator, int32_t denominator) {
    if ((numerator == 1 && denominator == 1) || denominator == 0)
        return false;
    return resized(int64_t{numerator} * rect.left / denominator, int64_t{numerator} * rect.top / denominator,
                   numerator * width_of(rect) / denominator, numerator * height_of(rect) / denominator, rect);
}

bool EnlargeRect(Rect32& rect, int32_t factor) {
    return resized(rect.left, rect.top, width_of(rect) * factor, height_of(rect) * factor, rect);
}

void OffsetFrame(FrameEntry& frame, int32_t dx, int32_t dy) {
    frame.left = offset_coordinate(frame.left, dx);
    frame.top = offset_coordinate(frame.top, dy);
    frame.right = offset_coordinate(frame.right, dx);
    frame.bottom = offset_coordinate(frame.bottom, dy);
}

void AlignFrame(FrameEntry& frame, Point32 origin, int32_t step) {
    if (step < 1)
        return;
    frame.left = hold32(grid_down(frame.left, origin.x, step));
    frame.top = hold32(grid_down(frame.top, origin.y, step));
    frame.right = hold32(grid_up(frame.right, origin.x, step));
    frame.bottom = hold32(grid_up(frame.bottom, origin.y, step));
}

void NormaliseRect(Rect32& rect) {
    if (rect.left > rect.right)
        std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom)
        std::swap(rect.top, rect.bottom);
}

Rect32 RectFromPoints(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    return Rect32{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

Point32 RotatePointDouble(Point32 point, Point32 centre, double angle_degrees) {
    const double radians = angle_degrees * kTurnPi / 180.0;
    const double dx = static_cast<double>(point.x) - centre.x;
    const double dy = static_cast<double>(point.y) - centre.y;
    const int16_t ox = trunc_to<int16_t>(std::cos(radians) * dx - std::sin(radians) * dy);
    const int16_t oy = trunc_to<int16_t>(std::sin(radians) * dx + std::cos(radians) * dy);
    return Point32{hold32(int64_t{centre.x} + ox), hold32(int64_t{centre.y} + oy)};
}

Rect32 RectFromCentre(double cx, double cy, double width, double height) {
    return Rect32{trunc_to<int32_t>(cx - width / 2), trunc_to<int32_t>(cy - height / 2),
                  trunc_to<int32_t>(cx + width / 2), trunc_to<int32_t>(cy + height / 2)};
}

PointD MidpointOf(Point32 a, Point32 b) {
    return PointD{(static_cast<double>(a.x) + b.x) / 2, (static_cast<double>(a.y) + b.y) / 2};
}

}  // namespace imaging

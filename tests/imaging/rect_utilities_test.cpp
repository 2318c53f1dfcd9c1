// The rectangle utilities, one row per rule: clamping, centring, fitting,
// the resizers and their 32768 limit, frame offsets and their clamping,
// grid alignment, and the conversions from points and doubles.
#include "imaging/rect_utilities.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <functional>

namespace {

using namespace imaging;

// What one operation gave: up to four values, and its report (true when a
// resizer changed the rectangle; for frame operations, whether the record's
// first four bytes stayed). Operations that report nothing give 1.
struct Outcome {
    std::array<double, 4> values;
    int report;
    bool operator==(const Outcome& o) const { return values == o.values && report == o.report; }
};

Outcome of(const Rect32& r, int report = 1) {
    return Outcome{{double(r.left), double(r.top), double(r.right), double(r.bottom)}, report};
}
Outcome of(Point32 p) { return Outcome{{double(p.x), double(p.y), 0, 0}, 1}; }
Outcome of(PointD p) { return Outcome{{p.x, p.y, 0, 0}, 1}; }

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "(" << o.values[0] << ", " << o.values[1] << ", " << o.values[2] << ", " << o.values[3]
               << ") report " << o.report;
}

FrameEntry frame_of(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    FrameEntry f;
    f.zero = 0x1357;
    f.kept = 0x2468;
    f.left = left, f.top = top, f.right = right, f.bottom = bottom;
    return f;
}
Outcome of(const FrameEntry& f) {
    return of(Rect32{f.left, f.top, f.right, f.bottom}, f.zero == 0x1357 && f.kept == 0x2468 ? 1 : 0);
}

template <typename Op>
Outcome resize(Rect32 r, Op op) {
    const bool changed = op(r);
    return of(r, changed ? 1 : 0);
}
template <typename Op>
Outcome on_frame(FrameEntry f, Op op) {
    op(f);
    return of(f);
}

struct Case {
    const char* rule;
    std::function<Outcome()> run;
    Outcome expected;
};

const Rect32 kBounds{10, 20, 110, 220};  // 100 x 200

// Operations bound to their arguments, to keep the table's rows short.
auto shrink(int32_t factor) { return [factor](Rect32& r) { return ShrinkRect(r, factor); }; }
auto scale(int32_t n, int32_t d) { return [n, d](Rect32& r) { return ScaleRect(r, n, d); }; }
auto enlarge(int32_t factor) { return [factor](Rect32& r) { return EnlargeRect(r, factor); }; }
auto offset(int32_t dx, int32_t dy) { return [dx, dy](FrameEntry& f) { OffsetFrame(f, dx, dy); }; }
auto align(Point32 origin, int32_t step) { return [origin, step](FrameEntry& f) { AlignFrame(f, origin, step); }; }
auto clamp_frame() { return [](FrameEntry& f) { ClampFrame(f, kBounds); }; }
Outcome normalised(Rect32 r) {
    NormaliseRect(r);
    return of(r);
}

TEST(RectUtilities, FollowTheirRules) {
    const Case cases[] = {
        {"ClampPoint: below the left, past the bottom", [] { return of(ClampPoint({5, 300}, kBounds)); },
         of(Point32{10, 220})},
        {"ClampPoint: both ends included", [] { return of(ClampPoint({110, 20}, kBounds)); }, of(Point32{110, 20})},
        {"ClampPoint: above the top", [] { return of(ClampPoint({50, 19}, kBounds)); }, of(Point32{50, 20})},
        {"ClampFrame: both corners, first bytes kept",
         [] { return on_frame(frame_of(5, 250, 200, 30), clamp_frame()); },
         of(Rect32{10, 220, 110, 30})},

        {"CentreRect: smaller, halves truncated", [] { return of(CentreRect(kBounds, {0, 0, 31, 51})); },
         of(Rect32{44, 94, 75, 145})},
        {"CentreRect: larger, negative halves truncated toward zero",
         [] { return of(CentreRect(kBounds, {0, 0, 121, 201})); }, of(Rect32{0, 20, 121, 221})},

        {"RectAroundPoint: centred, height taken absolute",
         [] { return of(RectAroundPoint({50, 100}, 30, -41, kBounds)); }, of(Rect32{35, 80, 65, 121})},
        {"RectAroundPoint: pushed inside at the left and the bottom",
         [] { return of(RectAroundPoint({12, 215}, 30, 40, kBounds)); }, of(Rect32{10, 180, 40, 220})},
        {"RectAroundPoint: no larger than the bounds",
         [] { return of(RectAroundPoint({50, 100}, 500, -1000, kBounds)); }, of(kBounds)},

        {"FitRect: flush with the near side; inside is centred", [] { return of(FitRect(kBounds, {0, 100, 30, 150})); },
         of(Rect32{10, 95, 40, 145})},
        {"FitRect: flush with the far sides", [] { return of(FitRect(kBounds, {100, 200, 130, 250})); },
         of(Rect32{80, 170, 110, 220})},
        {"FitRect: an axis not smaller keeps the outer extent", [] { return of(FitRect(kBounds, {0, 0, 150, 50})); },
         of(Rect32{10, 20, 110, 70})},

        {"ShrinkRect: by 3", [] { return resize(kBounds, shrink(3)); }, of(Rect32{10, 20, 43, 86}, 1)},
        {"ShrinkRect: sides at least 1", [] { return resize({5, 5, 7, 6}, shrink(4)); }, of(Rect32{5, 5, 6, 6}, 1)},
        {"ShrinkRect: 1 reports unchanged", [] { return resize(kBounds, shrink(1)); }, of(kBounds, 0)},
        {"ShrinkRect: 0 does not divide", [] { return resize(kBounds, shrink(0)); }, of(kBounds, 0)},

        {"ScaleRect: by 3 / 2", [] { return resize(kBounds, scale(3, 2)); }, of(Rect32{15, 30, 165, 330}, 1)},
        {"ScaleRect: by 2 / 3, each part truncated", [] { return resize({7, 9, 17, 30}, scale(2, 3)); },
         of(Rect32{4, 6, 10, 20}, 1)},
        {"ScaleRect: 1 / 1 reports unchanged", [] { return resize(kBounds, scale(1, 1)); }, of(kBounds, 0)},
        {"ScaleRect: a width of 32766 is taken", [] { return resize({0, 0, 16383, 100}, scale(2, 1)); },
         of(Rect32{0, 0, 32766, 200}, 1)},
        {"ScaleRect: a width of 32768 is refused", [] { return resize({0, 0, 16384, 100}, scale(2, 1)); },
         of(Rect32{0, 0, 16384, 100}, 0)},
        {"ScaleRect: a right edge of 32768 is refused", [] { return resize({100, 0, 16384, 10}, scale(2, 1)); },
         of(Rect32{100, 0, 16384, 10}, 0)},
        {"ScaleRect: a bottom edge of 32768 is refused", [] { return resize({0, 10000, 10, 16384}, scale(2, 1)); },
         of(Rect32{0, 10000, 10, 16384}, 0)},
        {"ScaleRect: a zero denominator does not divide", [] { return resize(kBounds, scale(2, 0)); }, of(kBounds, 0)},

        {"EnlargeRect: by 2, top-left kept", [] { return resize(kBounds, enlarge(2)); },
         of(Rect32{10, 20, 210, 420}, 1)},
        {"EnlargeRect: a width of 32768 is refused", [] { return resize({10, 20, 16394, 30}, enlarge(2)); },
         of(Rect32{10, 20, 16394, 30}, 0)},
        {"EnlargeRect: a right edge below 32768 is taken", [] { return resize({20000, 0, 26383, 10}, enlarge(2)); },
         of(Rect32{20000, 0, 32766, 20}, 1)},
        {"EnlargeRect: a right edge of 32768 is refused", [] { return resize({20000, 0, 26384, 10}, enlarge(2)); },
         of(Rect32{20000, 0, 26384, 10}, 0)},
        {"EnlargeRect: a huge factor is refused, not wrapped", [] { return resize(kBounds, enlarge(INT_MAX)); },
         of(kBounds, 0)},

        {"OffsetFrame: both corners moved", [] { return on_frame(frame_of(100, 200, 300, 400), offset(-50, 30)); },
         of(Rect32{50, 230, 250, 430})},
        {"OffsetFrame: -32768 and 32767 stay",
         [] { return on_frame(frame_of(-32000, 32000, 10, 20), offset(-768, 767)); },
         of(Rect32{-32768, 32767, -758, 787})},
        {"OffsetFrame: below -32768 becomes 0, above 32767 becomes 32767",
         [] { return on_frame(frame_of(-32000, 32000, 10, 20), offset(-769, 768)); }, of(Rect32{0, 32767, -759, 788})},
        {"OffsetFrame: no overflow at the ends of the range",
         [] { return on_frame(frame_of(INT_MIN, INT_MAX, 0, 0), offset(INT_MIN, INT_MAX)); },
         of(Rect32{0, 32767, 0, 32767})},

        {"AlignFrame: top-left down, bottom-right up",
         [] { return on_frame(frame_of(27, 14, 61, 40), align({5, 3}, 10)); },
         of(Rect32{25, 13, 65, 43})},
        {"AlignFrame: on the grid stays", [] { return on_frame(frame_of(25, 13, 65, 43), align({5, 3}, 10)); },
         of(Rect32{25, 13, 65, 43})},
        {"AlignFrame: left of and above the origin still down and up",
         [] { return on_frame(frame_of(-7, -8, 1, 2), align({5, 3}, 10)); }, of(Rect32{-15, -17, 5, 3})},
        {"AlignFrame: a step of 0 changes nothing", [] { return on_frame(frame_of(27, 14, 61, 40), align({5, 3}, 0)); },
         of(Rect32{27, 14, 61, 40})},

        {"NormaliseRect: left and right swapped", [] { return normalised({110, 20, 10, 220}); }, of(kBounds)},
        {"NormaliseRect: top and bottom swapped", [] { return normalised({10, 220, 110, 20}); }, of(kBounds)},
        {"RectFromPoints: the span of two points", [] { return of(RectFromPoints(30, -5, -10, 40)); },
         of(Rect32{-10, -5, 30, 40})},

        {"RotatePointDouble: a quarter turn truncates 9.9999... to 9",
         [] { return of(RotatePointDouble({110, 50}, {100, 50}, 90.0)); }, of(Point32{100, 59})},
        {"RotatePointDouble: a half turn", [] { return of(RotatePointDouble({110, 50}, {100, 50}, 180.0)); },
         of(Point32{91, 50})},
        {"RotatePointDouble: offsets held at 16 bits",
         [] { return of(RotatePointDouble({100000, -100000}, {0, 0}, 0.0)); }, of(Point32{32767, -32768})},
        {"RectFromCentre: truncated", [] { return of(RectFromCentre(10.5, 20.25, 7.0, 3.0)); },
         of(Rect32{7, 18, 14, 21})},
        {"RectFromCentre: truncated toward zero", [] { return of(RectFromCentre(-1.5, 0.0, 2.0, 2.0)); },
         of(Rect32{-2, -1, 0, 1})},
        {"MidpointOf: halves kept", [] { return of(MidpointOf({1, 2}, {4, 7})); }, of(PointD{2.5, 4.5})},
        {"MidpointOf: no overflow", [] { return of(MidpointOf({INT_MAX, INT_MIN}, {INT_MAX, INT_MIN})); },
         of(PointD{double(INT_MAX), double(INT_MIN)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(c.run(), c.expected);
    }
}

}  // namespace

// Tone curves for the curve tests: one built from its points, and its
// points read back for comparison.
#pragma once

#include <vector>

#include "source/jobs/tone/dlg_curve.h"

namespace curve_test {

struct Point {
    int x, y;
};

inline CDlgCurve make_curve(Point low, std::vector<Point> inner, Point high) {
    CDlgCurve curve;
    for (const Point& p : inner)
        curve.AddPoint(p.x, p.y, TRUE);
    curve.SetLowEnd(low.x, low.y);
    curve.SetHighEnd(high.x, high.y);
    return curve;
}

inline std::vector<Point> points_of(const CDlgCurve& curve) {
    std::vector<Point> points;
    for (int i = 0; i < curve.GetCount(); ++i)
        points.push_back({curve.GetPoint(i).x, curve.GetPoint(i).y});
    return points;
}

inline bool same_points(const CDlgCurve& a, const CDlgCurve& b) {
    const std::vector<Point> pa = points_of(a), pb = points_of(b);
    if (pa.size() != pb.size())
        return false;
    for (size_t i = 0; i < pa.size(); ++i) {
        if (pa[i].x != pb[i].x || pa[i].y != pb[i].y)
            return false;
    }
    return true;
}

}  // namespace curve_test

// Fuzzes the curve-file reader: any input either leaves the four curves as
// they were or gives curves of 2 to 20 points in input order, which write
// and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "source/dialogs/curve_file.h"

namespace {

using Curves = CDlgCurve[curve_file::kSlotCount];

// The counts are compared first, so each index the loop uses exists in both curves.
bool same(const CDlgCurve& a, const CDlgCurve& b) {
    if (a.GetCount() != b.GetCount())
        return false;
    for (int i = 0; i < a.GetCount(); ++i) {
        if (a.GetPoint(i).x != b.GetPoint(i).x || a.GetPoint(i).y != b.GetPoint(i).y)
            return false;
    }
    return true;
}

// Input order must rise strictly: x values 10, 20, 20 abort at i = 2, because an equal x fails as
// well as a smaller one.
void check_shape(const CDlgCurve& curve) {
    if (curve.GetCount() < 2 || curve.GetCount() > curve_file::kMaxCurvePoints)
        std::abort();
    for (int i = 1; i < curve.GetCount(); ++i) {
        if (curve.GetPoint(i).x <= curve.GetPoint(i - 1).x)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Curves curves;
    // An extra point sets this slot apart from a default curve, so a decode that fails after
    // resetting the slots is caught by the comparison below.
    curves[3].AddPoint(100, 30, TRUE);
    Curves before;
    // Arrays can't be assigned whole, so the snapshot is taken slot by slot.
    for (int k = 0; k < curve_file::kSlotCount; ++k)
        before[k] = curves[k];

    if (curve_file::decode(data, size, curves) != curve_file::Result::Ok) {
        for (int k = 0; k < curve_file::kSlotCount; ++k) {
            if (!same(curves[k], before[k]))
                std::abort();
        }
        return 0;
    }
    for (const CDlgCurve& curve : curves)
        check_shape(curve);
    const std::vector<uint8_t> written = curve_file::encode(curves);
    // Starts without the point added to curves[3], so the two sets share no starting state that
    // could hide a slot decode skipped.
    Curves back;
    if (curve_file::decode(written.data(), written.size(), back) != curve_file::Result::Ok)
        std::abort();
    for (int k = 0; k < curve_file::kSlotCount; ++k) {
        if (!same(back[k], curves[k]))
            std::abort();
    }
    return 0;
}

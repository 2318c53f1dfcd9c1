// The tone curves a separation preset brings: which of the job's curves each
// preset curve lands on, and its points placed exactly as the kit wrote them.
#include "source/jobs/job.h"

#include "source/jobs/job_context.h"

namespace {

// The kit's curves hold at most this many points; the record keeps fewer
// and falls back to the straight line for a longer curve (scan_job_builder).
constexpr int kMaxPresetPoints = 25;
constexpr int kPresetCurves = 4;
constexpr int kMasterCurve = 3;

}  // namespace

int CJob::WriteCurvePoints(int index, const POINT* points, int count) {
    if (index < 0 || index >= kPresetCurves || count < 0 || count > kMaxPresetPoints ||
        (count > 0 && points == nullptr))
        return 0;
    // Preset curve 0 is the master, 1 to 3 red, green, blue; a grey or
    // line-art job has only the master to take them.
    static constexpr int kColourTargets[kPresetCurves] = {kMasterCurve, 0, 1, 2};
    CDlgCurve& curve = GetCurve(IsColorModeConst() ? kColourTargets[index] : kMasterCurve);
    curve.Reset();
    const int high = curve.GetSize() - 1;
    for (int i = 0; i < count; ++i) {
        const POINT p = points[i];
        // A point on the grid's ends moves that end: the kit lifts the
        // black point or lowers the white point this way.
        if (p.x == 0)
            curve.SetLowEnd(0, p.y);
        else if (p.x == high)
            curve.SetHighEnd(high, p.y);
        else
            curve.AddPoint(p.x, p.y, TRUE);
    }
    if (GetScanJob() != nullptr)
        write_curves();
    return 1;
}

int CJob::ApplyIpmPreset(int warn) {
    jobs::load_ipm_preset(*this, warn);
    return 1;
}

#include "source/dialogs/scan_job_tone.h"

#include <algorithm>

#include "interfaces/scan_job.h"
#include "source/jobs/tone/hsl_color.h"

namespace {

int16_t to16(int v) { return static_cast<int16_t>(v); }

uint32_t packed_colour(const CHslAdjust& hsl) {
    int red = 0;
    int green = 0;
    int blue = 0;
    HslToRgb(static_cast<float>(hsl.GetHue()), hsl.GetSaturation() / 100.0f, hsl.GetLightness() / 200.0f, &red,
             &green, &blue);
    return static_cast<uint32_t>(red & 0xFF) | static_cast<uint32_t>(green & 0xFF) << 8 |
           static_cast<uint32_t>(blue & 0xFF) << 16;
}

// The record has room for QV_CURVE_MAX_POINTS points a curve. A longer
// curve keeps both its ends and loses its last inner points, so the table
// built from the record still spans the curve's whole range.
void write_curve(const CDlgCurve& curve, ScanCurvePoint* out, int16_t* count) {
    const int n = std::min(curve.GetCount(), QV_CURVE_MAX_POINTS);
    for (int i = 0; i < n; ++i) {
        const int source = i == n - 1 ? curve.GetCount() - 1 : i;
        const POINT p = curve.GetPoint(source);
        out[i].x = p.x;
        out[i].y = p.y;
    }
    *count = to16(n);
}

}  // namespace

void UpdateScanJobTone(CJob* job) {
    if (job == nullptr) return;
    ScanJob* record = job->GetScanJob();
    if (record == nullptr) return;

    if (job->IsGrayMode()) {
        const int c = QChannel::kGrey;
        record->OutputRange[0] = to16(*job->GetOutHighlights().At(c));
        record->OutputRange[1] = to16(*job->GetOutShadows().At(c));
        record->Shadow[0] = to16(*job->GetShadows().At(c));
        record->Highlight[0] = to16(*job->GetHighlights().At(c));
        record->Gamma[0] = to16(*job->GetGammas().At(c));
    } else {
        // The record's tone slots run master, red, green, blue.
        const int channels[4] = {QChannel::kMaster, QChannel::kRed, QChannel::kGreen, QChannel::kBlue};
        for (int k = 0; k < 4; ++k) {
            const int c = channels[k];
            record->OutputRange[2 * k] = to16(*job->GetOutHighlights().At(c));
            record->OutputRange[2 * k + 1] = to16(*job->GetOutShadows().At(c));
            record->Shadow[k] = to16(*job->GetShadows().At(c));
            record->Highlight[k] = to16(*job->GetHighlights().At(c));
            record->Gamma[k] = to16(*job->GetGammas().At(c));
        }
        // Balance ranges in the record: shadows, highlights, midtones.
        const CColorBalance& balance = job->GetBalance();
        const int ranges[3] = {CColorBalance::kShadow, CColorBalance::kHighlight, CColorBalance::kMidtone};
        for (int k = 0; k < 3; ++k) {
            record->Balance[3 * k] = to16(balance.GetCyan(ranges[k]));
            record->Balance[3 * k + 1] = to16(balance.GetMagenta(ranges[k]));
            record->Balance[3 * k + 2] = to16(balance.GetYellow(ranges[k]));
        }
        record->AdjustColor = packed_colour(job->GetAdjust());
        record->NeutralizeColor = packed_colour(job->GetNeutralize());
    }

    // The job's curve numbers: 0 red, 1 green, 2 blue, 3 master.
    const int curves[4] = {3, 0, 1, 2};
    for (int k = 0; k < 4; ++k) write_curve(job->GetCurve(curves[k]), record->Curve[k], &record->CurvePoints[k]);
}

// The job's side of its ScanJob record: the setters that keep single fields
// current and BuildScanJob, which rewrites every field the job owns.
#include "source/jobs/job.h"

#include "source/jobs/job_context.h"
#include "source/jobs/job_math.h"
#include "source/jobs/scanner_model.h"
#include "source/jobs/tone/hsl_color.h"
#include "source/twain/common/common_helpers.h"
#include "source/twain/common/unit_value.h"

namespace {

// Limits the value before the cast, because a bare cast of 40000 would store -25536 where this
// stores 32767.
int16_t as_i16(int value) {
    return static_cast<int16_t>(value < -32768 ? -32768 : (value > 32767 ? 32767 : value));
}

// Packs the adjustment with red in the lowest byte, then green, then blue: red 255, green 128 and
// blue 0 give 0x000080FF. Saturation is divided by 100 but lightness by 200, so the two divisors
// must not be merged.
uint32_t packed_colour(const CHslAdjust& value) {
    int red = 0;
    int green = 0;
    int blue = 0;
    HslToRgb(static_cast<float>(value.GetHue()), value.GetSaturation() / 100.0f,
             value.GetLightness() / 200.0f, &red, &green, &blue);
    return static_cast<uint32_t>(red & 0xFF) | (static_cast<uint32_t>(green & 0xFF) << 8) |
           (static_cast<uint32_t>(blue & 0xFF) << 16);
}

// A curve longer than the record's array cannot be represented there; the
// straight line goes in its place rather than a cut-off curve.
void write_curve(const CDlgCurve& curve, ScanCurvePoint* points, int16_t* count) {
    int n = curve.GetCount();
    // A curve of one point or none is treated like one that is too long: both get the two-point
    // line, so the count written is at least 2 and at most QV_CURVE_MAX_POINTS.
    const bool fits = n >= 2 && n <= QV_CURVE_MAX_POINTS;
    if (!fits)
        n = 2;
    // Runs over the whole array and not just the first n entries, so points left by a longer
    // earlier curve are reset to 0,0.
    for (int i = 0; i < QV_CURVE_MAX_POINTS; ++i) {
        ScanCurvePoint point{0, 0};
        if (fits && i < n) {
            const POINT p = curve.GetPoint(i);
            point = ScanCurvePoint{p.x, p.y};
        } else if (!fits && i == 1) {
            point = ScanCurvePoint{255, 255};
        }
        points[i] = point;
    }
    *count = static_cast<int16_t>(n);
}

int scale_percent(int unit, float size, LONG frame_side, int dpi) {
    const CUnitValue value(unit, size, frame_side / 1200.0f, dpi);
    const int percent = jobs::truncate_to_int(value.ToPercent());
    // A size so small that it comes out as 0 percent is recorded as 1, which keeps a scale of zero
    // out of the record.
    return percent == 0 ? 1 : percent;
}

}  // namespace

void CJob::SetRotation(float degrees) {
    m_rotation = degrees;
    m_scan_job->RotationAngle = as_i16(jobs::truncate_to_int(degrees));
}

void CJob::UpdateFlipRotate(int id) {
    m_flip_rotate_id = id;
    m_scan_job->OrientationCode = static_cast<uint32_t>(GetRotationCode());
}

void CJob::SetDescreenId(int id) {
    m_descreen_id = id;
    m_scan_job->ScreenRuling = as_i16(GetDescreenLpi());
}

void CJob::SetFilterId(int id) {
    m_filter_id = id;
    m_scan_job->FilterCode = GetFilterCode();
}

void CJob::SetUsmWeight(int percent) {
    m_usm_weight = percent;
    m_scan_job->SharpenStrength = as_i16(percent);
}

// The record's Contrast field carries the brightness, and only in line art. Other modes get 0
// there while m_brightness still remembers the value; BuildScanJob applies the same rule.
void CJob::SetBrightness(int value) {
    m_brightness = value;
    m_scan_job->Contrast = as_i16(IsLineArtMode() ? value : 0);
}

// A channel other than red, green or blue, grey included, lands in the record's master entry.
// BuildScanJob also puts the grey gamma there in grey mode.
void CJob::SetActiveGamma(int value) {
    const int channel = GetActiveChannel();
    SetGamma(value, channel);
    int field = QV_TONE_MASTER;
    if (channel == QChannel::kRed)
        field = QV_TONE_RED;
    else if (channel == QChannel::kGreen)
        field = QV_TONE_GREEN;
    else if (channel == QChannel::kBlue)
        field = QV_TONE_BLUE;
    m_scan_job->Gamma[field] = as_i16(value);
}

void CJob::SetScale(const CScaleInfo& scale) {
    m_scale = scale;
    write_scale_fields();
}

// The result depends on the scale, the scan rectangle and the resolution, so a change to any of
// them needs another call. A rectangle side of 2400 reaches CUnitValue as 2.0.
void CJob::write_scale_fields() {
    const int dpi = GetResolutionDpi();
    m_scan_job->ScaleX = as_i16(scale_percent(m_scale.GetUnit(), m_scale.GetWidth(),
                                              m_scan_rect.right - m_scan_rect.left, dpi));
    m_scan_job->ScaleY = as_i16(scale_percent(m_scale.GetUnit(), m_scale.GetHeight(),
                                              m_scan_rect.bottom - m_scan_rect.top, dpi));
}

// Not a plain query: asking also writes OutputColor for the five modes listed, and leaves it alone
// for the rest. SetOutputBitDepth, being const, calls IsColorModeConst instead.
BOOL CJob::IsColorMode() {
    switch (m_scan_mode) {
    case job_ids::kModeRgb: m_scan_job->OutputColor = 1; break;
    case job_ids::kMode256Colors: m_scan_job->OutputColor = 2; break;
    case job_ids::kModeCmyk: m_scan_job->OutputColor = 4; break;
    case job_ids::kModeSrgb: m_scan_job->OutputColor = 5; break;
    case job_ids::kModeLab: m_scan_job->OutputColor = 6; break;
    default: break;
    }
    return IsColorModeId(m_scan_mode);
}

int CJob::SetScanMode(int id) {
    // A mode the output format cannot carry would leave the job in a state
    // the record does not describe, so the whole change is refused.
    if (!IsFileFormatAllowed(id, m_file_format_id, m_more_bits_scan))
        return 0;
    m_scan_mode = id;
    write_mode_fields(id);
    return 1;
}

// Colour modes set OutputColor and leave GreySource as it was; grey and line-art modes do the
// reverse. The field not set may hold a value from an earlier mode, so ImageKind tells which one
// applies.
void CJob::write_mode_fields(int mode) {
    ScanJob& r = *m_scan_job;
    switch (mode) {
    case job_ids::kModeRgb: r.ImageKind = QV_IMAGE_COLOR; r.OutputColor = 1; break;
    case job_ids::kModeCmyk: r.ImageKind = QV_IMAGE_COLOR; r.OutputColor = 4; break;
    case job_ids::kModeSrgb: r.ImageKind = QV_IMAGE_COLOR; r.OutputColor = 5; break;
    case job_ids::kModeLab: r.ImageKind = QV_IMAGE_COLOR; r.OutputColor = 6; break;
    case job_ids::kMode256Colors: r.ImageKind = QV_IMAGE_COLOR; r.OutputColor = 2; break;
    case job_ids::kModeGrey: r.ImageKind = QV_IMAGE_GREY; r.GreySource = 2; break;
    case 6248:
    case 6249:
    case 6250:
        r.ImageKind = QV_IMAGE_GREY;
        // The ids are consecutive, so 6248, 6249 and 6250 give 1, 2 and 3; 6249 fills the record
        // just as kModeGrey does.
        r.GreySource = static_cast<uint32_t>(mode - 6248 + 1);
        break;
    case job_ids::kModeLineArt: r.ImageKind = QV_IMAGE_LINE_ART; r.GreySource = 2; break;
    case 6251:
    case 6252:
    case 6253:
        r.ImageKind = QV_IMAGE_LINE_ART;
        r.GreySource = static_cast<uint32_t>(mode - 6251 + 1);
        break;
    default:
        // 32832 .. 32834 and unknown ids: a colour image, the rest as it was.
        r.ImageKind = QV_IMAGE_COLOR;
        break;
    }
}

void CJob::UpdateFilmType() {
    if (m_original >= job_ids::kFlatbed && m_original <= job_ids::kNegativeHolderKonica) {
        uint32_t film = 0;
        // Numbering starts at 1 because 0 stands for an original that is not a negative:
        // kNegativeDefault gives 1 and the next id 2. Holder negatives count from 1 again.
        if (m_original >= job_ids::kNegativeDefault && m_original <= job_ids::kNegativeKonica)
            film = static_cast<uint32_t>(m_original - job_ids::kNegativeDefault + 1);
        else if (IsNegativeHolder())
            film = static_cast<uint32_t>(m_original - job_ids::kNegativeHolderDefault + 1);
        m_scan_job->FilmType = film;
    }
    // Has to come last, since it overrides the number just worked out: a negative in separation
    // mode is recorded as 0.
    if (jobs::is_separation_mode() && IsNegative())
        m_scan_job->FilmType = 0;
}

void CJob::SetOutputBitDepth(ScanJob* record) const {
    if (record == nullptr)
        return;
    // Eight bits stays in force for 256-colour mode even when more bits are asked for. Line art
    // takes 1 whatever that setting says; other colour modes and grey take the scanner's depth,
    // for example 14, only when m_more_bits_scan is set.
    int bits = 8;
    if (IsLineArtMode())
        bits = 1;
    else if (m_more_bits_scan && !Is256ColorMode() && (IsColorModeConst() || IsGrayMode()))
        bits = CScannerModel().GetMaxBitDepth();
    record->BitsPerSample = static_cast<int16_t>(bits);
}

void CJob::BuildScanJob(int) {
    ScanJob& r = *m_scan_job;
    r.ScreenRuling = as_i16(GetDescreenLpi());
    r.FilterCode = GetFilterCode();
    if (IsFileFormatAllowed(m_scan_mode, m_file_format_id, m_more_bits_scan))
        write_mode_fields(m_scan_mode);
    const jobs::JobEnvironment environment = jobs::current_environment();
    r.RectDpi = static_cast<uint16_t>(environment.preview_dpi);

    int invert = m_image_invert != 0 ? 1 : 0;
    // Flips the local value and not m_image_invert, so building twice gives the same record. For a
    // negative under operator type 6941, a job without inversion records 1 and one with inversion
    // records 0.
    if (environment.operator_type == 6941 && IsNegative())
        invert = invert ? 0 : 1;
    r.Invert = static_cast<uint8_t>(invert);
    r.Contrast = as_i16(IsLineArtMode() ? m_brightness : 0);

    const int slots[4] = {QChannel::kMaster, QChannel::kRed, QChannel::kGreen, QChannel::kBlue};
    for (int field = 0; field < 4; ++field) {
        const int slot = slots[field];
        r.Shadow[field] = as_i16(*m_shadow.At(slot));
        r.Highlight[field] = as_i16(*m_highlight.At(slot));
        r.Gamma[field] = as_i16(*m_gamma.At(slot));
        // OutputRange holds a pair for each channel, highlight first and shadow after it: green is
        // field 2 and fills entries 4 and 5.
        r.OutputRange[field * 2] = as_i16(*m_out_highlight.At(slot));
        r.OutputRange[field * 2 + 1] = as_i16(*m_out_shadow.At(slot));
    }
    // Must follow the loop, which has just put the master slot's values into these entries; in
    // grey mode the grey slot's values replace them.
    if (IsGrayMode()) {
        const int grey = QChannel::kGrey;
        r.OutputRange[0] = as_i16(*m_out_highlight.At(grey));
        r.OutputRange[1] = as_i16(*m_out_shadow.At(grey));
        r.Shadow[QV_TONE_MASTER] = as_i16(*m_shadow.At(grey));
        r.Highlight[QV_TONE_MASTER] = as_i16(*m_highlight.At(grey));
        r.Gamma[QV_TONE_MASTER] = as_i16(*m_gamma.At(grey));
    }

    r.BalanceShadowCyan = as_i16(m_balance.GetCyan(CColorBalance::kShadow));
    r.BalanceShadowMagenta = as_i16(m_balance.GetMagenta(CColorBalance::kShadow));
    r.BalanceShadowYellow = as_i16(m_balance.GetYellow(CColorBalance::kShadow));
    r.BalanceMidtoneCyan = as_i16(m_balance.GetCyan(CColorBalance::kMidtone));
    r.BalanceMidtoneMagenta = as_i16(m_balance.GetMagenta(CColorBalance::kMidtone));
    r.BalanceMidtoneYellow = as_i16(m_balance.GetYellow(CColorBalance::kMidtone));
    r.BalanceHighlightCyan = as_i16(m_balance.GetCyan(CColorBalance::kHighlight));
    r.BalanceHighlightMagenta = as_i16(m_balance.GetMagenta(CColorBalance::kHighlight));
    r.BalanceHighlightYellow = as_i16(m_balance.GetYellow(CColorBalance::kHighlight));

    r.RotationAngle = as_i16(jobs::truncate_to_int(m_rotation));
    r.OrientationCode = static_cast<uint32_t>(GetRotationCode());

    write_curves();

    r.AdjustColor = packed_colour(m_adjust);
    r.NeutralizeColor = packed_colour(m_neutralize);
    r.FilterCode = GetFilterCode();
    write_scale_fields();
}

void CJob::write_curves() {
    ScanJob& r = *m_scan_job;
    write_curve(m_red_curve, r.RedCurve, &r.RedCurveCount);
    write_curve(m_green_curve, r.GreenCurve, &r.GreenCurveCount);
    write_curve(m_blue_curve, r.BlueCurve, &r.BlueCurveCount);
    write_curve(m_master_curve, r.MasterCurve, &r.MasterCurveCount);
}

/*
 * Translates between the values a TWAIN host negotiates and the settings of the current scan job.
 * A getter reads the job or a CScannerModel and converts the result to TWAIN codes, inches,
 * factors or the host's number ranges; a setter converts the other way and writes straight into
 * the job, so the next getter sees the change. The job is looked up again on each call that needs
 * it, and without one that call returns 0 and leaves its output untouched. Several capabilities
 * share one job setting: pixel type, filter and light source are all held in the scan mode, feeder
 * and light path in the original. The last one set therefore decides, and hosts should choose the
 * pixel type before the filter or bit depth.
 */
#include "source/twain/protocol/capability_scanner.h"

#include "platform/twain/twain.h"
#include "source/control/ventora_control.h"
#include "source/jobs/job.h"
#include "source/jobs/job_math.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/protocol/app_startup.h"
#include "source/twain/common/palettes.h"
#include "source/twain/protocol/scanner_source.h"
#include "source/twain/common/unit_value.h"

namespace twain {
namespace {

using namespace job_ids;

// These ids are compared with what the job returns and are passed back to it, so they must match
// the job's own numbering.
constexpr int kModeGreyGreen = 6249;
constexpr int kModeLineArtGreen = 6252;
constexpr int kOrientation90 = 6872;
constexpr int kOrientation180 = 6873;
constexpr int kOrientation270 = 6874;
// Scan rectangles are measured in 1/1200 inch whatever the scan resolution, so 2400 units are 2
// inches at 300 dpi and at 600 dpi alike.
constexpr float kUnitsPerInch = 1200.0f;

// Tone values live in the grey slot for grey scans, else in the master slot.
int tone_channel(const CJob& job) {
    // Line art would fall into the master slot too, but the tone getters and setters refuse
    // line-art jobs before they ask for a channel.
    return job.IsGrayMode() ? QChannel::kGrey : QChannel::kMaster;
}

float frame_width_inches(const CJob& job) {
    // The right edge is exclusive here: left 1200 and right 3600 give 2 inches. The physical size
    // further down adds one unit because its area is inclusive.
    const RECT rect = job.GetScanRect();
    return static_cast<float>(rect.right - rect.left) / kUnitsPerInch;
}

float frame_height_inches(const CJob& job) {
    const RECT rect = job.GetScanRect();
    return static_cast<float>(rect.bottom - rect.top) / kUnitsPerInch;
}

// An output side in percent of the scanned side, whatever unit it was typed in.
float side_percent(const CJob& job, float value, float frame_side_inches) {
    const CScaleInfo& scale = job.GetScaleInfo();
    // The frame side and the dpi give the conversion its reference: a side typed as 4 inches on a
    // 2 inch frame is 200 percent.
    return CUnitValue(scale.GetUnit(), value, frame_side_inches, job.GetResolutionDpi()).ToPercent();
}

enum class Axis { kX, kY };

float get_scaling(const CJob& job, Axis axis) {
    const CScaleInfo& scale = job.GetScaleInfo();
    // An inactive scale may still hold sizes, so they are ignored and the output counts as
    // unchanged.
    if (!scale.IsActive())
        return 1.0f;
    if (axis == Axis::kX)
        return side_percent(job, scale.GetWidth(), frame_width_inches(job)) / 100.0f;
    return side_percent(job, scale.GetHeight(), frame_height_inches(job)) / 100.0f;
}

// The asked axis becomes factor x 100 percent; the other axis keeps its size,
// re-expressed in percent when it was typed in another unit.
void set_scaling(CJob& job, Axis axis, float factor) {
    // This is a working copy; the job keeps its old scale until SetScale at the end.
    CScaleInfo scale = job.GetScaleInfo();
    const float percent = factor * 100.0f;
    // With no active scaling the other axis starts at 100 percent, so sizes left in an inactive
    // scale do not come back into force.
    float other = 100.0f;
    // The unit is shared by both axes, so switching it to percent would change the meaning of the
    // axis that was not asked for. Its size is converted first: with a 2 by 3 inch frame and an
    // output of 4 by 6 inches, setting X to 0.5 stores width 50 and height 200. side_percent takes
    // the unit from the job, not from this copy, so this must happen before SetScale.
    if (scale.IsActive()) {
        if (scale.GetUnit() == CScaleInfo::kUnitPercent)
            other = axis == Axis::kX ? scale.GetHeight() : scale.GetWidth();
        else
            other = axis == Axis::kX ? side_percent(job, scale.GetHeight(), frame_height_inches(job))
                                     : side_percent(job, scale.GetWidth(), frame_width_inches(job));
    }
    scale.SetUnit(CScaleInfo::kUnitPercent);
    if (axis == Axis::kX)
        scale.SetWidth(percent).SetHeight(other);
    else
        scale.SetWidth(other).SetHeight(percent);
    job.SetScale(scale);
}

}  // namespace

CapabilityOperations& CScannerSource::GetCapabilityOperations() {
    // One instance serves every CScannerSource. It is built on the first call and lives until the
    // program ends, so callers must not delete it.
    static ScannerCapabilityOperations scanner;
    return scanner;
}

// Returns null when there is no control window or no current job, so callers test the result
// before use. Asking anew each time lets them follow a change of job between two calls.
CJob* ScannerCapabilityOperations::job() {
    QVgVentoraControl* control = GetControlWindow();
    return control != nullptr ? control->GetCurrentJob() : nullptr;
}

BOOL ScannerCapabilityOperations::IsTransparencyUnitPresent() {
    // The model is built on the spot and no job is involved, so this can be answered before a job
    // exists.
    return CScannerModel().IsTransparencyUnitPresent();
}
BOOL ScannerCapabilityOperations::IsAdfPresent() {
    return CScannerModel().HasAdf();
}

BOOL ScannerCapabilityOperations::GetPixelType(int& type) {
    const CJob* j = job();
    if (j == nullptr)
        return 0;
    // Several modes share one TWAIN type, so reading and writing back is not neutral: a Lab job
    // reads as TWPT_RGB, and setting TWPT_RGB selects kModeRgb.
    switch (j->GetScanMode()) {
        case kModeRgb:
        case kModeSrgb:
        case kModeLab:
            type = TWPT_RGB;
            return 1;
        case kModeCmyk:
            type = TWPT_CMYK;
            return 1;
        case kMode256Colors:
            type = TWPT_PALETTE;
            return 1;
        case kModeGrey:
        case kModeGreyRed:
        case kModeGreyGreen:
        case kModeGreyBlue:
            type = TWPT_GRAY;
            return 1;
        case kModeLineArt:
        case kModeLineArtRed:
        case kModeLineArtGreen:
        case kModeLineArtBlue:
            type = TWPT_BW;
            return 1;
        // A mode without a TWAIN equivalent is reported as a failure, and type keeps the caller's
        // value.
        default:
            return 0;
    }
}

BOOL ScannerCapabilityOperations::SetPixelType(int type) {
    CJob* j = job();
    if (j == nullptr)
        return 0;
    // Each type selects its plain mode. A grey job taken from the red channel returns to kModeGrey
    // when the host sets TWPT_GRAY, so a filter or light source has to be set after the pixel
    // type. The job's own answer to SetScanMode is passed on.
    switch (type) {
        case TWPT_BW:
            return j->SetScanMode(kModeLineArt);
        case TWPT_GRAY:
            return j->SetScanMode(kModeGrey);
        case TWPT_RGB:
            return j->SetScanMode(kModeRgb);
        case TWPT_PALETTE:
            return j->SetScanMode(kMode256Colors);
        case TWPT_CMYK:
            return j->SetScanMode(kModeCmyk);
        default:
            return 0;
    }
}

BOOL ScannerCapabilityOperations::GetMaxBitDepth(int& bits) {
    bits = CScannerModel().GetMaxBitDepth();
    return 1;
}

BOOL ScannerCapabilityOperations::GetBitDepth(int& bits) {
    const CJob* j = job();
    if (j == nullptr)
        return 0;
    if (j->IsLineArtMode())
        bits = 1;
    else
        bits = CScannerModel().SupportsMoreBits() && j->GetMoreBits() != 0 ? 16 : 8;
    return 1;
}

BOOL ScannerCapabilityOperations::SetBitDepth(int bits) {
    CJob* j = job();
    if (j == nullptr)
        return 0;
    // Bit depth never switches the scan mode. A depth of 1 is accepted only if the job is line art
    // already, and 8 only if it is not.
    if (bits == 1)
        return j->IsLineArtMode();
    if (bits == 8) {
        if (j->IsLineArtMode())
            return 0;
        if (j->GetMoreBits() != 0)
            j->SetMoreBits(0);
        return 1;
    }
    // Anything above 8 means the job's single more-bits setting: a request for 12 succeeds and
    // reads back as 16. Values from 2 to 7, zero and negative values fall through to the refusal.
    if (bits > 8 && (j->IsRgbMode() || j->IsGrayMode()) && CScannerModel().SupportsMoreBits()) {
        j->SetMoreBits(1);
        return 1;
    }
    return 0;
}

BOOL ScannerCapabilityOperations::GetFeederEnabled(BOOL& enabled) {
    const CJob* j = job();
    if (j == nullptr)
        return 0;
    // Any other original, film included, reads as feeder off.
    enabled = j->GetOriginal() == kDocumentFeeder ? 1 : 0;
    return 1;
}

BOOL ScannerCapabilityOperations::SetFeederEnabled(BOOL enabled) {
    CJob* j = job();
    if (j == nullptr)
        return 0;
    // Switching the feeder off selects the flatbed whatever the original was, so a job set to film
    // leaves film as well.
    if (!enabled) {
        j->SetOriginal(kFlatbed);
        return 1;
    }
    const CScannerModel model;
    // A feeder that is present but not ready is refused too, and the job keeps its original.
    if (!model.HasAdf() || !model.IsAdfReady())
        return 0;
    j->SetOriginal(kDocumentFeeder);
    return 1;
}

BOOL ScannerCapabilityOperations::GetFeederLoaded(BOOL& loaded) {
    BOOL enabled = 0;
    if (!GetFeederEnabled(enabled))
        return 0;
    // Paper counts only while the job uses the feeder. With the flatbed selected the answer is 0
    // and the model is not asked at all.
    loaded = enabled && CScannerModel().IsAdfLoaded() ? 1 : 0;
    return 1;
}

// The job's brightness runs from -100 to 100, the host's from 0 to 1000.
BOOL ScannerCapabilityOperations::GetBrightness(int& value) {
    const CJob* j = job();
    if (j == nullptr)
        return 0;
    // One job step is five host steps: -100 becomes 0, 0 becomes 500 and 100 becomes 1000. The
    // clamp keeps the host's range even if the job holds a value outside its own.
    const int scaled = (j->GetBrightness() + 100) * 5;
    value = scaled < 0 ? 0 : (scaled > 1000 ? 1000 : scaled);
    return 1;
}

BOOL ScannerCapabilityOperations::SetBrightness(int value) {
    CJob* j = job();
    if (j == nullptr)
        return 0;
    // Host values between two job steps lose their fraction: 503 gives 0.6, is stored as 0 and
    // reads back as 500. Values out of range are clamped rather than refused, so 1200 gives 140
    // and is stored as 100.
    const int brightness = jobs::truncate_to_int(value / 5.0 - 100.0);
    j->SetBrightness(brightness < -100 ? -100 : (brightness > 100 ? 100 : brightness));
    return 1;
}

BOOL ScannerCapabilityOperations::GetHighlight(int& value) {
    const CJob* j = job();
    if (j == nullptr || j->IsLineArtMode())
        return 0;
    value = j->GetHighlight(tone_channel(*j));
    return 1;
}

BOOL ScannerCapabilityOperations::SetHighlight(int value) {
    CJob* j = job();
    if (j == nullptr || j->IsLineArtMode())
        return 0;
    // Highlight and shadow must not cross within a channel. With shadow at 40, a request for 20
    // stores 40 and still succeeds, so a host has to read the value back to learn what was taken.
    const int channel = tone_channel(*j);
    const int shadow = j->GetShadow(channel);
    if (value < shadow)
        value = shadow;
    if (value > 255)
        value = 255;
    *j->GetHighlights().At(channel) = value;
    return 1;
}

BOOL ScannerCapabilityOperations::GetShadow(int& value) {
    const CJob* j = job();
    if (j == nullptr || j->IsLineArtMode())
        return 0;
    value = j->GetShadow(tone_channel(*j));
    return 1;
}

BOOL ScannerCapabilityOperations::SetShadow(int value) {
    CJob* j = job();
    if (j == nullptr || j->IsLineArtMode())
        return 0;
    const int channel = tone_channel(*j);
    // The current highlight is the upper limit, so the order of the two setters matters. To go
    // from shadow 0 and highlight 100 to 120 and 200, the highlight must be set first; otherwise
    // the shadow stops at 100.
    const int highlight = j->GetHighlight(channel);
    if (value < 0)
        value = 0;
    if (value > highlight)
        value = highlight;
    *j->GetShadows().At(channel) = value;
    return 1;
}

BOOL ScannerCapabilityOperations::GetXResolution(int& dpi) {
    const CJob* j = job();
    if (j == nullptr)
        return 0;
    dpi = j->GetResolutionDpi();
    return 1;
}

// One resolution serves both axes: the last axis set wins. A resolution
// below one dot per inch describes no image and every size computed from it
// would divide by nothing, so it is refused.
BOOL ScannerCapabilityOperations::SetXResolution(int dpi) {
    CJob* j = job();
    if (j == nullptr || dpi < 1)
        return 0;
    j->SetCustomResolution(dpi);
    return 1;
}

BOOL ScannerCapabilityOperations::GetXNativeResolution(int& dpi) {
    // This comes from the model and not from the job, so a resolution chosen by the host does not
    // alter it.
    dpi = CScannerModel().GetOpticalResolution(FALSE);
    return 1;
}

BOOL ScannerCapabilityOperations::GetYNativeResolution(int& dpi) {
    dpi = CScannerModel().GetOpticalResolutionY(FALSE);
    return 1;
}

BOOL ScannerCapabilityOperations::GetRotation(float& degrees) {
    const CJob* j = job();
    if (j == nullptr)
        return 0;
    switch (j->GetFlipRotateId()) {
        case kOrientationNormal:
            degrees = 0.0f;
            return 1;
        case kOrientation90:
            degrees = 90.0f;
            return 1;
        case kOrientation180:
            degrees = 180.0f;
            return 1;
        case kOrientation270:
            degrees = 270.0f;
            return 1;
        default:
            return 0;  // a mirrored orientation is no rotation the host can name
    }
}

BOOL ScannerCapabilityOperations::SetRotation(float degrees) {
    CJob* j = job();
    if (j == nullptr)
        return 0;
    int orientation = 0;
    // Exact comparison works because these four values have exact float forms. Equivalent angles
    // are not normalised: -90 and 360 are refused, as is 89.5.
    if (degrees == 0.0f)
        orientation = kOrientationNormal;
    else if (degrees == 90.0f)
        orientation = kOrientation90;
    else if (degrees == 180.0f)
        orientation = kOrientation180;
    else if (degrees == 270.0f)
        orientation = kOrientation270;
    else
        return 0;
    j->UpdateFlipRotate(orientation);
    return 1;
}

BOOL ScannerCapabilityOperations::set_channel_mode(int grey_mode, int line_art_mode, BOOL apply) {
    // A query is answered before the job is looked at, so it succeeds even for a colour job.
    // Applying the same value can still fail, because only grey and line-art modes have
    // single-channel variants.
    if (!apply)
        return 1;
    CJob* j = job();
    if (j == nullptr || !(j->IsGrayMode() || j->IsLineArtMode()))
        return 0;
    // The job stays in its family: a grey scan remains grey and line art remains line art, and
    // only the channel changes.
    return j->SetScanMode(j->IsGrayMode() ? grey_mode : line_art_mode);
}

// A filter only chooses the channel a grey or line-art scan is taken from.
BOOL ScannerCapabilityOperations::SetFilter(int filter, BOOL apply) {
    // The filter shares its setting with the light source: TWFT_CYAN on a grey job selects
    // kModeGreyRed, which GetLightSource then reports as TWLS_RED. Red, green and blue filters
    // have no case here and are refused, even as a query.
    switch (filter) {
        case TWFT_NONE:
            return set_channel_mode(kModeGrey, kModeLineArt, apply);
        case TWFT_CYAN:
            return set_channel_mode(kModeGreyRed, kModeLineArtRed, apply);
        case TWFT_MAGENTA:
            return set_channel_mode(kModeGreyGreen, kModeLineArtGreen, apply);
        case TWFT_YELLOW:
            return set_channel_mode(kModeGreyBlue, kModeLineArtBlue, apply);
        default:
            return 0;
    }
}

BOOL ScannerCapabilityOperations::GetLightSource(int& source) {
    const CJob* j = job();
    if (j == nullptr)
        return 0;
    switch (j->GetScanMode()) {
        case kModeGreyRed:
        case kModeLineArtRed:
            source = TWLS_RED;
            return 1;
        case kModeGreyGreen:
        case kModeLineArtGreen:
            source = TWLS_GREEN;
            return 1;
        case kModeGreyBlue:
        case kModeLineArtBlue:
            source = TWLS_BLUE;
            return 1;
        // Modes not tied to one channel, colour ones included, read as white light.
        default:
            source = TWLS_WHITE;
            return 1;
    }
}

BOOL ScannerCapabilityOperations::SetLightSource(int source, BOOL apply) {
    // This writes the same modes as SetFilter, so a later filter replaces the light source and the
    // other way round.
    switch (source) {
        case TWLS_RED:
            return set_channel_mode(kModeGreyRed, kModeLineArtRed, apply);
        case TWLS_GREEN:
            return set_channel_mode(kModeGreyGreen, kModeLineArtGreen, apply);
        case TWLS_BLUE:
            return set_channel_mode(kModeGreyBlue, kModeLineArtBlue, apply);
        case TWLS_WHITE:
            return set_channel_mode(kModeGrey, kModeLineArt, apply);
        default:
            return 0;
    }
}

BOOL ScannerCapabilityOperations::GetLightPath(int& path) {
    const CJob* j = job();
    if (j == nullptr)
        return 0;
    path = j->IsTransparency() ? TWLP_TRANSMISSIVE : TWLP_REFLECTIVE;
    return 1;
}

BOOL ScannerCapabilityOperations::SetLightPath(int path) {
    CJob* j = job();
    if (j == nullptr)
        return 0;
    // Reflective selects the flatbed even if the job was using the feeder, so it also turns the
    // feeder off.
    if (path == TWLP_REFLECTIVE) {
        j->SetOriginal(kFlatbed);
        return 1;
    }
    const CScannerModel model;
    // An unknown path and a missing transparency unit are refused alike, before the job is
    // changed.
    if (path != TWLP_TRANSMISSIVE || !model.IsTransparencyUnitPresent())
        return 0;
    j->SetOriginal(model.SupportsNoHolderFilm() ? kFrameHolder : kTransparencyPositive);
    return 1;
}

BOOL ScannerCapabilityOperations::GetGamma(float& gamma) {
    const CJob* j = job();
    if (j == nullptr || j->IsLineArtMode())
        return 0;
    // The job keeps gamma in hundredths, so a stored 180 reads as 1.8.
    gamma = static_cast<float>(j->GetGamma(tone_channel(*j)) / 100.0);
    return 1;
}

BOOL ScannerCapabilityOperations::SetGamma(float gamma) {
    CJob* j = job();
    if (j == nullptr || j->IsLineArtMode())
        return 0;
    j->SetGamma(jobs::truncate_to_int(gamma * 100.0), tone_channel(*j));
    return 1;
}

// The flatbed's area counts its last unit too.
BOOL ScannerCapabilityOperations::GetPhysicalWidth(float& inches) {
    const CScannerModel model;
    // The flatbed is measured whatever original the job uses, so the answer stays the same when
    // the host switches to the feeder or to film.
    const RECT area = model.GetScanArea1200(CScannerModel::kKindFlatbed, FALSE);
    // With a base resolution of 1200, an area from 0 to 10199 gives 10200 / 1200 = 8.5 inches;
    // without the added unit it would fall just short.
    inches = static_cast<float>(area.right - area.left + 1) / static_cast<float>(model.GetBaseResolution());
    return 1;
}

BOOL ScannerCapabilityOperations::GetPhysicalHeight(float& inches) {
    const CScannerModel model;
    const RECT area = model.GetScanArea1200(CScannerModel::kKindFlatbed, FALSE);
    inches = static_cast<float>(area.bottom - area.top + 1) / static_cast<float>(model.GetBaseResolution());
    return 1;
}

BOOL ScannerCapabilityOperations::GetFrame(float& left, float& top, float& right, float& bottom) {
    const CJob* j = job();
    if (j == nullptr)
        return 0;
    const RECT rect = j->GetScanRect();
    // Edges are positions, so no unit is added to right or bottom: a right edge of 10200 reads as
    // 8.5 inches, the same figure as a physical width of 8.5.
    left = static_cast<float>(rect.left / 1200.0);
    top = static_cast<float>(rect.top / 1200.0);
    right = static_cast<float>(rect.right / 1200.0);
    bottom = static_cast<float>(rect.bottom / 1200.0);
    return 1;
}

BOOL ScannerCapabilityOperations::SetFrame(float left, float top, float right, float bottom) {
    CJob* j = job();
    if (j == nullptr)
        return 0;
    // Inches to 1/1200 inch, truncated, the product taken in single
    // precision: an edge handed over as the float of n/1200 inch (the
    // physical width, a frame read back) comes back as n, not n - 1.
    auto units = [](float inches) { return jobs::truncate_to_int(static_cast<double>(inches * 1200.0f)); };
    j->SetScanRect(units(left), units(top), units(right), units(bottom));
    // The record the engine reads follows the frame.
    j->BuildScanJob(0);
    return 1;
}

BOOL ScannerCapabilityOperations::GetPixelFlavor(int& flavor) {
    const CJob* j = job();
    if (j == nullptr)
        return 0;
    // The value passes through untranslated, unlike the pixel type, so the caller has to know the
    // job's coding.
    flavor = j->GetPixelFlavor();
    return 1;
}

BOOL ScannerCapabilityOperations::SetPixelFlavor(int flavor) {
    CJob* j = job();
    if (j == nullptr)
        return 0;
    j->SetPixelFlavor(flavor);
    return 1;
}

BOOL ScannerCapabilityOperations::SetXScaling(float factor) {
    CJob* j = job();
    if (j == nullptr)
        return 0;
    // A factor of 2.0 stores 200 percent for the width. The scale is in percent afterwards, even
    // if the sizes had been typed in another unit.
    set_scaling(*j, Axis::kX, factor);
    return 1;
}

BOOL ScannerCapabilityOperations::GetXScaling(float& factor) {
    const CJob* j = job();
    if (j == nullptr)
        return 0;
    // For a scale held as absolute sizes the factor depends on the current frame, so changing the
    // frame changes what is read here.
    factor = get_scaling(*j, Axis::kX);
    return 1;
}

BOOL ScannerCapabilityOperations::SetYScaling(float factor) {
    CJob* j = job();
    if (j == nullptr)
        return 0;
    set_scaling(*j, Axis::kY, factor);
    return 1;
}

BOOL ScannerCapabilityOperations::GetYScaling(float& factor) {
    const CJob* j = job();
    if (j == nullptr)
        return 0;
    factor = get_scaling(*j, Axis::kY);
    return 1;
}

BOOL ScannerCapabilityOperations::GetPalette8(RGBQUAD* palette) {
    // The palette does not depend on the job. It is written into the caller's array, which must
    // have room for all of it.
    Make332Palette(palette);
    return 1;
}

BOOL ScannerCapabilityOperations::IsDeviceOnline(BOOL& online) {
    // The answer is fixed: neither the job nor the model is consulted, so this succeeds without a
    // job too.
    online = 1;
    return 1;
}

}  // namespace twain

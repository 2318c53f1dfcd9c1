// The commands that carry a value: the control panel's sliders and edit
// fields, the job list's selection, the pickers' levels and the frame
// editor's rectangles and angles. They change the current job and its scan
// record at once and leave corrections and re-rendering to the timers: a
// value out of range is kept for the moment and corrected 1.7 s later, so
// the user can go on typing; a valid one re-renders the preview 100 ms on.
#include "source/control/ventora_control.h"

#include "source/control/control_panel.h"
#include "source/control/control_timers.h"
#include "source/jobs/scan_frame.h"

namespace {

constexpr UINT kGammaSlider = 20000;
constexpr UINT kHighlightSlider = 20001;
constexpr UINT kShadowSlider = 20002;
constexpr UINT kGammaEdit = 20010;
constexpr UINT kHighlightEdit = 20011;
constexpr UINT kShadowEdit = 20012;
constexpr UINT kSelectJob = 20200;
constexpr UINT kCustomPreviewArea = 32788;
// The same number as kRotationDone. The two never meet, because this one is tested only in
// OnDataCommand and the other only in OnFrameAngleCommand; neither may be added to the other's
// handler.
constexpr UINT kScaleSettings = 6229;
constexpr UINT kFrameMoving = 6226;
constexpr UINT kFramePlaced = 6227;
constexpr UINT kNewFrame = 32800;
constexpr UINT kFrameRotating = 6228;
constexpr UINT kRotationDone = 6229;
constexpr int kFrameTool = 6820;

using control::kTimerFrame;
using control::kTimerGamma;
using control::kTimerHighlight;
using control::kTimerRender;
using control::kTimerShadow;
constexpr UINT kCorrectionDelay = control::kValueFixDelayMs;
constexpr UINT kRenderDelay = control::kRenderDelayMs;

constexpr int kGammaLow = 10;
constexpr int kGammaHigh = 1000;
constexpr int kLevelHigh = 255;
constexpr int kBrightnessLimit = 100;

// The scan record's word of a job channel: red, green and blue their own,
// master and grey the shared master word.
int tone_field(int channel) {
    // Several job channels can land in one word: a write for master and a write for grey both go
    // to QV_TONE_MASTER, so the later one wins.
    switch (channel) {
    case QChannel::kRed: return QV_TONE_RED;
    case QChannel::kGreen: return QV_TONE_GREEN;
    case QChannel::kBlue: return QV_TONE_BLUE;
    default: return QV_TONE_MASTER;
    }
}

// All values within the limits above fit a signed 16-bit word. A typed value beyond it keeps only
// its low 16 bits here, 70000 becoming 4464, while the job still holds the full int.
int16_t as_word(int value) { return static_cast<int16_t>(value); }

// Reads the level back from the job, so the job must hold the new value before this is called.
void write_highlight_word(CJob& job, int channel) {
    job.GetScanJob()->Highlight[tone_field(channel)] = as_word(job.GetHighlight(channel));
}

void write_shadow_word(CJob& job, int channel) {
    job.GetScanJob()->Shadow[tone_field(channel)] = as_word(job.GetShadow(channel));
}

// Kept exactly as given, in range or not: the timers correct it later.
void store_highlight(CJob& job, int value) {
    // Read once, so that the job's slot and the record's word are sure to belong to the same
    // channel.
    const int channel = job.GetActiveChannel();
    *job.GetHighlights().At(channel) = value;
    write_highlight_word(job, channel);
}

void store_shadow(CJob& job, int value) {
    const int channel = job.GetActiveChannel();
    *job.GetShadows().At(channel) = value;
    write_shadow_word(job, channel);
}

// Both ends, -100 and 100, are accepted. Zero is refused although it lies between them, since the
// threshold word may not hold it.
bool brightness_out_of_range(int value) {
    return value > kBrightnessLimit || value < -kBrightnessLimit || value == 0;
}

}  // namespace

// Only ever sets the flag: without a display buffer an earlier true stays as it was.
void QVgVentoraControl::mark_preview_made() {
    if (GetDisplayBuffer() != nullptr)
        m_preview_made = true;
}

// Every value command notes that a preview exists in the image library,
// then works on the current job.
CJob* QVgVentoraControl::job_of_command() {
    mark_preview_made();
    return GetCurrentJob();
}

// Without a window the request is dropped. Arming an id that is still pending starts its delay
// again, as SetTimer does, so a run of quick changes leads to one correction or one render after
// the last of them.
void QVgVentoraControl::arm_timer(UINT_PTR id, UINT delay_ms) {
    if (GetSafeHwnd() != nullptr)
        SetTimer(id, delay_ms);
}

// Callers run this before they store the user's value. In full control mode the reset writes
// starting levels into the job and would otherwise overwrite what was just entered.
void QVgVentoraControl::auto_off(CJob& job) {
    if (!job.GetAutoAdjust())
        return;
    // Cleared before the reset, which looks at this flag at its end and would otherwise start an
    // automatic adjustment again.
    job.SetAutoAdjust(0);
    ResetFullControlLevels();
}

// Returns 0 only for an id it does not know; a missing job or an unchanged value still counts as
// handled. The controls are tried in the order gamma, highlight, shadow. An edit value in range
// takes on its slider's path, one out of range is stored and left to its correction timer.
BOOL QVgVentoraControl::OnValueCommand(UINT id, int value) {
    switch (id) {
    case kSelectJob:
        mark_preview_made();
        select_job(value);
        return 1;
    case kCustomPreviewArea:
        mark_preview_made();
        m_preview_size_id = kPreviewSizeCustom;
        if (LimitPreviewDpi())
            RefreshPreviewDpi();
        return 1;
    case kGammaSlider:
    case kGammaEdit:
    case kHighlightSlider:
    case kHighlightEdit:
    case kShadowSlider:
    case kShadowEdit:
        break;
    default:
        return 0;
    }
    // Only the six slider and edit ids get this far, which is why the shadow code at the end needs
    // no test for its slider.
    CJob* job = job_of_command();
    if (job == nullptr)
        return 1;
    QWndControl* panel = m_panel.get();

    if (id == kGammaEdit) {
        auto_off(*job);
        if (value < kGammaLow || value > kGammaHigh) {
            job->SetActiveGamma(value);
            arm_timer(kTimerGamma, kCorrectionDelay);
            return 1;
        }
        // A typed value in range goes on as a slider move, so the panel is brought into line and
        // the render timer armed in one place.
        id = kGammaSlider;
    }
    if (id == kGammaSlider) {
        // Tested before automatic adjustment is turned off, so a slider message that merely
        // repeats the current gamma leaves it on.
        if (value == job->GetActiveGamma())
            return 1;
        auto_off(*job);
        job->SetActiveGamma(value);
        if (panel != nullptr)
            panel->SetGamma(value);
        arm_timer(kTimerRender, kRenderDelay);
        return 1;
    }

    if (id == kHighlightEdit) {
        auto_off(*job);
        // In line art the field carries the brightness. Otherwise the highlight must lie above the
        // shadow and not over 255: with a shadow of 20, 20 is kept for correction and 21 is
        // accepted. The shadow compared is the one left after auto_off, which may have reset it.
        const bool out_of_range = job->IsLineArtMode()
                                      ? brightness_out_of_range(value)
                                      : value > kLevelHigh || value <= job->GetActiveShadow();
        if (out_of_range) {
            if (job->IsLineArtMode())
                job->SetBrightness(value);
            else
                store_highlight(*job, value);
            arm_timer(kTimerHighlight, kCorrectionDelay);
            return 1;
        }
        id = kHighlightSlider;
    }
    if (id == kHighlightSlider) {
        auto_off(*job);
        // In line art this slider sets the brightness, which reaches the scan record through its
        // Contrast word; the job's highlight levels stay as they are.
        if (job->IsLineArtMode()) {
            job->SetBrightness(value);
            ShowBrightnessValue();
            // The engine reads 0 as "no threshold": the word never holds it.
            job->GetScanJob()->Contrast = as_word(value == 0 ? 1 : value);
        } else {
            if (value == job->GetActiveHighlight())
                return 1;
            *job->GetHighlights().At(job->GetActiveChannel()) = value;
            if (panel != nullptr)
                panel->SetHighlight(value);
        }
        write_highlight_word(*job, job->GetActiveChannel());
        arm_timer(kTimerRender, kRenderDelay);
        return 1;
    }

    if (id == kShadowEdit) {
        auto_off(*job);
        // The shadow must stay below the highlight: with a highlight of 225, 224 is accepted and
        // 225 waits for the correction timer.
        if (value < 0 || value >= job->GetActiveHighlight()) {
            store_shadow(*job, value);
            arm_timer(kTimerShadow, kCorrectionDelay);
            return 1;
        }
    }
    // Shared by the slider and a typed value in range. An unchanged shadow arms no render.
    if (value == job->GetActiveShadow())
        return 1;
    auto_off(*job);
    store_shadow(*job, value);
    if (panel != nullptr)
        panel->SetShadow(value);
    arm_timer(kTimerRender, kRenderDelay);
    return 1;
}

void QVgVentoraControl::select_job(int index) {
    // An index the list does not hold is a stale selection: taken, ignored.
    if (m_job_list == nullptr || index < 0 || index >= m_job_list->GetCount())
        return;
    // The old frame and angle are copied before the selection moves, because the preview must
    // redraw the place the previous job occupied once the new one is current.
    CJob* old = GetCurrentJob();
    const RECT old_frame = old != nullptr ? old->GetScanRect() : RECT{};
    const float old_rotation = old != nullptr ? old->GetRotation() : 0.0f;
    m_job_list->SetCurrentByIndex(index);
    CJob* job = GetCurrentJob();
    PreviewFrameCalls* frame = m_child_windows.preview_frame;
    if (job->IsLineArtMode()) {
        SetToolMode(kFrameTool);
        if (frame != nullptr)
            frame->SelectTool(kFrameTool);
    }
    if (frame != nullptr)
        frame->UpdateProofButton();
    if (old != nullptr)
        RedrawFrame(old_frame, old_rotation);
    if (m_child_windows.info != nullptr)
        m_child_windows.info->ShowFrameInfo(*job);
    // A preset size is applied again through its own command. After kCustomPreviewArea the id is
    // kPreviewSizeCustom, and nothing is sent.
    if (m_preview_size_id != kPreviewSizeCustom)
        DispatchCommand(static_cast<UINT>(m_preview_size_id));
    // The answer is not used here, whereas OnDataCommand tests it before it refreshes the job
    // list.
    if (IsVentoraMatchMode())
        CanColorMatchPreview();
    ReprocessPreview(1);
    UpdateAll(1);
}

// The type behind data depends on the id: a CScaleInfo for the scale settings, otherwise an array
// of QChannel::kSlots ints in channel order. A null pointer is taken as handled and changes
// nothing.
BOOL QVgVentoraControl::OnDataCommand(UINT id, void* data) {
    if (id != kScaleSettings && id != kHighlightSlider && id != kShadowSlider)
        return 0;
    CJob* job = job_of_command();
    if (job == nullptr || data == nullptr)
        return 1;
    if (id == kScaleSettings) {
        job->SetScale(*static_cast<const CScaleInfo*>(data));
        RefreshJobInfo();
        return 1;
    }
    const int* values = static_cast<const int*>(data);
    ScanJob& record = *job->GetScanJob();
    // Channels in order, 3 and 4 into the one master word: grey, written
    // last, is what the word keeps.
    for (int channel = 0; channel < QChannel::kSlots; ++channel) {
        if (id == kHighlightSlider) {
            // A highlight at or under its channel's shadow is lifted to one above it at once, with
            // no correction timer: with a shadow of 40, a given 35 becomes 41.
            int highlight = values[channel];
            if (highlight <= job->GetShadow(channel))
                highlight = job->GetShadow(channel) + 1;
            *job->GetHighlights().At(channel) = highlight;
            record.Highlight[tone_field(channel)] = as_word(highlight);
        } else {
            // The mirror case: a shadow at or over the highlight drops to one below it, so 210
            // against a highlight of 200 becomes 199.
            int shadow = values[channel];
            if (shadow >= job->GetHighlight(channel))
                shadow = job->GetHighlight(channel) - 1;
            *job->GetShadows().At(channel) = shadow;
            record.Shadow[tone_field(channel)] = as_word(shadow);
        }
    }
    if (id == kHighlightSlider)
        RefreshHighlightValue();
    else
        RefreshShadowValue();
    if (IsVentoraMatchMode() && (job->IsCmykMode() || job->IsLabMode()) && CanColorMatchPreview() &&
        m_child_windows.job_list != nullptr)
        m_child_windows.job_list->RefreshAllJobs(0);
    // Called directly, where the sliders wait for the render timer.
    ReprocessPreview(0);
    if (m_child_windows.job_list != nullptr)
        m_child_windows.job_list->RefreshJob(*job, 0, 0);
    return 1;
}

BOOL QVgVentoraControl::OnFrameRectCommand(UINT id, const RECT& rect) {
    if (id != kFrameMoving && id != kFramePlaced && id != kNewFrame)
        return 0;
    CJob* job = job_of_command();
    if (job == nullptr)
        return 1;
    PreviewViewCalls* view = m_child_windows.preview_view();
    // A new frame becomes a job of its own and returns early, so the job that was current keeps
    // its rectangle.
    if (id == kNewFrame) {
        CJob* added = m_job_list->AddCopyOfCurrent();
        if (added == nullptr)
            return 1;
        m_job_list->SetCurrent(added);
        added->SetScanRect(rect.left, rect.top, rect.right, rect.bottom);
        // The added job is a copy, so the angle is cleared to start the new frame unturned.
        added->SetRotation(0.0f);
        RedrawFrames(1);
        if (m_child_windows.job_list != nullptr) {
            m_child_windows.job_list->AddJob(*added);
            m_child_windows.job_list->SelectJob(m_job_list->IndexOf(added));
        }
        RefreshJobListButtons();
        UpdateAll(1);
        return 1;
    }
    // Comes before SetScanRect, so the job still holds the previous rectangle during this call.
    if (id == kFramePlaced && view != nullptr)
        view->RedrawSelectionBox();
    job->SetScanRect(rect.left, rect.top, rect.right, rect.bottom);
    frame_changed(*job, id == kFramePlaced, control::kFrameMoveDelayMs);
    RefreshJobInfo();
    // Follows SetScanRect because the scale is brought into line with the job's new rectangle; the
    // panel is updated after that.
    SyncScaleToFrame(*job);
    UpdateScalePanel(0);
    return 1;
}

// A frame still moving is looked at again once it has rested (timer 106);
// one put down is drawn and its levels taken afresh.
void QVgVentoraControl::frame_changed(CJob& job, bool done, UINT rest_ms) {
    if (!done) {
        arm_timer(kTimerFrame, rest_ms);
        return;
    }
    PreviewViewCalls* view = m_child_windows.preview_view();
    if (view != nullptr)
        view->DrawFrame(job.GetScanRect(), job.GetRotation());
    AutoAdjustJob(job);
}

BOOL QVgVentoraControl::OnFrameAngleCommand(UINT id, float degrees) {
    if (id != kFrameRotating && id != kRotationDone)
        return 0;
    CJob* job = job_of_command();
    if (job == nullptr)
        return 1;
    PreviewViewCalls* view = m_child_windows.preview_view();
    // As with a placed frame, this runs while the job still has its previous angle.
    if (id == kRotationDone && view != nullptr)
        view->RedrawSelectionBox();
    job->SetRotation(degrees);
    // A turn takes longer to settle than a move.
    frame_changed(*job, id == kRotationDone, control::kFrameTurnDelayMs);
    RefreshJobInfo();
    return 1;
}

namespace {

// The position in each array is the channel number the reset loop counts through, so the order
// must match both the job's slots and tone_field.
struct StartingLevels {
    int highlight[4];  // red, green, blue, master
    int shadow[4];
    int gamma[4];
};

constexpr StartingLevels kPositiveFilm{{73, 52, 63, 255}, {2, 2, 2, 0}, {160, 160, 160, 100}};
constexpr StartingLevels kReflective{{225, 225, 225, 225}, {0, 0, 0, 0}, {150, 150, 130, 140}};

}  // namespace

void QVgVentoraControl::ResetFullControlLevels() {
    if (!IsFullControlMode())
        return;
    CJob* job = GetCurrentJob();
    if (job == nullptr)
        return;
    // A negative keeps its levels, but the panel update and the automatic adjustment below still
    // apply to it.
    if (!job->IsNegative()) {
        // Any original that is neither negative nor a positive transparency gets the reflective
        // set.
        const StartingLevels& levels =
            job->GetOriginal() == job_ids::kTransparencyPositive ? kPositiveFilm : kReflective;
        ScanJob& record = *job->GetScanJob();
        // Covers channels 0 to 3. On positive film, for example, red gets highlight 73, shadow 2
        // and gamma 160, in the job and in the record alike, and the full output range of 0 to
        // 255.
        for (int channel = 0; channel < 4; ++channel) {
            *job->GetHighlights().At(channel) = levels.highlight[channel];
            *job->GetShadows().At(channel) = levels.shadow[channel];
            *job->GetGammas().At(channel) = levels.gamma[channel];
            *job->GetOutHighlights().At(channel) = 255;
            *job->GetOutShadows().At(channel) = 0;
            record.Highlight[tone_field(channel)] = as_word(levels.highlight[channel]);
            record.Shadow[tone_field(channel)] = as_word(levels.shadow[channel]);
            record.Gamma[tone_field(channel)] = as_word(levels.gamma[channel]);
        }
        *job->GetOutHighlights().At(QChannel::kGrey) = 255;
        *job->GetOutShadows().At(QChannel::kGrey) = 0;
        // Placed after the loop so that it finds the whole set of levels and gammas in place.
        job->write_curves();
        RefreshHighlightValue();
        RefreshShadowValue();
        RefreshGammaValue();
    }
    if (m_panel != nullptr)
        m_panel->SetAutoAdjust(job->GetAutoAdjust());
    // Skipped when auto_off is the caller, since it has already cleared the flag, and also while
    // there is no preview image to adjust from.
    if (job->GetAutoAdjust() && !m_preview_image.IsEmpty()) {
        AutoAdjustJob(*job);
        if (m_child_windows.job_list != nullptr)
            m_child_windows.job_list->RefreshAllJobs(0);
    }
}

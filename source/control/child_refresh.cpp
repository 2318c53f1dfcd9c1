// The control window keeps its child windows in step with the current job
// and the preferences: the full refresh and the order it runs the single
// refreshes in, the re-rendered preview, and the enabling of the whole
// window set. Each refresh skips a window that does not exist.
#include "source/control/ventora_control.h"

#include <cstdio>

#include "interfaces/image_library.h"
#include "platform/ui/window.h"
#include "platform/win/memory.h"
#include "source/control/control_panel.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"
#include "source/twain/widgets/tool_tip.h"

namespace {

// These ids are compared with what GetViewUnit() and GetOriginal() return, so they must stay equal
// to the command ids used there.
constexpr int kUnitPixel = 1034;
constexpr int kSlideTray = 32819;
constexpr int kStripHolder = 32820;
// The low fourteen bits set; render_display_buffer() writes the value over the record's whole
// Flags word.
constexpr uint32_t kAllDisplaySteps = 0x3FFF;

// Popup captions come from the same command-to-text mapping as the menus, so a job's stored
// command id is enough to label its button.
std::string menu_text(int command) {
    return CLocalizer().GetText(QVgVentoraControl::MenuTextIdFromCommand(command));
}

bool same_rect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Line art is asked first, so it wins should a job answer yes to both questions; whatever is
// neither counts as colour.
ViewScanMode view_mode(const CJob& job) {
    if (job.IsLineArtMode())
        return ViewScanMode::LineArt;
    if (job.IsGrayMode())
        return ViewScanMode::Grey;
    return ViewScanMode::Colour;
}

}  // namespace

// Disabling and enabling are meant as a pair: the disabling call chooses the window that the
// enabling call gives the focus to.
void QVgVentoraControl::EnableAll(BOOL enable) {
    if (!WindowsExist())
        return;
    PreviewFrameCalls* frame = m_child_windows.preview_frame;
    // The window that really had the focus is not remembered; the preview frame always gets it
    // back.
    if (!enable)
        m_focus_window = m_preview_frame;
    if (m_panel != nullptr && m_panel->GetSafeHwnd() != nullptr)
        m_panel->EnableWindow(enable);
    if (m_preview_frame != nullptr)
        platform::EnableWindow(m_preview_frame, enable);
    if (frame != nullptr) {
        // The order matters here. The general switch comes first, the proof button then settles
        // its own state, and DisableCommandButtons() comes last so that a closed scanner overrides
        // both. Enabling the window set without a scanner therefore still leaves the command
        // buttons off.
        frame->EnableCommandButtons(enable);
        if (enable)
            frame->UpdateProofButton();
        // Without a scanner nothing the buttons start could run.
        if (!m_scanner_open)
            frame->DisableCommandButtons();
        if (!enable)
            frame->DisableCommandButtons();
    }
    for (HWND window : {m_job_list_window, m_info_window}) {
        if (window != nullptr)
            platform::EnableWindow(window, enable);
    }
    QVgToolTip* tooltip = GetToolTip();
    if (tooltip != nullptr)
        tooltip->Activate(enable);
    // The remembered handle may have been destroyed since the disabling call, hence the IsWindow()
    // test. The focus is set last, once the target has been enabled again, because a disabled
    // window cannot take keyboard input.
    if (enable && m_focus_window != nullptr && platform::IsWindow(m_focus_window))
        platform::SetFocus(m_focus_window);
}

// With job_only set, the refreshes of the unit, rulers and operator mode are left out, which suits
// a change of job or of its settings. Without a current job nothing at all is refreshed.
void QVgVentoraControl::UpdateAll(BOOL job_only) {
    if (!WindowsExist())
        return;
    // The pointer is fetched once and used again near the end, so no refresh in between may delete
    // the current job.
    CJob* job = GetCurrentJob();
    if (job == nullptr)
        return;
    ScalePanelCalls* scale = m_child_windows.scale_panel();
    if (!job_only) {
        if (scale != nullptr)
            scale->SetUnitCommand(GetScaleUnit());
        RefreshViewUnit();
        RefreshRulers();
        RefreshOperatorMode();
        RepaintOriginalPopup();
    }
    SyncPreviewRect();
    RefreshHolderMode();
    RefreshDocumentArea();
    RefreshToolSelection();
    RefreshTransformButtons();
    // Forced, because the panel may still show another job's values even where the remembered ones
    // happen to match.
    UpdateScalePanel(1);
    RefreshJobListButtons();
    RepaintOriginalPopup();
    RefreshScanType();

    if (m_child_windows.info != nullptr)
        m_child_windows.info->ShowFrameInfo(*job);
    RedrawFrames(1);
    RefreshScanModeDisplay();
    RefreshCustomResolutionItems();
    // This can change the job as well as the panel, since it clears the descreen setting for line
    // art, so it has to run before the preview is rendered below.
    UpdateDescreenControl();
    RefreshFilterPopup();
    RefreshPrinterProfilePopup();
    ResetFullControlLevels();
    RefreshChannelPopup();
    RefreshLevelValues();
    if (IsVentoraMatchMode() && CanColorMatchPreview() && m_child_windows.job_list != nullptr)
        m_child_windows.job_list->RefreshAllJobs(0);
    // The preset can reset the job's tone settings and rebuild its scan record. ReprocessPreview()
    // passes that record to the engine, so in the other order the preview would be rendered from
    // the old settings.
    ApplyIpmPreset();
    ReprocessPreview(1);
    // The list window selects by position, so the job's pointer is turned into its index first.
    if (m_child_windows.job_list != nullptr && m_job_list != nullptr)
        m_child_windows.job_list->SelectJob(m_job_list->IndexOf(job));
    if (m_panel != nullptr)
        m_panel->UpdateHighDensity();
}

// Sends the panel just the values that differ from those it was last given, as remembered in
// m_sent_to_scale_panel. With force set, all three go out regardless.
void QVgVentoraControl::UpdateScalePanel(BOOL force) {
    ScalePanelCalls* scale = m_child_windows.scale_panel();
    CJob* job = GetCurrentJob();
    if (scale == nullptr || job == nullptr)
        return;
    SentToScalePanel& sent = m_sent_to_scale_panel;
    // The first flag makes sure the scale is sent once even if it equals the initial remembered
    // value; it has no bearing on the resolution and frame tests below.
    if (force || sent.first || sent.scale != job->GetScaleInfo()) {
        sent.scale = job->GetScaleInfo();
        scale->SetScaleInfo(sent.scale);
    }
    sent.first = false;
    const int resolution = job->GetResolutionDpi();
    if (force || resolution != sent.resolution) {
        sent.resolution = resolution;
        scale->SetResolution(resolution);
    }
    const RECT frame = job->GetScanRect();
    // The panel is given the size and not the position: moving a frame from 100..500 to 200..600
    // keeps the width at 400 and sends nothing.
    const SIZE size{frame.right - frame.left, frame.bottom - frame.top};
    if (force || size.cx != sent.frame.cx || size.cy != sent.frame.cy) {
        sent.frame = size;
        scale->SetFrameSize(size.cx, size.cy);
    }
}

// Hands the preview to the view, lets the engine refresh it for the current job, renders the
// display copy and then repaints. The view is repainted even if there is no job or the render gave
// up, so it does not keep showing an outdated state.
void QVgVentoraControl::ReprocessPreview(BOOL force) {
    PreviewViewCalls* view = m_child_windows.preview_view();
    // With force set, an empty image is passed on too, which is how the view learns that the
    // preview is gone.
    if (view != nullptr && (force || !m_preview_image.IsEmpty())) {
        view->SetImage(&m_preview_image);
        if (IsVentoraMatchMode())
            view->SetReferenceImage(&m_preview_image);
    }
    CJob* job = GetCurrentJob();
    if (job != nullptr) {
        m_engine.ProcessImage(QV_CMD_REFRESH_PREVIEW, job->GetScanJob());
        render_display_buffer(*job);
    }
    if (view != nullptr)
        view->Refresh(force);
}

// Renders the current tone settings into the display buffer and returns true only when the engine
// has been run on it. A missing preview or buffer, a failed copy or lock, and a preview still in
// progress all give false.
bool QVgVentoraControl::render_display_buffer(CJob& job) {
    CImageBuffer* display = GetDisplayBuffer();
    // The pixels are copied afresh for every render, so a new adjustment starts from the plain
    // preview and not from the result of the last one.
    if (m_preview_image.IsEmpty() || display == nullptr || !display->CopyPixels(m_preview_image))
        return false;
    // The lock stays in scope until the function returns, because the engine call below works
    // through the data pointer taken from it.
    const CImageBuffer::Lock pixels(display->GetDataHandle());
    if (pixels.data() == nullptr)
        return false;
    // The descriptor is the window's own, so the record never points at a
    // dead one; the buffer's block does not move while the buffer lives.
    ImageDescriptor& descriptor = m_display_image;
    descriptor.width = m_preview_image.GetPixelWidth();
    descriptor.height = m_preview_image.GetLines();
    descriptor.bytes_per_line = m_preview_image.GetBytesPerLine();
    // The layout is fixed at three samples of 8 bits, 24 in all, whatever the job's mode; a grey
    // or line-art job is described in the same way. The line length is taken from the image, since
    // rows may be longer than three bytes per pixel.
    descriptor.samples = 3;
    descriptor.bits_per_pixel = 24;
    descriptor.data = pixels.data();
    ScanJob* record = job.GetScanJob();
    record->DisplayImage = &descriptor;
    record->Flags = kAllDisplaySteps;
    // The bands still arriving would be rendered half: the end of the
    // preview renders it whole.
    if (IsPreviewRunning())
        return false;
    m_engine.ProcessImage(QV_CMD_CURVES_TO_PREVIEW, record);
    // Marked valid only after the engine has run; on the earlier returns this function leaves the
    // flag as it was.
    SetDisplayBufferValid(TRUE);
    return true;
}

void QVgVentoraControl::RefreshToolSelection() {
    if (m_child_windows.preview_frame != nullptr)
        m_child_windows.preview_frame->SelectTool(GetToolCommand());
}

void QVgVentoraControl::RefreshFilterPopup() {
    CJob* job = GetCurrentJob();
    if (m_panel == nullptr || job == nullptr)
        return;
    const bool enabled = !(job->IsLineArtMode() || IsIpmMode());
    // The popup is switched only on a change, so m_filter_popup_enabled must match what the panel
    // was last told. The caption below is sent every time.
    if (enabled != m_filter_popup_enabled) {
        m_filter_popup_enabled = enabled;
        m_panel->EnablePopup(QWndControl::kPopupFilter, enabled);
    }
    m_panel->SetPopupText(QWndControl::kPopupFilter, menu_text(job->GetFilterId()));
}

void QVgVentoraControl::RefreshChannelPopup() {
    CJob* job = GetCurrentJob();
    if (m_panel == nullptr || job == nullptr)
        return;
    // The job's mode takes precedence over its active channel: grey and line art have a kind of
    // their own, and master remains for a colour job with no single channel active.
    int kind = QWndControl::kKindMaster;
    if (job->IsGrayMode())
        kind = QWndControl::kKindGrey;
    else if (job->IsLineArtMode())
        kind = QWndControl::kKindLineArt;
    else if (job->GetActiveChannel() >= QChannel::kRed && job->GetActiveChannel() <= QChannel::kBlue)
        kind = job->GetActiveChannel() + 1;
    // Adding 1 relies on the panel's red, green and blue kinds being numbered in channel order,
    // one above the channel numbers.
    m_panel->SetChannelKind(kind);
}

void QVgVentoraControl::RefreshHighlightValue() {
    CJob* job = GetCurrentJob();
    if (m_panel != nullptr && job != nullptr)
        m_panel->SetHighlight(job->GetActiveHighlight());
}

void QVgVentoraControl::RefreshShadowValue() {
    CJob* job = GetCurrentJob();
    if (m_panel != nullptr && job != nullptr)
        m_panel->SetShadow(job->GetActiveShadow());
}

void QVgVentoraControl::RefreshGammaValue() {
    CJob* job = GetCurrentJob();
    if (m_panel != nullptr && job != nullptr)
        m_panel->SetGamma(job->GetActiveGamma());
}

void QVgVentoraControl::RefreshLevelValues() {
    CJob* job = GetCurrentJob();
    // A line-art job is set by its brightness, so the three tone values are left alone. Without a
    // job the calls below run but do nothing, as each tests for one itself.
    if (job != nullptr && job->IsLineArtMode()) {
        ShowBrightnessValue();
        return;
    }
    RefreshHighlightValue();
    RefreshShadowValue();
    RefreshGammaValue();
}

void QVgVentoraControl::ShowBrightnessValue() {
    CJob* job = GetCurrentJob();
    if (m_panel != nullptr && job != nullptr)
        m_panel->SetBrightness(job->GetBrightness());
}

void QVgVentoraControl::RefreshTransformButtons() {
    if (m_child_windows.preview_frame != nullptr)
        m_child_windows.preview_frame->UpdateTransformButtons();
}

void QVgVentoraControl::RefreshJobInfo() {
    CJob* job = GetCurrentJob();
    if (job == nullptr)
        return;
    if (m_child_windows.info != nullptr)
        m_child_windows.info->ShowFrameInfo(*job);
    if (m_child_windows.job_list != nullptr)
        m_child_windows.job_list->RefreshJob(*job, 0, 0);
}

void QVgVentoraControl::RefreshDocumentArea() {
    PreviewViewCalls* view = m_child_windows.preview_view();
    CJob* job = GetCurrentJob();
    if (view == nullptr || job == nullptr)
        return;
    const RECT area = job->GetScanArea();
    // UpdateAll() comes through here on every refresh; the comparison keeps an unchanged area from
    // being sent to the view again. The remembered area is written only together with the
    // SetArea() call.
    if (same_rect(area, m_sent_document_area))
        return;
    m_sent_document_area = area;
    view->SetArea(area);
}

void QVgVentoraControl::RefreshOperatorMode() {
    if (m_panel != nullptr)
        m_panel->SetOperatorMode(GetOperatorType());
}

void QVgVentoraControl::RepaintOriginalPopup() {
    CJob* job = GetCurrentJob();
    if (m_panel != nullptr && job != nullptr)
        m_panel->SetPopupText(QWndControl::kPopupOriginal, menu_text(job->GetOriginal()));
}

void QVgVentoraControl::RefreshPreviewDpi() {
    if (m_child_windows.preview_frame != nullptr)
        m_child_windows.preview_frame->SetResolutionText(GetPreviewDpi());
}

void QVgVentoraControl::RedrawPreviewRect() {
    PreviewViewCalls* view = m_child_windows.preview_view();
    if (view != nullptr)
        view->InvalidateFrame();
}

void QVgVentoraControl::RefreshPrinterProfilePopup() {
    CJob* job = GetCurrentJob();
    if (m_panel == nullptr || job == nullptr)
        return;
    // Both carry their own colour space: no printer profile applies.
    const bool enabled = !(job->IsSrgbMode() || job->IsLabMode());
    m_panel->EnablePopup(QWndControl::kPopupPrinterProfile, enabled);
}

void QVgVentoraControl::RefreshHolderMode() {
    PreviewViewCalls* view = m_child_windows.preview_view();
    CJob* job = GetCurrentJob();
    if (view == nullptr || job == nullptr)
        return;
    const int original = job->GetOriginal();
    const bool holder = original == kSlideTray || original == kStripHolder || original == job_ids::kFrameHolder ||
                        job->IsNegativeHolder();
    // The switch is inverted: 0 stands for a holder original and 1 for anything else.
    view->SetHolderSwitch(holder ? 0 : 1);
}

void QVgVentoraControl::RefreshCustomResolutionItems() {
    CJob* job = GetCurrentJob();
    if (m_panel == nullptr || job == nullptr)
        return;
    // The resolution menu's custom items come with the popup menus; the
    // button shows the job's resolution meanwhile.
    char caption[64];
    // A long translation is cut to fit the 64 bytes, and the caption stays terminated.
    std::snprintf(caption, sizeof caption, "%d %s", job->GetResolutionDpi(),
                  CLocalizer().GetText(text::kTextPopResolutionDpi).c_str());
    m_panel->SetPopupText(QWndControl::kResolutionPopup, caption);
}

void QVgVentoraControl::RefreshRulers() {
    PreviewViewCalls* view = m_child_windows.preview_view();
    if (view != nullptr)
        view->ShowRulers(GetShowRuler());
}

void QVgVentoraControl::RedrawFrame(const RECT& frame, float degrees) {
    PreviewViewCalls* view = m_child_windows.preview_view();
    // The angle is cut to whole degrees towards zero: 2.7 becomes 2 and -2.7 becomes -2.
    if (view != nullptr)
        view->InvalidateFrameOutline(frame, static_cast<float>(static_cast<int>(degrees)), 0);
}

void QVgVentoraControl::RedrawFrames(BOOL all) {
    PreviewViewCalls* view = m_child_windows.preview_view();
    CJob* job = GetCurrentJob();
    if (view == nullptr)
        return;
    // Redrawing all frames needs no current job, so this case comes before the job is tested.
    if (all) {
        view->InvalidateAllFrames();
        return;
    }
    if (job != nullptr)
        RedrawFrame(job->GetScanRect(), job->GetRotation());
}

void QVgVentoraControl::RefreshScanModeDisplay() {
    CJob* job = GetCurrentJob();
    if (job == nullptr)
        return;
    PreviewViewCalls* view = m_child_windows.preview_view();
    // The view gets just one of three classes, whereas the panel's caption below names the exact
    // scan mode.
    if (view != nullptr)
        view->SetScanMode(view_mode(*job));
    if (m_panel != nullptr)
        m_panel->SetPopupText(QWndControl::kPopupScanMode, menu_text(job->GetScanMode()));
}

void QVgVentoraControl::RefreshScanType() {
    if (m_child_windows.job_list != nullptr)
        m_child_windows.job_list->SetScanType(GetScanType());
}

void QVgVentoraControl::RefreshViewUnit() {
    PreviewViewCalls* view = m_child_windows.preview_view();
    CJob* job = GetCurrentJob();
    if (view == nullptr || job == nullptr)
        return;
    const int unit = GetViewUnit();
    // Only the pixel unit needs a resolution to convert with: a 300 dpi job passes 300 for it, and
    // 0 goes with every other unit.
    view->SetUnit(unit, unit == kUnitPixel ? job->GetResolutionDpi() : 0);
}

void QVgVentoraControl::RefreshJobListButtons() {
    JobListWindowCalls* list = m_child_windows.job_list;
    CJob* job = GetCurrentJob();
    if (list == nullptr || job == nullptr || m_job_list == nullptr)
        return;
    list->EnableRenameButton(job->IsScanToFile());
    // The last job cannot be deleted from the button: it is off with one job and on from two.
    list->EnableDeleteButton(m_job_list->GetCount() > 1);
}

void QVgVentoraControl::UpdateDescreenControl() {
    CJob* job = GetCurrentJob();
    if (m_panel == nullptr || job == nullptr)
        return;
    // This writes to the job itself. The earlier choice is not kept here, so leaving line art does
    // not bring it back.
    if (job->IsLineArtMode())
        job->SetDescreenId(job_ids::kDescreenNone);
    m_panel->EnablePopup(QWndControl::kPopupDescreen, !job->IsLineArtMode());
    m_panel->SetPopupText(QWndControl::kPopupDescreen, menu_text(job->GetDescreenId()));
}

// Takes effect only in IPM mode and for a negative; the preset is loaded again on each such call.
// Callers run it before ReprocessPreview() so that the render sees its result.
void QVgVentoraControl::ApplyIpmPreset() {
    CJob* job = GetCurrentJob();
    if (!IsIpmMode() || job == nullptr || !job->IsNegative())
        return;
    m_modules->LoadIpmPreset(*job, 1);
    // The inversion flag is read after the preset is loaded, so a change made by the preset
    // counts. The scan record is rebuilt last, because it has to be made from the tone settings as
    // they are after the reset.
    if (job->GetImageInvert()) {
        job->ResetToneSettings();
        job->BuildScanJob(0);
    }
}

// The commands that act on the data source's windows rather than on a job's
// scan: the preview's zoom, invert, proof and rulers, a duplicated frame,
// help and the about window, and the shortcut menu's show, focus and size
// rows. One table maps each id range to its handler.
#include "source/control/ventora_control.h"

#include <algorithm>

#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "source/control/control_panel.h"
#include "source/jobs/scan_frame.h"
#include "source/twain/shell/about_window.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/shell/online_help.h"
#include "source/twain/text/text_ids.h"

namespace {

constexpr UINT kHelpTopicControl = 4001;

// Half-open test: with left 0 and right 100, x = 99 is inside and x = 100 is not. A rectangle of
// zero width or height therefore contains no point.
bool inside(const RECT& rect, LONG x, LONG y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

}  // namespace

// Defined here, where about_window.h is included, so that delete sees the complete CWndAbout type.
void QVgVentoraControl::AboutCloser::operator()(CWndAbout* about) const { delete about; }

// Scans the table for the range holding the id and passes that id on, so one handler can serve
// several commands: 6883 falls in 6881 to 6886 and reaches enhancement_command as 6883. A result
// of -1 means no row matched, which callers can tell apart from the 0 a handler returns when it
// could not act.
int QVgVentoraControl::DispatchWindowCommand(UINT id) {
    using Handler = int (QVgVentoraControl::*)(UINT);
    // Both ends are inclusive; a single command repeats its id. The ranges don't overlap, so row
    // order doesn't affect which handler runs. Keep that true when adding a row, because the first
    // match wins.
    struct Row {
        UINT first;
        UINT last;
        Handler handler;
    };
    static const Row kRows[] = {
        {6827, 6827, &QVgVentoraControl::zoom_preview},
        {6880, 6880, &QVgVentoraControl::invert_command},
        {6881, 6886, &QVgVentoraControl::enhancement_command},
        {6931, 6931, &QVgVentoraControl::proof_command},
        {6934, 6934, &QVgVentoraControl::proof_closed_command},
        {32801, 32801, &QVgVentoraControl::duplicate_frame},
        {32806, 32806, &QVgVentoraControl::help_command},
        {32808, 32808, &QVgVentoraControl::rulers_command},
        {32809, 32809, &QVgVentoraControl::about_command},
        {32851, 32853, &QVgVentoraControl::toggle_window},
        {32854, 32855, &QVgVentoraControl::focus_window},
        {32856, 32857, &QVgVentoraControl::size_preview_frame},
    };
    for (const Row& row : kRows) {
        if (id >= row.first && id <= row.last)
            return (this->*row.handler)(id);
    }
    return -1;
}

// Reports 1 even when there is no preview view to zoom.
int QVgVentoraControl::zoom_preview(UINT) {
    if (PreviewViewCalls* view = m_child_windows.preview_view())
        view->ZoomTo100();
    return 1;
}

int QVgVentoraControl::invert_command(UINT) {
    CJob* job = GetCurrentJob();
    if (job == nullptr)
        return 0;
    ToggleImageInvert(*job);
    return 1;
}

// Flips the job's flag, then copies the same value into its scan record when there is one, so the
// two agree. Both are written before the preset is applied and the preview reprocessed, and the
// buttons and the job's list row are refreshed last.
void QVgVentoraControl::ToggleImageInvert(CJob& job) {
    const int inverted = job.GetImageInvert() != 0 ? 0 : 1;
    job.SetImageInvert(inverted);
    if (IsVentoraMatchMode())
        CanColorMatchPreview();
    if (ScanJob* record = job.GetScanJob())
        record->Invert = static_cast<uint8_t>(inverted);
    ApplyIpmPreset();
    ReprocessPreview(FALSE);
    RefreshTransformButtons();
    if (m_child_windows.job_list != nullptr)
        m_child_windows.job_list->RefreshJob(job, FALSE, FALSE);
}

int QVgVentoraControl::proof_command(UINT) { return GetCurrentJob() != nullptr ? ShowProof() : 0; }

// Needs a current job, since the pointer is dereferenced unchecked; proof_command tests for it
// first. Returns 1 when the proof opened or there was nothing to proof (line art, empty preview
// image), and 0 when the frame doesn't fit the image or the opener failed.
BOOL QVgVentoraControl::ShowProof() {
    CJob& job = *GetCurrentJob();
    // A line-art scan has no tones to proof.
    if (job.IsLineArtMode())
        return 1;
    const RECT frame = job.GetScanRect();
    const float degrees = job.GetRotation();
    // An unrotated frame is its own bounding box, so the rotation step is skipped.
    RECT bounds = frame;
    if (degrees != 0.0f)
        bounds = CScanFrame(frame, degrees, 1.0f).GetBoundingRect();
    ProofRequest request;
    request.frame = frame;
    request.bounds = bounds;
    // Half the amount by which the bounding box exceeds the frame on each axis, never negative.
    // For a frame 100 wide and 200 high whose bounds are 200 by 100, x is (200 - 100) / 2 = 50,
    // while y would be -50 and becomes 0.
    request.offset.x = std::max<LONG>(0, ((bounds.right - bounds.left) - (frame.right - frame.left)) / 2);
    request.offset.y = std::max<LONG>(0, ((bounds.bottom - bounds.top) - (frame.bottom - frame.top)) / 2);
    // Brings the angle into 0 up to but not including 360: -90 becomes 270, 360 becomes 0 and 725
    // becomes 5. The bounds above were computed from the angle as the job stores it.
    float angle = degrees;
    while (angle < 0.0f)
        angle += 360.0f;
    while (angle >= 360.0f)
        angle -= 360.0f;
    request.degrees = angle;
    request.orientation = job.GetFlipRotateId();
    // A pointer to the member image, not a copy of its pixels.
    request.image = &m_preview_image;

    if (m_preview_image.IsEmpty())
        return 1;
    RECT image_rect{};
    m_preview_image.GetBoundsRect(&image_rect);
    const bool no_pixels = image_rect.right <= image_rect.left || image_rect.bottom <= image_rect.top;
    const RECT preview_area = GetPreviewRect();
    // Both corners must lie inside the preview, its right and bottom edges
    // excluded, or the proof would show pixels nobody scanned.
    if (!inside(preview_area, bounds.left, bounds.top) || no_pixels ||
        !inside(image_rect, bounds.left, bounds.top) || !inside(image_rect, bounds.right, bounds.bottom)) {
        ShowWarning(text::kTextImageInsufficent);
        return 0;
    }
    // Disabled before the opener runs, and left disabled on return if it succeeds.
    EnableAll(FALSE);
    if (!m_proof_opener || m_proof_opener(request) == 0) {
        // Without a proof window nothing keeps the windows disabled.
        EnableAll(TRUE);
        return 0;
    }
    return 1;
}

// The job is copied in m_job_list first, and the list window, if there is one, then gets a row for
// it. That row must be added before it can be selected. The index comes from m_job_list, so the
// window's rows have to follow the same order.
int QVgVentoraControl::duplicate_frame(UINT) {
    if (m_job_list == nullptr || GetCurrentJob() == nullptr)
        return 0;
    CJob* copy = m_job_list->AddCopyOfCurrent();
    if (copy == nullptr)
        return 0;
    if (m_child_windows.job_list != nullptr) {
        m_child_windows.job_list->AddJob(*copy);
        m_child_windows.job_list->SelectJob(m_job_list->IndexOf(copy));
    }
    RedrawFrames(TRUE);
    RefreshJobListButtons();
    if (m_control_panel != nullptr)
        platform::InvalidateRect(m_control_panel, nullptr, TRUE);
    return 1;
}

int QVgVentoraControl::help_command(UINT) {
    ShowHelp(kHelpTopicControl);
    return 1;
}

int QVgVentoraControl::rulers_command(UINT) {
    ToggleRulers();
    return 1;
}

void QVgVentoraControl::ToggleRulers() {
    SetShowRuler(GetShowRuler() != 0 ? 0 : 1);
    RefreshRulers();
}

// The CWndAbout object can outlive its window, so both the pointer and the handle are tested. A
// stale object is replaced, and one whose window still exists is simply shown again.
int QVgVentoraControl::about_command(UINT) {
    // A click closes the window; the next command opens a new one.
    if (m_about == nullptr || !platform::IsWindow(m_about->GetSafeHwnd())) {
        m_about.reset(new CWndAbout);
        if (!m_about->Create(this)) {
            // Dropping the failed object leaves m_about null, so the next command starts afresh.
            m_about.reset();
            return 1;
        }
    }
    platform::ShowWindow(m_about->GetSafeHwnd(), SW_SHOW);
    return 1;
}

// Returns null once the window is gone, even if m_about still holds its object, so callers don't
// receive a dead handle.
HWND QVgVentoraControl::GetAboutWindow() const {
    if (m_about == nullptr || !platform::IsWindow(m_about->GetSafeHwnd()))
        return nullptr;
    return m_about->GetSafeHwnd();
}

// Shared by toggle_window and focus_window, which is why two ids can name one window: 32851
// toggles the control panel and 32854 focuses it. The window behind 32853 has no focus command. A
// new id needs a case here as well as a row in the dispatch table.
HWND QVgVentoraControl::shortcut_window(UINT command) const {
    switch (command) {
    case 32851:
    case 32854:
        return m_control_panel;
    case 32852:
    case 32855:
        return m_job_list_window;
    case 32853:
        return m_info_window;
    default:
        return nullptr;
    }
}

int QVgVentoraControl::toggle_window(UINT id) {
    const HWND window = shortcut_window(id);
    // A stored handle may be null or belong to a destroyed window; either way the command counts
    // as handled and does nothing.
    if (window == nullptr || !platform::IsWindow(window))
        return 1;
    platform::ShowWindow(window, platform::IsWindowVisible(window) ? SW_HIDE : SW_SHOW);
    return 1;
}

int QVgVentoraControl::focus_window(UINT id) {
    const HWND window = shortcut_window(id);
    if (window != nullptr && platform::IsWindow(window))
        platform::SetFocus(window);
    return 1;
}

// The table sends only 32856 and 32857 here, so anything other than 32856 means maximize.
int QVgVentoraControl::size_preview_frame(UINT id) {
    if (m_preview_frame != nullptr && platform::IsWindow(m_preview_frame))
        platform::ShowWindow(m_preview_frame, id == 32856 ? SW_RESTORE : SW_MAXIMIZE);
    return 1;
}

// Falls back to the control itself when the preview frame was not created or has been destroyed.
platform::CWnd* QVgVentoraControl::GetPreviewFrameOrSelf() {
    if (m_preview_frame != nullptr && platform::IsWindow(m_preview_frame))
        return platform::CWnd::FromHandle(m_preview_frame);
    return this;
}

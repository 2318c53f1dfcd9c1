// The Preview command: one engine preview of the preferences' preview area
// at the preview resolution, from a copy of the current job reset to the
// full defaults. The empty image its bands fill and the display buffer are
// made before the engine is asked, so no band can come before them; an
// engine that refuses gets the previous preview and display buffer back.
#include "source/control/ventora_control.h"

#include <unistd.h>

#include "interfaces/status.h"
#include "platform/ui/cursors.h"
#include "source/control/control_window_calls.h"
#include "source/control/preview_notify.h"
#include "source/control/preview_request.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/shell/status_window.h"
#include "source/twain/text/text_ids.h"

namespace {

// The preview image and display buffer as they were before a preview was
// asked for, put back when the engine refuses it.
class KeptPreview {
public:
    explicit KeptPreview(const CImageBuffer& preview) {
        if (!preview.IsEmpty())
            m_preview.CopyFrom(preview);
        const CImageBuffer* display = GetDisplayBuffer();
        if (display != nullptr)
            m_display.CopyFrom(*display);
        m_display_valid = IsDisplayBufferValid();
    }
    void restore(CImageBuffer& preview) const {
        if (m_preview.IsEmpty())
            preview.Create(BufferFileHeader{});
        else
            preview.CopyFrom(m_preview);
        if (m_display.IsEmpty() || !AllocateDisplayBuffer(m_display)) {
            FreeDisplayBuffer();
            return;
        }
        GetDisplayBuffer()->CopyFrom(m_display);
        SetDisplayBufferValid(m_display_valid);
    }

private:
    CImageBuffer m_preview;
    CImageBuffer m_display;
    BOOL m_display_valid = 0;
};

}  // namespace

int QVgVentoraControl::StartPreview() {
    CJob* job = GetCurrentJob();
    if (job == nullptr || m_scan_queue == nullptr)
        return 0;
    // One engine operation at a time; the image stays the engine's until
    // its preview has ended.
    if (m_batch != nullptr || control::IsPreviewActive() || control::IsPreviewRunning())
        return 0;
    platform::CWaitCursor wait;
    const int dpi = GetPreviewDpi() > 0 ? GetPreviewDpi() : 100;

    // A preview always shows the colours of the original: the item is the
    // defaults with the job's original and its forced lens.
    auto item = std::make_unique<CScanQueueItem>(job);
    const int original = job->GetOriginal();
    const bool lens_forced = job->GetLensControl() == job_ids::kLensHighRes;
    item->ResetSettings(TRUE);
    item->SetOriginal(original);
    item->SetLensControl(lens_forced ? job_ids::kLensHighRes : job_ids::kLensMain);
    const RECT area = GetPreviewRect();
    item->SetScanRect(area.left, area.top, area.right, area.bottom);
    item->SetCustomResolution(dpi);
    // The separation program turns negatives itself: it is given the film
    // as a positive transparency.
    if (IsIpmMode() && item->IsNegative())
        item->SetOriginal(job_ids::kTransparencyPositive);
    item->BuildScanJob(0);
    m_scan_queue->Clear();
    CScanQueueItem* previewed = item.get();
    m_scan_queue->Add(std::move(item));

    const RECT frame = previewed->GetScanRect();
    const uint8_t mode = control::PreviewModeByte(*previewed);
    PreviewRequest request = control::MakePreviewRequest(frame, previewed->GetOutputXDpi(),
                                                         previewed->GetOutputYDpi(),
                                                         control::PreviewSource(*previewed), mode);
    const BufferFileHeader header = control::MakePreviewHeader(frame, dpi, mode, m_scan_queue->GetBitsPerSample());
    // A frame narrower than four preview pixels or without a line has
    // nothing a band could fill.
    if (header.bytes_per_line == 0 || header.lines == 0)
        return 0;

    const KeptPreview kept(m_preview_image);
    int failure = 0;
    const bool made = m_preview_image.Create(header, &failure);
    if (made)
        AllocateDisplayBuffer(m_preview_image);
    else
        FreeDisplayBuffer();

    EnableAll(FALSE);
    CDlgStatu* status_window = GetStatusWindow();
    if (status_window != nullptr) {
        status_window->BringWindowToTop();
        status_window->Show(TRUE);
        status_window->SetMessageId(text::kTextMsgScanStatusWarmUp);
    }
    control::BeginPreviewProgress(GetSafeHwnd(), &m_preview_image, frame.right - frame.left,
                                  frame.bottom - frame.top, dpi);
    const int result = m_engine.PreviewAsync(&request, &control::PreviewNotify);
    if (result != status::kOk) {
        control::AbandonPreviewProgress();
        kept.restore(m_preview_image);
        if (status_window != nullptr)
            status_window->Show(FALSE);
        ReportStatus(result);
        EnableAll(TRUE);
        return 0;
    }

    control::SetPreviewRunning(true);
    if (PreviewViewCalls* view = m_child_windows.preview_view())
        view->EnableFrameTimer(FALSE);
    // The kept preview is of the old area: it must not come back at the
    // next enable.
    ::unlink(GetPreviewTempPath().c_str());
    if (!made) {
        if (failure != 0)
            ShowWarning(failure);
        return 0;
    }
    if (PreviewViewCalls* view = m_child_windows.preview_view()) {
        view->SetImage(&m_preview_image);
        view->Redraw();
    }
    if (m_child_windows.job_list != nullptr)
        m_child_windows.job_list->RefreshAllJobs(FALSE);
    return 1;
}

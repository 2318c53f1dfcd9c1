// A preview on the host's thread once it runs: the status window while it
// runs, and the work once it is done: the raw preview file, the image
// library's converted preview, the kept preview file and the film frames.
#include "source/control/ventora_control.h"

#include <algorithm>
#include <climits>

#include "interfaces/engine.h"
#include "interfaces/status.h"
#include "platform/ui/paint.h"
#include "platform/ui/timers.h"
#include "platform/ui/window.h"
#include "source/control/control_window_calls.h"
#include "source/control/preview_notify.h"
#include "source/jobs/job_context.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/shell/engine_status_report.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/shell/status_window.h"
#include "source/twain/text/text_ids.h"

namespace {

// The model whose strip and negative holders are looked at twice.
constexpr int kModelRetryingFrames = 34;
constexpr int kOriginalSlideTray = 32819;
constexpr int kOriginalStripHolder = 32820;

// Status window closed on every way out.
class OwnStatusWindow {
public:
    // Create can fail; the work then goes on without a visible status window.
    explicit OwnStatusWindow(platform::CWnd* parent) : m_window(parent) {
        m_window.SetNoAbort(TRUE);
        if (m_window.Create(CDlgStatu::IDD)) {
            m_window.Show(TRUE);
            m_window.SetMessageId(text::kTextMsgScanStatusProcessing);
        }
    }
    // The handle is null when Create failed, so there is nothing to destroy. Closing here also
    // covers the early return of OnPreviewDone when there is no job.
    ~OwnStatusWindow() {
        if (m_window.GetSafeHwnd() != nullptr)
            m_window.DestroyWindow();
    }
    OwnStatusWindow(const OwnStatusWindow&) = delete;
    OwnStatusWindow& operator=(const OwnStatusWindow&) = delete;

private:
    CDlgStatu m_window;
};

}  // namespace

// Creates the window hidden on first use and keeps it for later calls. A window that could not be
// created is not stored, so the caller gets null, must check for it, and the next call tries
// again.
CDlgStatu* QVgVentoraControl::GetStatusWindow() {
    if (m_status_window == nullptr) {
        auto window = std::make_unique<CDlgStatu>(this);
        if (!window->Create(CDlgStatu::IDD))
            return nullptr;
        window->ShowWindow(SW_HIDE);
        m_status_window = std::move(window);
    }
    return m_status_window.get();
}

BOOL QVgVentoraControl::IsPreviewRunning() const { return control::IsPreviewRunning() ? 1 : 0; }

void QVgVentoraControl::OnPreviewEvent(WPARAM code, LPARAM percent) {
    CDlgStatu* status_window = GetStatusWindow();
    switch (code) {
    case NOTIFY_PREVIEW_START:
        EnableAll(FALSE);
        if (status_window != nullptr) {
            status_window->BringWindowToTop();
            status_window->Show(TRUE);
            status_window->SetMessageId(text::kTextMsgScanStatusWarmUp);
        }
        return;
    case NOTIFY_PREVIEW_DATA:
        if (status_window != nullptr) {
            status_window->BringWindowToTop();
            status_window->SetProgress(static_cast<int>(percent), TRUE);
        }
        return;
    // Every end of the preview lands here, whether done, stopped or failed. Only the window is
    // hidden; the controls disabled at the start are enabled again by OnPreviewDone.
    default:
        if (status_window != nullptr)
            status_window->Show(FALSE);
        return;
    }
}

// Works in a fixed order: the scanned pixels go to the display buffer, the converted ones then
// replace them in the preview image, frames are looked for in the result, and the job list and
// views are refreshed last.
void QVgVentoraControl::OnPreviewDone() {
    OwnStatusWindow status_window(this);

    // The display buffer is made afresh of the finished preview.
    if (GetDisplayBuffer() != nullptr && AllocateDisplayBuffer(m_preview_image))
        GetDisplayBuffer()->CopyPixels(m_preview_image);

    m_engine.SavePreviewForEngine(1);
    // Cleared before the job check, so it happens on every path; StartPreview refuses a new
    // preview while the flag is set.
    control::SetPreviewRunning(false);

    if (m_job_list != nullptr)
        for (int i = 0; i < m_job_list->GetCount(); ++i)
            m_job_list->GetJob(i)->UpdateFilmType();

    CJob* job = GetCurrentJob();
    // Without a job there is nothing to convert, but the controls must still be enabled again.
    if (job == nullptr) {
        EnableAll(TRUE);
        return;
    }
    ScanJob* record = job->GetScanJob();
    // Set before the call and tested after it: a result that comes back as another kind is not
    // copied into the image.
    record->ImageKind = QV_IMAGE_COLOR;
    // For other originals the kept file holds the pixels as scanned. A negative is saved further
    // down instead, after conversion and colour matching.
    if (!job->IsNegative())
        m_preview_image.SaveFile(GetPreviewTempPath().c_str(), nullptr);

    m_engine.ProcessImage(QV_CMD_REFRESH_PREVIEW, record);
    // The converted preview replaces the scanned one; never more than the
    // image library handed back.
    if (record->ImageKind == QV_IMAGE_COLOR && record->DataSize > 0 && record->Data != nullptr &&
        !m_preview_image.IsEmpty()) {
        // The product is taken in 64 bits so that a large image cannot overflow it. With 2544
        // bytes by 1100 lines the image holds 2798400 bytes: a DataSize of 3000000 is cut to that,
        // a smaller one is copied as it is and leaves the remaining lines unchanged.
        const int64_t whole = static_cast<int64_t>(m_preview_image.GetBytesPerLine()) * m_preview_image.GetLines();
        const int64_t bytes = std::min<int64_t>({whole, record->DataSize, INT_MAX});
        m_preview_image.WriteLine(0, record->Data, static_cast<int>(bytes));
    }
    job->SetScanMode(job->GetScanMode());
    UpdateAll(TRUE);

    // The search stands before the window test, so frames are detected even when there is no job
    // list window to refill.
    if (!m_preview_image.IsEmpty() && DetectFramesOfOriginal() != 0 && m_child_windows.job_list != nullptr) {
        m_child_windows.job_list->RemoveAllJobs();
        m_child_windows.job_list->AddAllJobs(*m_job_list);
        RefreshJobInfo();
    }

    // Frame detection can change the job list, so the pointer taken earlier is not relied on from
    // here.
    job = GetCurrentJob();
    if (job != nullptr && IsVentoraMatchMode())
        CanColorMatchPreview();
    if (m_child_windows.job_list != nullptr)
        m_child_windows.job_list->RebuildThumbnails();
    if (job != nullptr && job->IsNegative())
        m_preview_image.SaveFile(GetPreviewTempPath().c_str(), nullptr);
    ReprocessPreview(TRUE);
    if (m_child_windows.job_list != nullptr)
        m_child_windows.job_list->RefreshAllJobs(FALSE);
    RefreshJobListButtons();
    EnableAll(TRUE);
    if (IsFullControlMode())
        AutoAdjustJobs(TRUE);
}

// Maps the job's original to a holder kind and searches the preview for its frames; 32820, for
// example, selects the strip holder. The result is 0 both for an original without a holder and for
// a search that finds nothing, but only the second warns the user.
int QVgVentoraControl::DetectFramesOfOriginal() {
    const CJob* job = GetCurrentJob();
    if (job == nullptr)
        return 0;
    const int original = job->GetOriginal();
    int kind = 0;
    if (IsNegativeHolderId(original))
        kind = holder_types::kNegativeHolder;
    else if (original == kOriginalStripHolder)
        kind = holder_types::kStripHolder;
    else if (original == job_ids::kFrameHolder)
        kind = holder_types::kFrameHolder;
    else if (original == kOriginalSlideTray)
        kind = holder_types::kSlideTray;
    if (kind == 0)
        return 0;
    int found = DetectFrames(kind);
    if (found == 0 && (kind == holder_types::kNegativeHolder || kind == holder_types::kStripHolder) &&
        CScannerModel().GetModelId() == kModelRetryingFrames)
        found = DetectFrames(kind);
    if (found == 0)
        NoFrameWarning(kind, dialog_parent());
    return found;
}

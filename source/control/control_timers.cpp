// OnTimer: the window work the control window's one-shot timers stand for.
// Every timer is killed first, so each arming runs its work once.
#include "source/control/ventora_control.h"

#include <algorithm>

#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "platform/win/memory.h"
#include "source/control/control_timers.h"
#include "source/control/control_window_calls.h"
#include "source/control/preview_notify.h"
#include "source/twain/shell/engine_status_report.h"

namespace {

int clamp(int value, int low, int high) { return std::max(low, std::min(high, value)); }

}  // namespace

void QVgVentoraControl::OnTimer(UINT_PTR id) {
    CJob* job = GetCurrentJob();
    KillTimer(id);
    run_timer(id, job);
    platform::CFrameWnd::OnTimer(id);
}

void QVgVentoraControl::run_timer(UINT_PTR id, CJob* job) {
    switch (id) {
    case control::kTimerHighlight:
    case control::kTimerShadow:
    case control::kTimerGamma:
        if (job != nullptr)
            FixTypedValue(id, *job);
        return;
    case control::kTimerRender:
        if (job != nullptr)
            RenderDisplayBuffer(*job);
        return;
    case control::kTimerFrame:
        if (job == nullptr)
            return;
        AutoAdjustJob(*job);
        if (PreviewViewCalls* view = m_child_windows.preview_view())
            view->DrawFrame(job->GetScanRect(), job->GetRotation());
        return;
    case control::kTimerProofClosed:
        DeleteProofWindow();
        return;
    case control::kTimerPreviewDone:
        // The preview's item is done with: a host that asks now has
        // nothing pending.
        if (m_scan_queue != nullptr)
            m_scan_queue->Clear();
        EnableAll(TRUE);
        if (PreviewViewCalls* view = m_child_windows.preview_view())
            view->EnableFrameTimer(TRUE);
        OnPreviewDone();
        return;
    case control::kTimerPreviewBand: {
        if (m_preview_frame != nullptr && platform::IsWindow(m_preview_frame))
            platform::InvalidateRect(m_preview_frame, nullptr, FALSE);
        PreviewViewCalls* view = m_child_windows.preview_view();
        if (view != nullptr && !m_preview_image.IsEmpty()) {
            RECT area;
            m_preview_image.GetBoundsRect(&area);
            view->RedrawDocRect(area);
        }
        return;
    }
    case control::kTimerShowError:
        ShowEngineStatus(GetErrorCode());
        EnableAll(TRUE);
        return;
    case control::kTimerJobStarted:
        CatchUpDoneJobs();
        // A start seen only after the batch's end has nothing left to show.
        if (m_batch == nullptr || m_batch->ended.load())
            return;
        UpdateAll(TRUE);
        EnableAll(FALSE);
        ReprocessPreview(TRUE);
        m_scanning = 1;
        return;
    case control::kTimerSeparationWarning:
    case control::kTimerSeparationStatus:
        ShowSeparationProgress();
        return;
    case control::kTimerBatchEnded:
        // Ending the batch clears scanning and enables the windows; a
        // batch a disable or enable finished before has left only this
        // late timer, which must not touch the next batch.
        CatchUpDoneJobs();
        FinishBatchIfEnded();
        return;
    default:
        return;
    }
}

void QVgVentoraControl::FixTypedValue(UINT_PTR id, CJob& job) {
    const int channel = job.GetActiveChannel();
    if (id == control::kTimerHighlight && job.IsLineArtMode()) {
        job.SetBrightness(clamp(job.GetBrightness(), -100, 100));
        ShowBrightnessValue();
    } else if (id == control::kTimerHighlight) {
        int& highlight = *job.GetHighlights().At(channel);
        const int shadow = job.GetShadow(channel);
        highlight = highlight <= shadow ? shadow + 1 : std::min(highlight, 255);
        RefreshHighlightValue();
    } else if (id == control::kTimerShadow) {
        int& shadow = *job.GetShadows().At(channel);
        const int highlight = job.GetHighlight(channel);
        shadow = shadow < 0 ? 0 : (shadow >= highlight ? highlight - 1 : shadow);
        RefreshShadowValue();
    } else {
        int& gamma = *job.GetGammas().At(channel);
        gamma = clamp(gamma, 10, 1000);
        RefreshGammaValue();
    }
    ApplyIpmPreset();
    ReprocessPreview(FALSE);
    if (m_child_windows.job_list != nullptr)
        m_child_windows.job_list->RefreshJob(job, FALSE, FALSE);
}

void QVgVentoraControl::RenderDisplayBuffer(CJob& job) {
    if (IsVentoraMatchMode() && CanColorMatchPreview() && m_child_windows.job_list != nullptr)
        m_child_windows.job_list->RefreshAllJobs(FALSE);
    ApplyIpmPreset();
    // The re-render copies the preview into the display buffer and renders
    // it there with the job's settings: once, not again here before it.
    ReprocessPreview(FALSE);
    if (m_child_windows.job_list != nullptr)
        m_child_windows.job_list->RefreshJob(job, FALSE, FALSE);
}

void QVgVentoraControl::CatchUpDoneJobs() {
    control::RunningBatch* batch = m_batch != nullptr ? m_batch.get() : m_finished_batch.get();
    if (batch == nullptr)
        return;
    // The engine counts an entry done by moving on to the next.
    const int done = std::min(batch->position.load(), static_cast<int>(batch->source_jobs.size()));
    while (batch->jobs_done_handled < done)
        OnJobDone(batch->jobs_done_handled++);
}

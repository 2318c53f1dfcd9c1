// The Scan command and the unattended scan of an enable without user
// interface: the job list becomes one engine batch, a header and a chain of
// entries, each with its own copy of its job's scan record.
#include "source/control/ventora_control.h"

#include <algorithm>
#include <cstring>

#include "interfaces/status.h"
#include "platform/ui/message_queue.h"
#include "platform/win/clock.h"
#include "platform/win/profile.h"
#include "platform/win/thread.h"
#include "source/control/file_format_binding.h"
#include "source/control/preview_notify.h"
#include "source/control/scan_notify.h"
#include "source/control/separation_output.h"
#include "source/twain/protocol/app_startup.h"
#include "source/twain/protocol/host_kind.h"
#include "source/twain/protocol/scanner_source.h"
#include "source/control/transfer_block.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/text_ids.h"

namespace {

uint16_t film_type_of(int original, uint16_t kept) {
    switch (original) {
    case 32813: case 32821: return 1;
    case 32814: case 32822: return 2;
    case 32815: case 32823: return 3;
    case 32816: case 32824: return 4;
    case 32817: case 32825: return 5;
    default: break;
    }
    return original >= 32810 && original <= 32825 ? 0 : kept;
}

bool ends_in_separator(const std::string& path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

// Copies a path into a fixed field; false when it would not fit whole,
// since a cut path would send the image somewhere else.
bool copy_path(char* field, size_t size, const std::string& path) {
    if (path.size() >= size)
        return false;
    std::memset(field, 0, size);
    std::memcpy(field, path.data(), path.size());
    return true;
}

// The engine scans a separation job as it lies, untouched: the program
// turns, sharpens and converts it.
void apply_separation_fields(CJob& job, ScanJob& record) {
    record.FilterCode = 0;
    record.OrientationCode = 0;
    record.RotationAngle = 0;
    record.OutputColor = 1;
    record.Invert = static_cast<uint8_t>(job.GetImageInvert() != 0 ? 1 : 0);
    const CScaleInfo& scale = job.GetScaleInfo();
    if (scale.IsActive() && !scale.IsLocked() && record.ScaleX != record.ScaleY && job.GetRotation() != 0.0f)
        record.ScaleX = record.ScaleY = std::max(record.ScaleX, record.ScaleY);
}

}  // namespace

BOOL QVgVentoraControl::IsHighDensityModel() const {
    const CJob* job = GetCurrentJob();
    return CScannerModel().GetProduct().find("Lumora 525") != std::string::npos && job != nullptr &&
           job->GetOriginal() != job_ids::kFlatbed;
}

int QVgVentoraControl::StartScan() {
    if (m_job_list == nullptr || m_scan_queue == nullptr || GetCurrentJob() == nullptr)
        return 0;
    if (m_batch != nullptr)
        return 0;  // one batch at a time; the engine is still on the last one
    // The header counts the jobs in one byte.
    if (m_job_list->GetCount() > kMaxBatchJobs)
        return 0;
    const bool separation = IsIpmMode() != 0;
    if (separation && !CheckSeparationProgram())
        return 0;
    m_finished_batch.reset();
    control::ResetSeparationWait();
    int refusal = 0;
    if (!m_scan_queue->BuildBatch(*m_job_list, &refusal)) {
        if (refusal != 0)
            ShowWarning(refusal);
        return 0;
    }

    EnableAll(FALSE);
    const int count = m_scan_queue->GetCount();
    auto batch = std::make_unique<control::RunningBatch>(static_cast<size_t>(count));
    batch->notify_window = GetSafeHwnd();
    batch->separation = separation;
    if (separation)
        batch->separation_plans.resize(static_cast<size_t>(count));
    const twain::CScannerSource* source = GetScannerSource();
    const bool dururazi_host = source != nullptr && source->GetHostKind() == twain::kHostDururazi;
    const std::string transfer_path = TransferFilePath();
    const int preview_dpi = GetPreviewDpi() > 0 ? GetPreviewDpi() : 100;
    m_host_items.clear();

    // The header counts its entries in a byte; a merged batch has one more
    // entry than the list has jobs.
    if (count > kMaxBatchJobs) {
        m_scan_queue->Clear();
        EnableAll(TRUE);
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        CScanQueueItem* item = m_scan_queue->GetItem(i);
        ScanBatchEntry& entry = *batch->entries[static_cast<size_t>(i)];
        // Settings changed since the record was last built (a capability
        // set on a job that was not current, say) reach the engine too.
        if (IsIpmMode() && item->IsNegative())
            item->ResetToneSettings();
        item->BuildScanJob(0);
        entry.Job = *item->GetScanJob();
        entry.Flag2394 = GetHighDensity() != 0 && IsHighDensityModel() ? 1 : 0;
        // The separation program takes eight bits a sample.
        if (separation)
            item->SetMoreBits(0);
        item->SetOutputBitDepth(&entry.Job);
        entry.Job.OutputResX = static_cast<uint16_t>(item->GetResolutionDpi());
        entry.Job.OutputResY = static_cast<uint16_t>(item->GetResolutionDpi());
        entry.Job.RectUnit = static_cast<uint16_t>(preview_dpi);
        entry.Job.FilmType = film_type_of(item->GetOriginal(), static_cast<uint16_t>(entry.Job.FilmType));

        std::string path = transfer_path;
        uint32_t file_type = QV_FILE_BMP;
        int host_index = -1;
        batch->source_jobs[static_cast<size_t>(i)] = item->GetSourceJob();
        if (item->GetSourceJob() == nullptr) {
            // The merged scan of a batch covers every frame in one pass for
            // the scanner's sake; no one asked for its image, so it goes to
            // the transfer file, which the next host image overwrites, and
            // never to the host or over a user's file.
        } else if (item->IsScanToFile()) {
            path = item->GetJobPath();
            if (!ends_in_separator(path))
                path += '/';
            path += item->GetJobName(TRUE);
            file_type = static_cast<uint32_t>(item->GetOutputFileType());
        } else {
            host_index = static_cast<int>(m_host_items.size());
            m_host_items.push_back(item);
        }
        if (separation) {
            // The engine writes every job to the transfer file; the job's
            // own file, or the image for the host, comes back from the
            // separation program.
            path = transfer_path;
            file_type = QV_FILE_BMP;
        }
        if (!copy_path(entry.OutputPath, sizeof entry.OutputPath, path)) {
            m_host_items.clear();
            m_scan_queue->Clear();
            EnableAll(TRUE);
            ShowWarning(text::kTextDlgTextInvalidPath);
            return 0;
        }
        if (separation)
            apply_separation_fields(*item, entry.Job);
        entry.FileType = file_type;
        const RECT frame = item->GetScanRectInPreviewPixels(TRUE);
        entry.FrameRect[0] = frame.left;
        entry.FrameRect[1] = frame.top;
        entry.FrameRect[2] = frame.right;
        entry.FrameRect[3] = frame.bottom;
        // A separation job reaches the host only from the program's result.
        batch->plans[static_cast<size_t>(i)] =
            control::PlanForJob(*item, preview_dpi, separation ? -1 : host_index);
        // Last: the hand-off may keep the item's output size in percent.
        if (separation)
            batch->separation_plans[static_cast<size_t>(i)] =
                control::PlanSeparationJob(*item, preview_dpi, dururazi_host);
    }
    batch->host_images = static_cast<int>(m_host_items.size());

    CJob& current = *GetCurrentJob();
    batch->header.Source = current.IsNegative() ? QV_SOURCE_NEGATIVE
                           : current.IsTransparency() ? QV_SOURCE_TRANSPARENCY
                                                      : QV_SOURCE_FLATBED;
    batch->header.Mode = GetScanType() == kScanTypeBatch ? QV_BATCH_ONE_SCAN : QV_BATCH_FRAME_BY_FRAME;
    // What the engine will scan, the merged entry of a merged batch
    // included, so that every job's entry is scanned and the batch's end
    // waits for exactly as many job ends as the engine sends.
    batch->header.EntryCount = static_cast<uint8_t>(count);
    batch->header.Quality = GetScanQuality() == 0 ? 1 : 0;

    control::GetTransferHandOver().begin_batch(batch->host_images, platform::GetCurrentThreadId());
    m_batch_pending = batch->host_images;
    m_scan_queue->begin_engine_run();
    control::SetRunningBatch(batch.get());
    m_batch = std::move(batch);
    m_scanning = 1;

    EnableAll(FALSE);
    const int result = m_engine.ScanAsync(&m_batch->header, &control::ScanNotify);
    if (result != status::kOk) {
        control::SetRunningBatch(nullptr);
        m_finished_batch = std::move(m_batch);
        m_scan_queue->end_engine_run();
        m_scanning = 0;
        m_batch_pending = 0;
        m_host_items.clear();
        control::GetTransferHandOver().stop();
        EnableAll(TRUE);
        ReportStatus(result);
        return 0;
    }
    return 1;
}

// The end of a batch, on the host's thread. The records stay until the next
// batch or the engine's release, since the engine's batch thread may still
// be returning through them.
void QVgVentoraControl::OnBatchEnded(int end_code) {
    if (m_batch == nullptr)
        return;
    control::SetRunningBatch(nullptr);
    m_finished_batch = std::move(m_batch);
    m_scanning = 0;
    if (m_scan_queue != nullptr)
        m_scan_queue->end_engine_run();
    if (end_code == 0 && GetCurrentJob() != nullptr)
        SaveSettings(*GetCurrentJob());
    // A failure was shown through timer 1002, armed before the end's.
    EnableAll(TRUE);
}

void QVgVentoraControl::OnJobDone(int position) {
    // The batch's end may have been handled first by a host that finishes
    // batches without pumping.
    control::RunningBatch* batch = m_batch != nullptr ? m_batch.get() : m_finished_batch.get();
    if (batch == nullptr || m_job_list == nullptr || position < 0 ||
        position >= static_cast<int>(batch->source_jobs.size()))
        return;
    // The readouts take the current job's profiles afresh after each scanned
    // item, as after each of the information window's own commands, so a
    // batch never leaves them matched through stale ones.
    if (m_child_windows.info != nullptr)
        m_child_windows.info->SetupPickerMatching();
    CJob* job = batch->source_jobs[static_cast<size_t>(position)];
    // A job deleted meanwhile is not looked at.
    if (job == nullptr || m_job_list->IndexOf(job) < 0)
        return;
    job->SetJobName(m_job_list->MakeUniqueName(job->GetJobPath(), job->GetJobName(TRUE)));
}

void QVgVentoraControl::StopRunningScan() {
    control::CancelSeparationWait();
    control::GetTransferHandOver().stop();
    if (m_batch != nullptr || control::IsPreviewActive())
        m_engine.StopScan();
    m_batch_pending = 0;
    m_host_items.clear();
}

BOOL QVgVentoraControl::WaitForBatchEnd(uint64_t timeout_ms) {
    if (m_batch == nullptr)
        return TRUE;
    const uint64_t deadline = platform::Clock::now_ms() + timeout_ms;
    platform::run_until([this] { return m_batch == nullptr; }, deadline);
    return m_batch == nullptr;
}

CJob* QVgVentoraControl::GetDeliveryJob() {
    const int index = control::GetTransferHandOver().delivered_count();
    if (index >= 0 && index < static_cast<int>(m_host_items.size()))
        return m_host_items[static_cast<size_t>(index)];
    return GetCurrentJob();
}

void QVgVentoraControl::OnImageDelivered() {
    control::GetTransferHandOver().image_delivered();
    if (m_batch_pending > 0)
        --m_batch_pending;
}


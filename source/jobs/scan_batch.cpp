// Turning the job list into the scan queue of one run: one item per job in
// scanning order, an optional merged item in front that covers every frame
// in one pass, and the size checks every item must pass before the engine
// is called.
#include "source/jobs/scan_queue.h"

#include <algorithm>

#include "source/jobs/job_context.h"
#include "source/jobs/job_list.h"
#include "source/jobs/scan_frame.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/text/text_ids.h"
#include "source/twain/common/unit_value.h"

namespace {

enum class BatchKind { kPlain, kMultiFrame, kMerged };

constexpr uint32_t kToFileKey = 0x0F000000u;
constexpr uint32_t kMainLensKey = 0x00F00000u;
constexpr long long kMaxOutputSide = 30000;

uint32_t batch_key(const CJob& job, bool with_lens_and_top) {
    uint32_t key = job.IsScanToFile() ? kToFileKey : 0u;
    if (!with_lens_and_top)
        return key;
    key += job.UsesHighResLens() ? 0u : kMainLensKey;
    key += 0xFFFFFu - static_cast<uint32_t>(job.GetScanRect().top);
    return key;
}

int descending(uint32_t a, uint32_t b) {
    if (a < b)
        return 1;
    if (a > b)
        return -1;
    return 0;
}

RECT united(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT clipped(const RECT& a, const RECT& area) {
    RECT r{std::max(a.left, area.left), std::max(a.top, area.top), std::min(a.right, area.right),
           std::min(a.bottom, area.bottom)};
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

bool is_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Output size in pixels of an item: the pixel output size when one is set,
// else the frame at the output resolution.
void output_pixels(const CJob& job, long long* width, long long* height) {
    const CScaleInfo& scale = job.GetScaleInfo();
    if (scale.IsActive() && scale.GetUnit() == CUnitValue::kPixel) {
        *width = static_cast<long long>(std::min(scale.GetWidth(), 1.0e9f));
        *height = static_cast<long long>(std::min(scale.GetHeight(), 1.0e9f));
        return;
    }
    const RECT frame = job.GetScanRect();
    *width = static_cast<long long>(frame.right - frame.left) * job.GetOutputXDpi() / 1200;
    *height = static_cast<long long>(frame.bottom - frame.top) * job.GetOutputYDpi() / 1200;
}

long long bytes_per_line(CJob& job) {
    const int preview_dpi = std::max(1, jobs::current_environment().preview_dpi);
    const RECT shown = job.GetScanRectInPreviewPixels(TRUE);
    const long long left = static_cast<long long>(shown.left) * 1200 / preview_dpi;
    const long long right = static_cast<long long>(shown.right) * 1200 / preview_dpi;
    long long bytes = (right - left) * job.GetOutputXDpi() / 1200;
    if (job.IsLineArtMode()) {
        bytes = (bytes + 7) / 8 * 8 / 8;
        bytes = bytes / 4 * 4;
    } else if (bytes > 4) {
        bytes = bytes / 4 * 4;
    }
    if (job.IsRgbMode() || job.IsLabMode())
        bytes *= 3;
    else if (job.IsCmykMode())
        bytes *= 4;
    if (job.IsMoreBits())
        bytes *= 2;
    return bytes;
}

}  // namespace

void SortJobPointers(CJob** jobs, int count, JobCompare compare) {
    for (int i = 0; i < count; ++i)
        for (int j = 0; j + 1 < count - i; ++j)
            if (compare(jobs[j], jobs[j + 1]) > 0)
                std::swap(jobs[j], jobs[j + 1]);
}

int CompareBatchOrder(const CJob* a, const CJob* b) {
    return descending(batch_key(*a, true), batch_key(*b, true));
}

int CompareOutputOrder(const CJob* a, const CJob* b) {
    return descending(batch_key(*a, false), batch_key(*b, false));
}

int CScanQueue::BuildBatch(CJobList& list, int* failure_text) {
    *failure_text = 0;
    const jobs::JobEnvironment environment = jobs::current_environment();
    const int count = list.GetCount();
    BatchKind kind = BatchKind::kPlain;
    if (count > 1 && environment.scan_type == 6971)
        kind = CScannerModel().SupportsMultiFrameScan() ? BatchKind::kMultiFrame : BatchKind::kMerged;

    Clear();
    std::vector<std::unique_ptr<CScanQueueItem>> items;
    for (int i = 0; i < count; ++i) {
        CJob* job = list.GetJob(i);
        job->SetStatus(job_ids::kStatusWaiting);
        // Deeper samples only where the operator mode can use them. The job
        // is changed before its item is made, so the item scans as the job
        // now reads.
        if (environment.operator_type != 6940 &&
            (environment.operator_type != 6942 || job->IsLabMode() || job->IsCmykMode()))
            job->SetMoreBits(0);
        auto item = std::make_unique<CScanQueueItem>(job);
        item->SetStatus(job_ids::kStatusWaiting);
        if (environment.operator_type == 6941) {
            item->SetFilterId(job_ids::kFilterNone);
            item->SetMoreBits(0);
        }
        items.push_back(std::move(item));
    }

    std::vector<CJob*> order;
    for (auto& item : items)
        order.push_back(item.get());
    SortJobPointers(order.data(), static_cast<int>(order.size()),
                    kind == BatchKind::kMultiFrame ? CompareBatchOrder : CompareOutputOrder);
    for (CJob* job : order) {
        for (auto& item : items) {
            if (item.get() == job) {
                Add(std::move(item), FALSE);
                break;
            }
        }
    }
    if (kind == BatchKind::kMerged)
        AddMergedItem(&list);
    if (!CheckBatch(&list, failure_text)) {
        Clear();
        return 0;
    }
    m_current = m_items.empty() ? nullptr : m_items.front().get();
    return 1;
}

int CScanQueue::AddMergedItem(CJobList* list) {
    if (m_current == nullptr)
        return 1;
    auto merged = std::make_unique<CScanQueueItem>(*m_current);
    merged->SetSourceJob(nullptr);
    RECT frame = merged->GetScanRect();
    int x = merged->GetOutputXDpi();
    int y = merged->GetOutputYDpi();
    bool descreen = merged->GetDescreenLpi() != 0;

    merged->SetDefaults(FALSE);
    merged->SetScanMode(job_ids::kModeGrey);
    merged->SetRotation(0.0f);
    for (auto& item : m_items) {
        RECT item_frame = item->GetScanRect();
        if (item->GetRotation() != 0.0f)
            item_frame = CScanFrame(item_frame, item->GetRotation(), 0.0f).GetBoundingRect();
        frame = united(frame, item_frame);
        if (item->IsColorMode())
            merged->SetScanMode(job_ids::kModeRgb);
        x = std::max(x, item->GetOutputXDpi());
        y = std::max(y, item->GetOutputYDpi());
        if (item->GetDescreenLpi() != 0)
            descreen = true;
        if (item->IsNegative())
            item->SetOriginal(job_ids::kTransparencyPositive);
        item->SetLensControl(job_ids::kLensMain);
    }
    const RECT area = merged->GetScanArea();
    frame = clipped(frame, area);
    merged->SetScanRect(frame.left, frame.top, frame.right, frame.bottom);

    CScannerModel model;
    if (descreen) {
        x = std::max(x, model.GetMinBatchResolution());
        y = std::max(y, model.GetMinBatchResolution());
    }
    // An optical y resolution of 0 means the scanner did not report one;
    // lowering to it would leave a resolution of 0 to divide by below.
    const int optical_x = model.GetOpticalResolution(FALSE);
    const int optical_y = model.GetOpticalResolutionY(FALSE) > 0 ? model.GetOpticalResolutionY(FALSE)
                                                                  : optical_x;
    x = std::max(1, std::min(x, optical_x));
    y = std::max(1, std::min(y, optical_y));
    if (x == y) {
        merged->SetCustomResolution(x);
    } else {
        CScaleInfo scale;
        scale.SetUnit(CScaleInfo::kUnitPercent);
        if (x > y) {
            merged->SetCustomResolution(y);
            scale.SetHeight(100.0f).SetWidth(static_cast<float>(x) / y * 100.0f);
        } else {
            merged->SetCustomResolution(x);
            scale.SetWidth(100.0f).SetHeight(static_cast<float>(y) / x * 100.0f);
        }
        merged->SetScale(scale);
    }
    // The merged item never shares a job's name.
    if (list != nullptr)
        merged->SetJobName(list->MakeUniqueName(merged->GetJobPath(), merged->GetJobName(TRUE)));
    Add(std::move(merged), TRUE);
    return 1;
}

namespace {

// Line art needs 32 pixels a side, everything else 10.
bool side_large_enough(const CJob* item, bool width_side) {
    if (item == nullptr)
        return false;
    long long width = 0;
    long long height = 0;
    output_pixels(*item, &width, &height);
    return (width_side ? width : height) >= (item->IsLineArtMode() ? 32 : 10);
}

}  // namespace

BOOL CScanQueue::IsCurrentWideEnough() const { return side_large_enough(m_current, true); }

BOOL CScanQueue::IsCurrentHighEnough() const { return side_large_enough(m_current, false); }

int CScanQueue::CheckBatch(CJobList* list, int* failure_text) {
    *failure_text = 0;
    for (auto& item : m_items) {
        m_current = item.get();
        int failure = 0;
        long long width = 0;
        long long height = 0;
        output_pixels(*item, &width, &height);
        if (is_empty(item->GetScanRect()) || !IsCurrentWideEnough() || !IsCurrentHighEnough())
            failure = text::kTextMsgScanAreaTooSmall;
        else if (bytes_per_line(*item) > GetMaxStripBytes())
            failure = text::kTextMsgWidthOutOfRange;
        else if (width > kMaxOutputSide)
            failure = text::kTextMsgWidthOutOfRange;
        else if (height > kMaxOutputSide)
            failure = text::kTextMsgHeightOutOfRange;
        if (failure == 0)
            continue;
        if (item->GetSourceJob() != nullptr && list != nullptr)
            list->SetCurrent(item->GetSourceJob());
        *failure_text = failure;
        return 0;
    }
    return 1;
}

/*
 * Builds the entry chain the engine walks, works out the line sizes its chunks are counted by, and
 * keeps a batch from being freed under a running notification. That last part rests on two atomics
 * shared between threads, the running batch's pointer and a count of open scopes.
 */
#include "source/control/scan_batch_run.h"

#include <chrono>
#include <thread>

#include "source/jobs/job.h"

namespace control {
namespace {

std::atomic<RunningBatch*> g_running{nullptr};
std::atomic<int> g_notifications{0};  // notifications between lookup and return

// How long a batch being freed waits for a notification still inside it.
constexpr auto kNotificationWait = std::chrono::seconds(5);

}  // namespace

void SetRunningBatch(RunningBatch* batch) { g_running = batch; }
RunningBatch* GetRunningBatch() { return g_running.load(); }

NotificationScope::NotificationScope() {
    // Counting comes before the lookup, while the destructor clears the pointer before reading the
    // count. So either this scope finds no batch or the destructor sees it and waits; swapping the
    // two lines would open a gap.
    g_notifications.fetch_add(1);
    m_batch = g_running.load();
}

NotificationScope::~NotificationScope() { g_notifications.fetch_sub(1); }

RunningBatch::~RunningBatch() {
    if (g_running.load() == this)
        g_running = nullptr;
    // The count covers scopes on any batch, and destroying a batch inside a scope would sit out
    // the full wait.
    const auto deadline = std::chrono::steady_clock::now() + kNotificationWait;
    while (g_notifications.load() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

RunningBatch::RunningBatch(size_t count) {
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i)
        entries.push_back(std::make_unique<ScanBatchEntry>());
    // Written as i + 1 < count because count - 1 would wrap round for an empty batch.
    for (size_t i = 0; i + 1 < count; ++i)
        entries[i]->Next = entries[i + 1].get();
    header.FirstEntry = count > 0 ? entries.front().get() : nullptr;
    plans.resize(count);
    source_jobs.resize(count, nullptr);
}

EntryPlan PlanForJob(CJob& job, int preview_dpi, int host_index) {
    EntryPlan plan;
    plan.host_index = host_index;
    plan.rotated90 = job.IsRotated90() != 0;
    plan.line_art = job.IsLineArtMode() != 0;
    const long long dpi = preview_dpi > 0 ? preview_dpi : 100;

    const RECT shown = job.GetScanRectInPreviewPixels(TRUE);
    const long long left = shown.left * 1200LL / dpi;
    const long long right = shown.right * 1200LL / dpi;
    const long long top = shown.top * 1200LL / dpi;
    const long long bottom = shown.bottom * 1200LL / dpi;
    const long long width1200 = right > left ? right - left : 0;
    const long long height1200 = bottom > top ? bottom - top : 0;
    plan.expected_lines = static_cast<uint32_t>((height1200 * dpi / 1200) * job.GetOutputYDpi() / dpi);

    long long pixels = width1200 * job.GetOutputXDpi() / 1200;
    long long bytes = 0;
    uint32_t sample = 1;
    if (plan.line_art) {
        // 301 pixels round up to 38 bytes, then down to 36, giving 288 pixels; fewer than 25
        // pixels give 0 bytes.
        bytes = ((pixels + 7) / 8 * 8) / 8 / 4 * 4;
        pixels = bytes * 8;
    } else {
        // 303 pixels become 300, while 3 stay 3 instead of dropping to 0.
        if (pixels > 4)
            pixels = pixels / 4 * 4;
        if (job.IsRgbMode() || job.IsLabMode())
            sample = 3;
        else if (job.IsCmykMode())
            sample = 4;
        if (job.IsMoreBits())
            sample *= 2;
        bytes = pixels * sample;
    }
    plan.sample_bytes = sample;
    plan.bytes_per_line = static_cast<uint32_t>(bytes);
    plan.pixels_per_line = static_cast<uint32_t>(pixels);
    return plan;
}

}  // namespace control

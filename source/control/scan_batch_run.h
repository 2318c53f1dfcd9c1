// One batch handed to the engine: the header and the chain of entries it
// reads, and what the scan notification needs of each entry, fixed when the
// batch is built so the engine's threads never read the job list or the
// scan queue, which belong to the host's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "interfaces/engine.h"
#include "source/control/separation_output.h"
#include "platform/win/types.h"

class CJob;

namespace control {

// How one entry's image reaches its destination.
struct EntryPlan {
    int host_index = -1;          // the entry's place among the host's images; -1 scanned to a file
    bool rotated90 = false;       // the host receives it turned a quarter
    bool line_art = false;
    uint32_t bytes_per_line = 0;  // of one scanned line; 0 for a frame too narrow to count
    uint32_t pixels_per_line = 0;
    uint32_t expected_lines = 0;  // 0 for an empty frame
    uint32_t sample_bytes = 1;    // bytes per pixel of a delivered line (line art: 1, 8 pixels each)
};

// The line geometry of a job as the engine delivers it: output pixels
// truncated to whole bytes and, above 4 pixels, to a multiple of 4.
EntryPlan PlanForJob(CJob& job, int preview_dpi, int host_index);

class RunningBatch {
public:
    explicit RunningBatch(size_t entries);
    // Waits (boundedly) for notifications still working on a batch: the
    // engine's thread may be returning through it after its end.
    ~RunningBatch();
    RunningBatch(const RunningBatch&) = delete;
    RunningBatch& operator=(const RunningBatch&) = delete;

    ScanBatchHeader header{};
    std::vector<std::unique_ptr<ScanBatchEntry>> entries;
    std::vector<EntryPlan> plans;
    // The job each entry was made from, null for a merged entry; read on
    // the host's thread only.
    std::vector<CJob*> source_jobs;
    int host_images = 0;
    // Separation mode: each entry's hand-off, made when the batch is built.
    bool separation = false;
    std::vector<SeparationPlan> separation_plans;
    // The entries done whose job has moved on to its next output name.
    int jobs_done_handled = 0;
    HWND notify_window = nullptr;  // the control window, for the host-thread work

    // Engine threads only.
    std::atomic<int> position{0};      // the entry being scanned
    std::atomic<uint32_t> lines_received{0};
    std::atomic<bool> ending{false};   // the first end seen; later ones are ignored
    std::atomic<bool> ended{false};    // 213 of the last entry, 214 or an error seen; end_code is set
    std::atomic<int> end_code{0};      // 0 all done, 214 stopped, else the engine's status
};

// The batch the notification works on; set before the engine is called.
void SetRunningBatch(RunningBatch* batch);
RunningBatch* GetRunningBatch();

// A notification's hold on the running batch: taken before the batch is
// looked up, so a batch that is no longer the running one is freed only once
// no notification holds it.
class NotificationScope {
public:
    NotificationScope();
    ~NotificationScope();
    NotificationScope(const NotificationScope&) = delete;
    NotificationScope& operator=(const NotificationScope&) = delete;
    RunningBatch* batch() const { return m_batch; }

private:
    RunningBatch* m_batch;
};

}  // namespace control

// The scan queue of one engine run: copies of the user's jobs that a preview
// or a batch scan works on, in scanning order, with the item being
// transferred as the current one. Each item owns its own copy of the scan
// record (sharing the blocks it points to), so preparing an item for a run
// never rewrites the user's job. Batch building is scan_batch.cpp.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win/types.h"
#include "source/jobs/job.h"

class CJobList;

class CScanQueueItem : public CJob {
public:
    // Default settings, no source job.
    CScanQueueItem();
    explicit CScanQueueItem(CJob* job);
    CScanQueueItem(const CScanQueueItem& item);
    ~CScanQueueItem() override = default;

    // Settings, a copy of the record and the source job of other.
    CScanQueueItem& Assign(const CScanQueueItem& other);
    CJob* GetSourceJob() const { return m_source_job; }
    void SetSourceJob(CJob* job) { m_source_job = job; }
    void ResetSettings(BOOL full) { SetDefaults(full); }

private:
    void take_record_copy(const ScanJob* record);

    CJob* m_source_job = nullptr;
};

// Work files of previews, proofs and the separation hand-off.
std::string GetAlibudaTmpPath();
std::string GetNeloTmpPath();
std::string GetQipmTifPath();

using JobCompare = int (*)(const CJob* a, const CJob* b);
void SortJobPointers(CJob** jobs, int count, JobCompare compare);
int CompareBatchOrder(const CJob* a, const CJob* b);
int CompareOutputOrder(const CJob* a, const CJob* b);

class CScanQueue {
public:
    CScanQueue() = default;
    CScanQueue(const CScanQueue&) = delete;
    CScanQueue& operator=(const CScanQueue&) = delete;
    virtual ~CScanQueue();

    // Takes the item, at the front or the back, and makes it current.
    int Add(std::unique_ptr<CScanQueueItem> item, BOOL at_front = FALSE);
    CScanQueueItem* GetCurrentItem() const { return m_current; }
    // The previous current item; null, with nothing changed, for an item
    // that is not queued.
    CScanQueueItem* SetCurrentItem(CScanQueueItem* item);
    BOOL Contains(const CScanQueueItem* item) const;
    int GetCount() const { return static_cast<int>(m_items.size()); }
    CScanQueueItem* GetItem(int index) const;
    int GetBitsPerSample() const;
    int GetBitsPerPixel() const;
    int GetLinesLeft() const { return m_lines_expected - m_lines_delivered; }
    BOOL IsCancelled() const { return m_cancelled; }
    // Empties the queue, clears the current item and deletes the three work
    // files. Items an engine run may still reach are kept until it ends.
    void Clear();

    // An engine run that reads the items is going on between these; items
    // cleared meanwhile are freed at its end.
    void begin_engine_run();
    void end_engine_run();
    int retired_count() const { return static_cast<int>(m_retired.size()); }

    // Batch building (scan_batch.cpp). A batch that cannot be scanned gives
    // 0 and *failure_text, the text id of the reason, which the caller
    // shows; the job at fault becomes the list's current job.
    int BuildBatch(CJobList& list, int* failure_text);
    int AddMergedItem(CJobList* list);
    int CheckBatch(CJobList* list, int* failure_text);
    BOOL IsCurrentWideEnough() const;
    BOOL IsCurrentHighEnough() const;

private:
    void free_retired();

    std::vector<std::unique_ptr<CScanQueueItem>> m_items;
    CScanQueueItem* m_current = nullptr;
    int m_lines_expected = 0;
    int m_lines_delivered = 0;
    int m_cancelled = 0;
    std::vector<std::unique_ptr<CScanQueueItem>> m_retired;
    int m_engine_runs = 0;
};

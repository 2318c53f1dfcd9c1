/*
 * Copies jobs into queue items and keeps them alive for as long as an engine run may read them. An
 * item takes the job's settings first and then the contents of its record, and remembers the job
 * it came from. The queue owns its items and marks one as current, from which the bit depths are
 * worked out. Clearing moves the items to a retired list, which is emptied once no run is counted,
 * so each begin_engine_run needs its end_engine_run.
 */
#include "source/jobs/scan_queue.h"

#include <unistd.h>

#include "platform/win/paths.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/common/common_helpers.h"

CScanQueueItem::CScanQueueItem() = default;

CScanQueueItem::CScanQueueItem(CJob* job) {
    if (job == nullptr)
        return;
    CopySettings(*job);
    take_record_copy(job->GetScanJob());
    m_source_job = job;
}

CScanQueueItem::CScanQueueItem(const CScanQueueItem& item) : CJob() { Assign(item); }

CScanQueueItem& CScanQueueItem::Assign(const CScanQueueItem& other) {
    if (&other == this)
        return *this;
    CopySettings(other);
    take_record_copy(other.GetScanJob());
    m_source_job = other.m_source_job;
    return *this;
}

// The record's contents, pointers included: the blocks stay shared, the
// fields become the item's own.
void CScanQueueItem::take_record_copy(const ScanJob* record) {
    ScanJob* own = own_scan_job();
    if (record != nullptr && record != own)
        *own = *record;
    SetScanJob(own);
}

// Work files are the user's: they go to the user folder, never the shipped one.
std::string GetAlibudaTmpPath() { return GetUserDir() + "alibuda.tmp"; }
std::string GetNeloTmpPath() { return GetUserDir() + "nelotmp.tmp"; }
std::string GetQipmTifPath() { return GetUserDir() + "QIPM.TIF"; }

CScanQueue::~CScanQueue() {
    Clear();
    m_retired.clear();
}

int CScanQueue::Add(std::unique_ptr<CScanQueueItem> item, BOOL at_front) {
    if (item == nullptr)
        return 0;
    // Taken before the move, which leaves item empty. The pointer stays good when the vector
    // grows, because only the owning pointers move and not the items.
    m_current = item.get();
    if (at_front)
        m_items.insert(m_items.begin(), std::move(item));
    else
        m_items.push_back(std::move(item));
    return 1;
}

CScanQueueItem* CScanQueue::SetCurrentItem(CScanQueueItem* item) {
    if (!Contains(item))
        return nullptr;
    CScanQueueItem* previous = m_current;
    m_current = item;
    return previous;
}

BOOL CScanQueue::Contains(const CScanQueueItem* item) const {
    if (item == nullptr)
        return FALSE;
    for (const auto& queued : m_items)
        if (queued.get() == item)
            return TRUE;
    return FALSE;
}

CScanQueueItem* CScanQueue::GetItem(int index) const {
    return index >= 0 && index < GetCount() ? m_items[index].get() : nullptr;
}

int CScanQueue::GetBitsPerSample() const {
    if (m_current == nullptr)
        return 8;
    if (m_current->IsLineArtMode())
        return 1;
    if (CScannerModel().SupportsMoreBits() && m_current->IsMoreBits())
        return 16;
    return 8;
}

// An RGB item at 16 bits a sample gives 48 and a CMYK item at 8 gives 32. A 256-colour pixel is 8
// bits whatever the sample size.
int CScanQueue::GetBitsPerPixel() const {
    const int bits = GetBitsPerSample();
    if (m_current == nullptr)
        return bits;
    if (m_current->IsRgbMode() || m_current->IsLabMode())
        return 3 * bits;
    if (m_current->IsCmykMode())
        return 4 * bits;
    if (m_current->Is256ColorMode())
        return 8;
    return bits;
}

void CScanQueue::Clear() {
    // A current item that is no longer queued would be read (and freed
    // under its reader) by whoever asks next, so it goes with the items.
    m_current = nullptr;
    for (auto& item : m_items)
        m_retired.push_back(std::move(item));
    m_items.clear();
    if (m_engine_runs == 0)
        free_retired();
    for (const std::string& path : {GetAlibudaTmpPath(), GetNeloTmpPath(), GetQipmTifPath()})
        ::unlink(platform::resolve_path(path).c_str());
}

void CScanQueue::begin_engine_run() { ++m_engine_runs; }

// Runs may overlap: with two counted, the first end frees nothing and the second frees the retired
// items. An end without a begin leaves the count at 0.
void CScanQueue::end_engine_run() {
    if (m_engine_runs > 0)
        --m_engine_runs;
    if (m_engine_runs == 0)
        free_retired();
}

void CScanQueue::free_retired() { m_retired.clear(); }

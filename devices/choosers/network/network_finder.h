// QVNetworkChooser's finder: one UDP discovery per listing. The caller's
// filter goes out as one datagram; every sharing program that hears it
// answers with one record per scanner, and each record is kept with the
// address it came from.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "interfaces/scanner_list.h"

namespace netchooser {

class NetworkScannerFinder {
public:
    NetworkScannerFinder() = default;
    virtual ~NetworkScannerFinder() = default;
    NetworkScannerFinder(const NetworkScannerFinder&) = delete;
    NetworkScannerFinder& operator=(const NetworkScannerFinder&) = delete;

    // *count in: the most records wanted (0 for all that answer in time);
    // out: the records found. The list stays the finder's until the next
    // listing or release. 0, or -4 for a missing list or count.
    int32_t get_scanner_list(const ScannerListFilter* filter, ScannerListRecord** list, int16_t* count);
    // Empties the list; 0.
    int32_t release_scanner_list();

private:
    // The collection stops here: the count is a 16-bit signed value.
    static constexpr size_t kMaxRecords = 32767;

    std::mutex m_mutex;  // one discovery at a time
    std::vector<ScannerListRecord> m_records;
};

NetworkScannerFinder& finder();

}  // namespace netchooser

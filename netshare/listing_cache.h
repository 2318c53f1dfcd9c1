// What a discovery reply tells of this machine (its scanners, its address
// and name), taken once and shared by the requests of a burst: one reply
// thread lists while the others wait for its result, so a burst costs one
// enumeration and one name lookup instead of one per request.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "netshare/host_identity.h"
#include "netshare/local_scanners.h"

namespace netshare {

struct LocalListing {
    ListingResult result = ListingResult::NoLibrary;
    std::vector<ScannerListRecord> records;
    HostIdentity host;
};

class ListingCache {
public:
    explicit ListingCache(uint32_t max_age_ms) : m_max_age_ms(max_age_ms) {}

    // The listing made within the last max_age_ms, else a new one. A
    // listing without the chooser library is never kept, so that each
    // request reports it.
    std::shared_ptr<const LocalListing> get();
    // Listings made so far.
    uint32_t listings() const;

private:
    uint32_t m_max_age_ms;
    mutable std::mutex m_mutex;
    std::shared_ptr<const LocalListing> m_last;
    uint64_t m_made_ms = 0;
    uint32_t m_listings = 0;
};

}  // namespace netshare

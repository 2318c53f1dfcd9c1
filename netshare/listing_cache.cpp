/*
 * Keeps one shared snapshot of the local scanners and makes a new one, under the lock, once the
 * old one has aged out.
 */
#include "netshare/listing_cache.h"

#include "platform/win/clock.h"

namespace netshare {

std::shared_ptr<const LocalListing> ListingCache::get() {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Read before the listing starts, so a slow enumeration counts towards the snapshot's age; a
    // maximum age of 0 never reuses one.
    const uint64_t now = platform::Clock::now_ms();
    if (m_last && now - m_made_ms < m_max_age_ms)
        return m_last;
    auto made = std::make_shared<LocalListing>();
    made->result = list_local_scanners(&made->records);
    if (made->result == ListingResult::Listed && !made->records.empty())
        made->host = this_host();
    ++m_listings;
    if (made->result == ListingResult::NoLibrary) {
        m_last.reset();
        return made;
    }
    m_last = made;
    m_made_ms = now;
    return m_last;
}

uint32_t ListingCache::listings() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_listings;
}

}  // namespace netshare

/*
 * Holds back repeated log lines by remembering recent texts, each with its own window and counts.
 * The class has no lock, so calls on one object must not overlap.
 */
#include "netshare/repeat_limiter.h"

#include <algorithm>

#include "netshare/message_log.h"

namespace netshare {

// Both limits are at least 1: a new text passes at once, and making room always finds an entry to
// drop.
RepeatLimiter::RepeatLimiter(uint32_t burst, uint64_t window_ms, size_t remembered)
    : m_burst(std::max<uint32_t>(burst, 1)), m_window_ms(window_ms), m_remembered(std::max<size_t>(remembered, 1)) {}

void RepeatLimiter::summarise(const Seen& seen, std::vector<std::string>* out) const {
    if (seen.held == 0)
        return;
    // Milliseconds are rounded up to seconds: 1500 gives 2.
    out->push_back("Repeated " + counted(seen.held, "more time") + " within " +
                   std::to_string((m_window_ms + 999) / 1000) + " s: " + seen.text);
}

std::vector<std::string> RepeatLimiter::offer(const std::string& text, uint64_t now_ms) {
    std::vector<std::string> out;
    auto passed = [&](const Seen& s) { return now_ms - s.since_ms >= m_window_ms; };
    // Counts are told before the entries are erased, or they would be lost.
    for (const Seen& s : m_seen)
        if (passed(s))
            summarise(s, &out);
    m_seen.erase(std::remove_if(m_seen.begin(), m_seen.end(), passed), m_seen.end());

    auto found = std::find_if(m_seen.begin(), m_seen.end(), [&](const Seen& s) { return s.text == text; });
    if (found == m_seen.end()) {
        if (m_seen.size() >= m_remembered) {
            // The text seen longest ago makes room, its count told first.
            auto oldest = std::min_element(m_seen.begin(), m_seen.end(),
                                           [](const Seen& a, const Seen& b) { return a.since_ms < b.since_ms; });
            summarise(*oldest, &out);
            m_seen.erase(oldest);
        }
        m_seen.push_back(Seen{text, now_ms, 1, 0});
        out.push_back(text);
        return out;
    }
    // The window runs from the first sighting and is not extended by repeats. With a burst of 3,
    // 200 equal lines let 3 pass and hold 197.
    if (found->passed < m_burst) {
        ++found->passed;
        out.push_back(text);
        return out;
    }
    ++found->held;
    return out;
}

std::vector<std::string> RepeatLimiter::flush() {
    std::vector<std::string> out;
    for (const Seen& s : m_seen)
        summarise(s, &out);
    m_seen.clear();
    return out;
}

}  // namespace netshare

// Which discovery requests the responder answers: never one whose sender
// it cannot or must not answer (itself, a broadcast or multicast address,
// port 0), and not more than a few per sender and a bounded number in all
// within each second, so that the responder cannot be turned into a
// reflector. The gate also counts what it drops, by reason, for the log.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace netshare {

struct DiscoveryLimits {
    // Requests answered at once, each on its own reply thread.
    int reply_threads = 10;
    // One sender may have this many requests answered at once, then one
    // more per interval: a chooser asks once per listing.
    uint32_t source_burst = 4;
    uint32_t source_interval_ms = 500;
    // All senders together, the same way: the bound on what the responder
    // sends when the senders' addresses are forged.
    uint32_t total_burst = 32;
    uint32_t total_interval_ms = 50;
    // The senders remembered; the one heard from longest ago makes room.
    size_t tracked_sources = 256;
    // How often the drop counts are logged while datagrams are dropped.
    uint32_t report_interval_ms = 60000;
    // How long one listing of the local scanners serves later requests.
    uint32_t listing_age_ms = 1000;
};

enum class DropReason : size_t {
    WrongSize,     // not exactly one request long
    Malformed,     // the right size, not a request
    Unanswerable,  // from the responder itself, a group address or port 0
    SenderRate,    // over one sender's rate
    TotalRate,     // over the rate of all senders together
    Busy,          // every reply thread busy
    kCount,
};

class DropCounts {
public:
    void add(DropReason reason) { ++m_counts[static_cast<size_t>(reason)]; }
    uint32_t count(DropReason reason) const { return m_counts[static_cast<size_t>(reason)]; }
    uint64_t total() const;
    void clear() { m_counts = {}; }
    // "3 not of a request's size, 90 over a sender's rate", the reasons
    // that occurred in their order.
    std::string describe() const;

private:
    std::array<uint32_t, static_cast<size_t>(DropReason::kCount)> m_counts{};
};

// A count of tokens that refills one per interval up to its burst.
class TokenBucket {
public:
    TokenBucket(uint32_t burst, uint32_t interval_ms, uint64_t now_ms);
    bool take(uint64_t now_ms);

private:
    void refill(uint64_t now_ms);
    uint32_t m_burst;
    uint32_t m_interval_ms;
    uint32_t m_tokens;
    uint64_t m_refilled_ms;
};

// Whether a reply to address:port (host order) may be sent at all.
// is_this_machine tells the responder's own addresses; it is asked only
// when the port is the responder's own.
bool answerable_sender(uint32_t address, uint16_t port, uint16_t own_port,
                       const std::function<bool(uint32_t)>& is_this_machine);

// The rate limits, on the listener's thread only.
class RequestGate {
public:
    explicit RequestGate(const DiscoveryLimits& limits, uint64_t now_ms = 0);
    // True when a request from address (host order) may be answered now;
    // otherwise *reason says which limit it met.
    bool admit(uint32_t address, uint64_t now_ms, DropReason* reason);
    size_t tracked() const { return m_senders.size(); }

private:
    struct Sender {
        uint32_t address;
        uint64_t last_seen_ms;
        TokenBucket bucket;
    };
    Sender& sender(uint32_t address, uint64_t now_ms);

    DiscoveryLimits m_limits;
    TokenBucket m_total;
    std::vector<Sender> m_senders;
};

}  // namespace netshare

/*
 * Decides which discovery requests may be answered and counts the refused ones. answerable_sender
 * is a stateless address check, while RequestGate keeps one token bucket per remembered address
 * plus one for everybody. A request needs a token from both buckets, and time comes in as an
 * argument, so the caller supplies the clock.
 */
#include "netshare/discovery_gate.h"

#include <algorithm>

namespace netshare {
namespace {

const char* reason_text(DropReason reason) {
    switch (reason) {
    case DropReason::WrongSize: return "not of a request's size";
    case DropReason::Malformed: return "malformed";
    case DropReason::Unanswerable: return "from an address that is never answered";
    case DropReason::SenderRate: return "over a sender's rate";
    case DropReason::TotalRate: return "over the rate of all senders";
    case DropReason::Busy: return "with every reply thread busy";
    case DropReason::kCount: break;
    }
    return "";
}

}  // namespace

uint64_t DropCounts::total() const {
    uint64_t sum = 0;
    for (uint32_t c : m_counts)
        sum += c;
    return sum;
}

std::string DropCounts::describe() const {
    std::string text;
    for (size_t i = 0; i < m_counts.size(); ++i) {
        if (m_counts[i] == 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += std::to_string(m_counts[i]) + " " + reason_text(static_cast<DropReason>(i));
    }
    return text;
}

// Starts full, so a new sender gets its whole burst at once. An interval of 0 becomes 1 because
// refill divides by it.
TokenBucket::TokenBucket(uint32_t burst, uint32_t interval_ms, uint64_t now_ms)
    : m_burst(burst), m_interval_ms(std::max<uint32_t>(interval_ms, 1)), m_tokens(burst), m_refilled_ms(now_ms) {}

void TokenBucket::refill(uint64_t now_ms) {
    if (now_ms <= m_refilled_ms)
        return;
    // With an interval of 500, a last refill at 1000 and now at 2300, two tokens are earned and
    // the refill time moves to 2000, which keeps 300 ms towards the third.
    const uint64_t earned = (now_ms - m_refilled_ms) / m_interval_ms;
    if (earned == 0)
        return;
    // The time of a token not yet earned carries over to the next one.
    m_refilled_ms += earned * m_interval_ms;
    // The sum is made in 64 bits before the cap, so a long idle time cannot wrap the count.
    m_tokens = static_cast<uint32_t>(std::min<uint64_t>(m_burst, m_tokens + earned));
}

bool TokenBucket::take(uint64_t now_ms) {
    refill(now_ms);
    if (m_tokens == 0)
        return false;
    --m_tokens;
    return true;
}

bool answerable_sender(uint32_t address, uint16_t port, uint16_t own_port,
                       const std::function<bool(uint32_t)>& is_this_machine) {
    if (port == 0 || address == 0)
        return false;
    // 224.0.0.0 and above: multicast, reserved and broadcast; one reply
    // there would reach every machine that listens.
    if (address >= 0xE0000000u)
        return false;
    // Answering our own port on this machine would feed the answer back in.
    return !(port == own_port && is_this_machine(address));
}

RequestGate::RequestGate(const DiscoveryLimits& limits, uint64_t now_ms)
    : m_limits(limits), m_total(limits.total_burst, limits.total_interval_ms, now_ms) {
    m_senders.reserve(std::max<size_t>(limits.tracked_sources, 1));
}

RequestGate::Sender& RequestGate::sender(uint32_t address, uint64_t now_ms) {
    for (Sender& s : m_senders)
        if (s.address == address)
            return s;
    const TokenBucket fresh(m_limits.source_burst, m_limits.source_interval_ms, now_ms);
    // A limit of 0 counts as 1, so the search for the oldest entry below has at least one to find.
    if (m_senders.size() < std::max<size_t>(m_limits.tracked_sources, 1)) {
        m_senders.push_back(Sender{address, now_ms, fresh});
        return m_senders.back();
    }
    Sender& oldest = *std::min_element(m_senders.begin(), m_senders.end(), [](const Sender& a, const Sender& b) {
        return a.last_seen_ms < b.last_seen_ms;
    });
    oldest = Sender{address, now_ms, fresh};
    return oldest;
}

// The sender's bucket comes first, so one sender over its rate uses up none of the shared tokens.
// With the default limits, five requests at once from one address give four admissions and one
// SenderRate.
bool RequestGate::admit(uint32_t address, uint64_t now_ms, DropReason* reason) {
    Sender& s = sender(address, now_ms);
    // Refused requests also renew the time, so a sender that keeps asking stays remembered along
    // with its empty bucket.
    s.last_seen_ms = now_ms;
    if (!s.bucket.take(now_ms)) {
        *reason = DropReason::SenderRate;
        return false;
    }
    if (!m_total.take(now_ms)) {
        *reason = DropReason::TotalRate;
        return false;
    }
    return true;
}

}  // namespace netshare

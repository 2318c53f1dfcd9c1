// CDiscoveryResponder: answers each discovery request on the UDP discovery
// port with one datagram per scanner attached here, in the protocol's
// discovery form, with this machine's address and host name filled in. Each
// admitted request is answered on a reply thread of its own, a bounded
// number at once; the filter a request carries is not applied. What is
// answered at all is decided by discovery_request.h and discovery_gate.h.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "netshare/discovery_gate.h"
#include "netshare/listing_cache.h"
#include "platform/win/unique_handle.h"

namespace netshare {

class CDiscoveryResponder {
public:
    // address: dotted IPv4 text to bind, "" for every local address.
    CDiscoveryResponder(uint16_t port, std::string address, DiscoveryLimits limits = {});
    ~CDiscoveryResponder();
    CDiscoveryResponder(const CDiscoveryResponder&) = delete;
    CDiscoveryResponder& operator=(const CDiscoveryResponder&) = delete;

    // OpenSocket then Run: 0 after Stop, or the socket error code (errno)
    // when the socket cannot be created or bound.
    int32_t Start();
    int32_t OpenSocket();
    int32_t Run();
    // From any thread: ends Run and waits a bounded time for the reply
    // threads to finish. Returns 0.
    int32_t Stop();

    // The bound port once OpenSocket succeeded (0 before).
    uint16_t bound_port() const { return m_bound_port.load(); }
    // Reply threads running now.
    int reply_threads() const;
    // Requests admitted, and datagrams dropped, since the start.
    uint32_t admitted_requests() const { return m_admitted.load(); }
    uint32_t dropped(DropReason reason) const;
    // Listings of the local scanners made for replies.
    uint32_t listings() const { return m_listing->listings(); }

    // What the reply threads share with the responder, which may go first.
    struct ReplyCounter {
        std::mutex mutex;
        std::condition_variable idle;
        int running = 0;
    };

private:
    // Judges one datagram; true when a reply thread should answer it.
    bool admit(const uint8_t* data, size_t full_size, uint32_t address, uint16_t port);
    void drop(DropReason reason);
    void start_reply(int fd, uint32_t address, uint16_t port);
    // Logs the drops counted since the last report when one is due (or
    // when forced). Returns how long until a report is due, 0 when none is
    // pending.
    uint32_t report_drops(bool force);

    uint16_t m_port;
    std::string m_address;
    DiscoveryLimits m_limits;
    std::atomic<bool> m_stop{false};
    std::mutex m_socket_mutex;
    platform::UniqueFd m_socket;
    platform::UniqueFd m_wake_read;
    platform::UniqueFd m_wake_write;
    std::atomic<uint16_t> m_bound_port{0};
    std::atomic<uint32_t> m_admitted{0};
    // Counted on the listener's thread; read by any.
    mutable std::mutex m_drops_mutex;
    DropCounts m_drops_total;
    DropCounts m_drops_unreported;
    uint64_t m_last_report_ms = 0;
    std::shared_ptr<ReplyCounter> m_replies = std::make_shared<ReplyCounter>();
    std::shared_ptr<ListingCache> m_listing;
};

// One request's answer, on the calling thread: every scanner of listing to
// the requester, through socket (which the call closes).
void DiscoveryReplyThread(platform::UniqueFd socket, const LocalListing& listing, uint32_t requester_address,
                          uint16_t requester_port);

}  // namespace netshare

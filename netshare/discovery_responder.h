// CDiscoveryResponder: answers each discovery request on the UDP discovery
// port with one datagram per scanner attached here, in the protocol's
// discovery form, with this machine's address and host name filled in. Each
// request is answered on a reply thread of its own, a bounded number at
// once; the filter a request carries is not applied.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/win/unique_handle.h"

namespace netshare {

class CDiscoveryResponder {
public:
    // address: dotted IPv4 text to bind, "" for every local address.
    CDiscoveryResponder(uint16_t port, std::string address, int reply_limit);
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
    // Requests dropped because every reply thread was busy.
    uint32_t dropped_requests() const { return m_dropped.load(); }

    // What the reply threads share with the responder, which may go first.
    struct ReplyCounter {
        std::mutex mutex;
        std::condition_variable idle;
        int running = 0;
    };

private:
    uint16_t m_port;
    std::string m_address;
    int m_reply_limit;
    std::atomic<bool> m_stop{false};
    std::mutex m_socket_mutex;
    platform::UniqueFd m_socket;
    platform::UniqueFd m_wake_read;
    platform::UniqueFd m_wake_write;
    std::atomic<uint16_t> m_bound_port{0};
    std::atomic<uint32_t> m_dropped{0};
    std::shared_ptr<ReplyCounter> m_replies = std::make_shared<ReplyCounter>();
};

// One request's answer, on the calling thread: every local scanner to the
// requester, through socket (which the call closes).
void DiscoveryReplyThread(platform::UniqueFd socket, uint32_t requester_address, uint16_t requester_port);

}  // namespace netshare

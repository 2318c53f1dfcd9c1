// One TCP endpoint of the network scanning protocol: the client connects to
// the command and data ports, the server listens and accepts its client.
// Failures become the system's network status codes; receives deliver
// exactly the length asked for. Every wait is bounded by a time-out of the
// object or ends when another thread closes the socket.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/win/unique_handle.h"

namespace net {

// Whether Listen lets the port be bound again while old connections of an
// earlier session linger (the per-session data port).
enum class ReuseAddress { No, Yes };

// How the last Receive ended.
enum class ReceiveEnd {
    Complete,
    PeerClosed,  // the peer closed the connection (or it was shut down here)
    TimedOut,    // a wait for more bytes or the receive deadline ran out
    Failed,      // no connection, or the connection failed
};

class CNetSocket {
public:
    static constexpr int kInvalidSocket = -1;

    CNetSocket() = default;
    // Closes whatever the owner left open.
    virtual ~CNetSocket();
    CNetSocket(const CNetSocket&) = delete;
    CNetSocket& operator=(const CNetSocket&) = delete;

    // Server. type 1 is a stream socket. address: dotted IPv4 text, or null
    // for every local address. 0, -50 (no socket, listen failed), -59 (bind).
    [[nodiscard]] int8_t Listen(int32_t type, uint16_t port, const char* address = nullptr);
    [[nodiscard]] int8_t Bind(uint16_t port, const char* address);
    [[nodiscard]] int8_t StartListening();
    // Waits for a client (up to the accept time-out, or until
    // CloseListener); with flag 1 the connection becomes the data socket.
    // Returns the accepted socket or kInvalidSocket. With another flag the
    // caller owns the returned descriptor.
    int Accept(int32_t flag);

    // Client. No name lookup: address is dotted IPv4 text. 0, -50, -51.
    [[nodiscard]] int8_t OpenConnection(const char* address, uint16_t port, uint32_t unused);
    [[nodiscard]] int8_t Connect(uint16_t port, const char* address);

    // Sends all of *length bytes; 0 with *length the count sent, else
    // *length and the result become -52 (or -55 when out of buffer space).
    [[nodiscard]] int32_t Send(const void* data, int32_t* length);
    // Receives exactly *length bytes; 0 with *length unchanged, else -100
    // with *length = -52 (peer closed, failure or time-out).
    [[nodiscard]] int32_t Receive(void* buffer, int32_t* length);
    // Four bytes in network order; 0xFFFFFFFF when the receive fails.
    uint32_t ReceiveLong();

    // Client end: shuts the data socket down, discards what is still
    // pending, closes it. Returns false.
    bool Shutdown();
    // Server end: closes the data socket; 1 when closing failed, else 0.
    int32_t CloseData();
    // Server: shuts the listening socket down (waking Accept) and closes it.
    bool CloseListener();
    // Closes the socket; true when there was one to close.
    bool Close();

    // Time-outs in milliseconds on the injectable clock; 0 waits without
    // limit. A receive's time-out bounds each wait for more bytes.
    void set_receive_timeout(uint32_t ms) { m_receive_timeout_ms = ms; }
    void set_send_timeout(uint32_t ms) { m_send_timeout_ms = ms; }
    void set_accept_timeout(uint32_t ms) { m_accept_timeout_ms = ms; }
    void set_connect_timeout(uint32_t ms) { m_connect_timeout_ms = ms; }
    void set_reuse_address(ReuseAddress reuse) { m_reuse_address = reuse; }
    // A time on the injectable clock by which every Receive must be done,
    // however the bytes trickle in; 0 for none. A receive time-out still
    // bounds each wait within it.
    void set_receive_deadline(uint64_t deadline_ms) { m_receive_deadline_ms = deadline_ms; }
    uint64_t receive_deadline() const { return m_receive_deadline_ms; }
    ReceiveEnd last_receive_end() const { return m_last_receive_end; }

    // The port the listening (else the data) socket is bound to; 0 if none.
    uint16_t local_port() const;
    // IPv4 address of the data socket's peer in host order; 0 if none.
    uint32_t peer_address() const;
    // Bytes waiting to be received on the data socket (0 if none).
    int32_t pending_bytes() const;
    // Bytes the last Shutdown read and dropped.
    uint32_t discarded_on_shutdown() const { return m_discarded; }

private:
    // A socket another thread may close while this one waits on it: users
    // hold a lease; closing shuts the socket down (which wakes them), waits
    // for them to leave, and only then releases the descriptor.
    struct Endpoint {
        platform::UniqueFd fd;
        int users = 0;
    };
    class Lease;

    enum class WakeAccept { No, Yes };
    platform::UniqueFd take_for_close(Endpoint& endpoint, WakeAccept wake);
    void install(Endpoint& endpoint, platform::UniqueFd fd);
    int8_t create_socket(Endpoint& endpoint, int32_t type);

    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    // The socket that was created: the listener of a server.
    Endpoint m_socket;
    // The socket data go over: the accepted connection, or the client's own.
    Endpoint m_data;
    // Wakes a waiting Accept when the listener closes.
    platform::UniqueFd m_wake_read;
    platform::UniqueFd m_wake_write;
    // Descriptors whose users did not leave in time; closed at the end.
    std::vector<platform::UniqueFd> m_orphans;

    uint32_t m_receive_timeout_ms = 0;
    uint32_t m_send_timeout_ms = 0;
    uint32_t m_accept_timeout_ms = 0;
    uint32_t m_connect_timeout_ms = 0;
    uint64_t m_receive_deadline_ms = 0;
    ReceiveEnd m_last_receive_end = ReceiveEnd::Complete;
    ReuseAddress m_reuse_address = ReuseAddress::No;
    uint32_t m_discarded = 0;
};

}  // namespace net

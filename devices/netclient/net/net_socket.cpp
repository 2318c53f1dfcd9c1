#include "devices/netclient/net/net_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <utility>

#include "devices/netclient/net/socket_wait.h"
#include "interfaces/status.h"
#include "platform/win/clock.h"

namespace net {
namespace {

constexpr int8_t kOk = 0;
constexpr int8_t kNoSocket = static_cast<int8_t>(status::kNetworkDown);            // -50
constexpr int8_t kNoConnection = static_cast<int8_t>(status::kNetUnreachable);     // -51
constexpr int32_t kTransferFailed = status::kNetDroppedConnection;                 // -52
constexpr int32_t kNoBufferSpace = status::kNetNoBufferSpace;                      // -55
constexpr int8_t kBindFailed = static_cast<int8_t>(status::kNetTooManyReferences); // -59
constexpr int32_t kReceiveFailed = -100;

// The largest signed 32-bit backlog: the kernel trims it to its own limit.
constexpr int kBacklog = INT_MAX;
// Closing waits this long for the threads it woke to leave the socket;
// they leave at once, since a shut-down socket answers every wait.
constexpr auto kLeaveTimeout = std::chrono::seconds(2);
constexpr size_t kDrainChunk = 4096;

bool parse_address(const char* address, in_addr* out) {
    if (address == nullptr)
        return false;
    return ::inet_pton(AF_INET, address, out) == 1;
}

// A raw read's reply, the largest message, is a chunk of up to a megabyte
// or two, and the peer sends nothing more until it is acknowledged. With
// buffers that hold a whole reply the sender hands it over in one call and
// the receiver takes it in a few, instead of both trading it window by
// window. The system trims the size to its own limit.
constexpr int kStreamBufferBytes = 4 << 20;

// Every message goes out in one send and the peer answers before the next,
// so holding a small send back for the peer's acknowledgement (which it
// delays in turn) only adds a round of waiting to each exchange.
void send_at_once(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Set before the connection is made (an accepted socket takes its
// listener's), so the window the peers agree on can use the whole buffer.
void size_stream_buffers(int fd) {
    const int bytes = kStreamBufferBytes;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

bool set_blocking(int fd, bool blocking) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return false;
    const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return ::fcntl(fd, F_SETFL, wanted) == 0;
}

}  // namespace

// Holds an endpoint's descriptor open while a wait or transfer uses it.
class CNetSocket::Lease {
public:
    Lease(CNetSocket& owner, Endpoint& endpoint) : m_owner(owner), m_endpoint(endpoint) {
        std::lock_guard<std::mutex> guard(m_owner.m_mutex);
        m_fd = m_endpoint.fd.get();
        if (m_fd >= 0)
            ++m_endpoint.users;
    }
    ~Lease() {
        if (m_fd < 0)
            return;
        std::lock_guard<std::mutex> guard(m_owner.m_mutex);
        --m_endpoint.users;
        m_owner.m_idle.notify_all();
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    int fd() const { return m_fd; }

private:
    CNetSocket& m_owner;
    Endpoint& m_endpoint;
    int m_fd = kInvalidSocket;
};

CNetSocket::~CNetSocket() = default;

platform::UniqueFd CNetSocket::take_for_close(Endpoint& endpoint, WakeAccept wake) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The wake pipe is read under the lock: Listen may be making a new one
    // on another thread.
    const int wake_fd = wake == WakeAccept::Yes ? m_wake_write.get() : -1;
    platform::UniqueFd fd = std::move(endpoint.fd);
    if (!fd.valid() || endpoint.users == 0)
        return fd;
    // Wake every thread waiting on it before the descriptor goes, so none
    // can touch a number the system has handed out again.
    ::shutdown(fd.get(), SHUT_RDWR);
    if (wake_fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake_fd, &byte, 1);
    }
    if (!m_idle.wait_for(lock, kLeaveTimeout, [&] { return endpoint.users == 0; })) {
        m_orphans.push_back(std::move(fd));
        return {};
    }
    return fd;
}

void CNetSocket::install(Endpoint& endpoint, platform::UniqueFd fd) {
    std::lock_guard<std::mutex> guard(m_mutex);
    platform::UniqueFd old = std::exchange(endpoint.fd, std::move(fd));
    if (!old.valid() || endpoint.users == 0)
        return;  // an old descriptor nobody uses closes here
    ::shutdown(old.get(), SHUT_RDWR);
    m_orphans.push_back(std::move(old));
}

int8_t CNetSocket::create_socket(Endpoint& endpoint, int32_t type) {
    platform::UniqueFd fd(::socket(AF_INET, type | SOCK_CLOEXEC, 0));
    if (!fd.valid())
        return kNoSocket;
    if (type == SOCK_STREAM)
        size_stream_buffers(fd.get());
    install(endpoint, std::move(fd));
    return kOk;
}

int8_t CNetSocket::Listen(int32_t type, uint16_t port, const char* address) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return kNoSocket;
    {
        // Another thread may be closing the listener, which wakes a waiting
        // Accept through this pipe.
        std::lock_guard<std::mutex> guard(m_mutex);
        m_wake_read.reset(pipe_fds[0]);
        m_wake_write.reset(pipe_fds[1]);
    }

    if (create_socket(m_socket, type) != kOk)
        return kNoSocket;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Accept waits in poll; a non-blocking listener never blocks in
        // accept when a connection vanishes between the two.
        if (!set_blocking(m_socket.fd.get(), false))
            return kNoSocket;
        if (m_reuse_address == ReuseAddress::Yes) {
            const int on = 1;
            if (::setsockopt(m_socket.fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
                return kNoSocket;
        }
    }
    if (Bind(port, address) != kOk)
        return kBindFailed;
    return StartListening();
}

int8_t CNetSocket::Bind(uint16_t port, const char* address) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (address != nullptr && !parse_address(address, &local.sin_addr))
        return kBindFailed;
    std::lock_guard<std::mutex> guard(m_mutex);
    if (!m_socket.fd.valid())
        return kBindFailed;
    if (::bind(m_socket.fd.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return kBindFailed;
    return kOk;
}

int8_t CNetSocket::StartListening() {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (!m_socket.fd.valid() || ::listen(m_socket.fd.get(), kBacklog) != 0)
        return kNoSocket;
    return kOk;
}

int CNetSocket::Accept(int32_t flag) {
    Lease lease(*this, m_socket);
    if (lease.fd() < 0)
        return kInvalidSocket;
    for (;;) {
        if (wait_for_socket(lease.fd(), POLLIN, m_accept_timeout_ms, m_wake_read.get()) != SocketWait::Ready)
            return kInvalidSocket;
        sockaddr_in peer{};
        socklen_t peer_length = sizeof peer;
        const int fd = ::accept4(lease.fd(), reinterpret_cast<sockaddr*>(&peer), &peer_length, SOCK_CLOEXEC);
        if (fd < 0) {
            // The client gave up between the wake-up and the accept.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED)
                continue;
            return kInvalidSocket;
        }
        send_at_once(fd);
        if (flag == 1)
            install(m_data, platform::UniqueFd(fd));
        return fd;
    }
}

int8_t CNetSocket::OpenConnection(const char* address, uint16_t port, uint32_t unused) {
    if (create_socket(m_socket, SOCK_STREAM) != kOk)
        return kNoSocket;
    return Connect(port, address);
}

int8_t CNetSocket::Connect(uint16_t port, const char* address) {
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    if (!parse_address(address, &remote.sin_addr))
        return kNoConnection;

    int fd = kInvalidSocket;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        fd = m_socket.fd.get();
    }
    if (fd < 0 || !set_blocking(fd, false))
        return kNoConnection;
    // A connect that the network never answers would otherwise hold the
    // caller for the system's full retry period.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
        if (errno != EINPROGRESS && errno != EINTR)
            return kNoConnection;
        if (wait_for_socket(fd, POLLOUT, m_connect_timeout_ms) != SocketWait::Ready)
            return kNoConnection;
        int error = 0;
        socklen_t error_length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &error_length) != 0 || error != 0)
            return kNoConnection;
    }
    if (!set_blocking(fd, true))
        return kNoConnection;
    send_at_once(fd);

    // The connected socket is the one data go over.
    platform::UniqueFd connected;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        connected = std::move(m_socket.fd);
    }
    install(m_data, std::move(connected));
    return kOk;
}

int32_t CNetSocket::Send(const void* data, int32_t* length) {
    if (length == nullptr)
        return kTransferFailed;
    const int32_t total = *length;
    if (total < 0 || (total > 0 && data == nullptr)) {
        *length = kTransferFailed;
        return kTransferFailed;
    }
    Lease lease(*this, m_data);
    if (lease.fd() < 0) {
        *length = kTransferFailed;
        return kTransferFailed;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    int32_t sent = 0;
    // One message, but the stream may take it in parts: keep going until
    // all of it is out or the connection fails.
    while (sent < total) {
        if (wait_for_socket(lease.fd(), POLLOUT, m_send_timeout_ms) != SocketWait::Ready) {
            *length = kTransferFailed;
            return kTransferFailed;
        }
        const ssize_t n = ::send(lease.fd(), bytes + sent, static_cast<size_t>(total - sent),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            const int32_t code = (errno == ENOBUFS || errno == ENOMEM) ? kNoBufferSpace : kTransferFailed;
            *length = code;
            return code;
        }
        sent += static_cast<int32_t>(n);
    }
    *length = sent;
    return kOk;
}

int32_t CNetSocket::Receive(void* buffer, int32_t* length) {
    if (length == nullptr)
        return kReceiveFailed;
    const int32_t total = *length;
    if (total <= 0)
        return kOk;
    Lease lease(*this, m_data);
    const auto fail = [&](ReceiveEnd end) {
        m_last_receive_end = end;
        *length = kTransferFailed;
        return kReceiveFailed;
    };
    if (buffer == nullptr || lease.fd() < 0)
        return fail(ReceiveEnd::Failed);
    auto* bytes = static_cast<uint8_t*>(buffer);
    int32_t received = 0;
    while (received < total) {
        uint32_t wait_ms = m_receive_timeout_ms;
        if (m_receive_deadline_ms != 0) {
            const uint64_t now = platform::Clock::now_ms();
            if (now >= m_receive_deadline_ms)
                return fail(ReceiveEnd::TimedOut);
            const uint64_t left = m_receive_deadline_ms - now;
            if (wait_ms == 0 || left < wait_ms)
                wait_ms = static_cast<uint32_t>(std::min<uint64_t>(left, UINT32_MAX));
        }
        // Take what has already arrived first: a large reply is mostly
        // waiting in the buffer, and asking whether it is costs a call per
        // piece. Only an empty buffer waits, within the same bounds.
        const ssize_t n = ::recv(lease.fd(), bytes + received, static_cast<size_t>(total - received), MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const SocketWait waited = wait_for_socket(lease.fd(), POLLIN, wait_ms);
            if (waited == SocketWait::TimedOut)
                return fail(ReceiveEnd::TimedOut);
            if (waited != SocketWait::Ready)
                return fail(ReceiveEnd::Failed);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            return fail(ReceiveEnd::PeerClosed);
        if (n < 0)
            return fail(ReceiveEnd::Failed);
        received += static_cast<int32_t>(n);
    }
    m_last_receive_end = ReceiveEnd::Complete;
    return kOk;
}

uint32_t CNetSocket::ReceiveLong() {
    uint8_t bytes[4];
    int32_t length = sizeof bytes;
    if (Receive(bytes, &length) != kOk)
        return 0xFFFFFFFFu;
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | uint32_t{bytes[3]};
}

bool CNetSocket::Shutdown() {
    const platform::UniqueFd fd = take_for_close(m_data, WakeAccept::No);
    if (!fd.valid())
        return false;
    ::shutdown(fd.get(), SHUT_RDWR);
    // Read what is still pending so the close ends the connection cleanly
    // instead of resetting it.
    m_discarded = 0;
    int pending = 0;
    if (::ioctl(fd.get(), FIONREAD, &pending) == 0 && pending > 0) {
        uint8_t scratch[kDrainChunk];
        size_t remaining = static_cast<size_t>(pending);
        while (remaining > 0) {
            const ssize_t n = ::recv(fd.get(), scratch, std::min(remaining, sizeof scratch), MSG_DONTWAIT);
            if (n <= 0)
                break;
            remaining -= static_cast<size_t>(n);
            m_discarded += static_cast<uint32_t>(n);
        }
    }
    return false;
}

int32_t CNetSocket::CloseData() {
    platform::UniqueFd fd = take_for_close(m_data, WakeAccept::No);
    if (!fd.valid())
        return 1;
    return ::close(fd.release()) == 0 ? 0 : 1;
}

bool CNetSocket::CloseListener() {
    const platform::UniqueFd fd = take_for_close(m_socket, WakeAccept::Yes);
    if (fd.valid())
        ::shutdown(fd.get(), SHUT_RDWR);
    return true;
}

bool CNetSocket::Close() {
    platform::UniqueFd fd = take_for_close(m_socket, WakeAccept::Yes);
    if (!fd.valid())
        fd = take_for_close(m_data, WakeAccept::No);
    if (!fd.valid())
        return false;
    return ::close(fd.release()) == 0;
}

uint16_t CNetSocket::local_port() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    const int fd = m_socket.fd.valid() ? m_socket.fd.get() : m_data.fd.get();
    sockaddr_in local{};
    socklen_t local_length = sizeof local;
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_length) != 0)
        return 0;
    return ntohs(local.sin_port);
}

uint32_t CNetSocket::peer_address() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    sockaddr_in peer{};
    socklen_t peer_length = sizeof peer;
    if (!m_data.fd.valid() || ::getpeername(m_data.fd.get(), reinterpret_cast<sockaddr*>(&peer), &peer_length) != 0)
        return 0;
    return ntohl(peer.sin_addr.s_addr);
}

int32_t CNetSocket::pending_bytes() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    int pending = 0;
    if (!m_data.fd.valid() || ::ioctl(m_data.fd.get(), FIONREAD, &pending) != 0)
        return 0;
    return pending;
}

}  // namespace net

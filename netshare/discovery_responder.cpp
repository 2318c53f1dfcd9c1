#include "netshare/discovery_responder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "devices/netclient/net/wire_codec.h"
#include "netshare/host_identity.h"
#include "netshare/loc_text.h"
#include "netshare/local_scanners.h"
#include "netshare/message_log.h"
#include "netshare/nud_records.h"
#include "netshare/text_ids.h"

namespace netshare {
namespace {

constexpr auto kStopWait = std::chrono::seconds(5);

}  // namespace

CDiscoveryResponder::CDiscoveryResponder(uint16_t port, std::string address, int reply_limit)
    : m_port(port), m_address(std::move(address)), m_reply_limit(reply_limit) {}

CDiscoveryResponder::~CDiscoveryResponder() {
    Stop();
}

int32_t CDiscoveryResponder::Start() {
    const int32_t opened = OpenSocket();
    if (opened != 0)
        return opened;
    return Run();
}

int32_t CDiscoveryResponder::OpenSocket() {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return errno;
    platform::UniqueFd wake_read(pipe_fds[0]);
    platform::UniqueFd wake_write(pipe_fds[1]);
    platform::UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!fd.valid())
        return errno;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(m_port);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!m_address.empty() && ::inet_pton(AF_INET, m_address.c_str(), &local.sin_addr) != 1)
        return EINVAL;
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return errno;
    socklen_t length = sizeof local;
    if (::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&local), &length) == 0)
        m_bound_port = ntohs(local.sin_port);
    std::lock_guard<std::mutex> guard(m_socket_mutex);
    m_socket = std::move(fd);
    m_wake_read = std::move(wake_read);
    m_wake_write = std::move(wake_write);
    return 0;
}

int32_t CDiscoveryResponder::Run() {
    int fd;
    int wake;
    {
        std::lock_guard<std::mutex> guard(m_socket_mutex);
        fd = m_socket.get();
        wake = m_wake_read.get();
    }
    if (fd < 0)
        return EBADF;
    while (!m_stop) {
        pollfd waits[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (m_stop || (waits[1].revents & POLLIN))
            break;
        uint8_t request[net::wire::kScannerListFilterSize];
        sockaddr_in sender{};
        socklen_t sender_length = sizeof sender;
        const ssize_t got = ::recvfrom(fd, request, sizeof request, MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&sender), &sender_length);
        if (got < 0)
            continue;
        std::shared_ptr<ReplyCounter> counter = m_replies;
        {
            std::lock_guard<std::mutex> guard(counter->mutex);
            if (counter->running >= m_reply_limit) {
                ++m_dropped;
                continue;
            }
            ++counter->running;
        }
        // The reply job owns a descriptor of its own, so it never sends on a
        // number the responder has already closed.
        platform::UniqueFd reply_socket(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
        const uint32_t address = ntohl(sender.sin_addr.s_addr);
        const uint16_t port = ntohs(sender.sin_port);
        try {
            std::thread([counter, socket = std::move(reply_socket), address, port]() mutable {
                DiscoveryReplyThread(std::move(socket), address, port);
                std::lock_guard<std::mutex> guard(counter->mutex);
                --counter->running;
                counter->idle.notify_all();
            }).detach();
        } catch (const std::system_error&) {
            std::lock_guard<std::mutex> guard(counter->mutex);
            --counter->running;
        }
    }
    return 0;
}

int32_t CDiscoveryResponder::Stop() {
    m_stop = true;
    {
        std::lock_guard<std::mutex> guard(m_socket_mutex);
        if (m_wake_write.valid()) {
            const char byte = 1;
            [[maybe_unused]] const ssize_t written = ::write(m_wake_write.get(), &byte, 1);
        }
    }
    std::unique_lock<std::mutex> lock(m_replies->mutex);
    m_replies->idle.wait_for(lock, kStopWait, [this] { return m_replies->running == 0; });
    return 0;
}

int CDiscoveryResponder::reply_threads() const {
    std::lock_guard<std::mutex> guard(m_replies->mutex);
    return m_replies->running;
}

void DiscoveryReplyThread(platform::UniqueFd socket, uint32_t requester_address, uint16_t requester_port) {
    std::vector<ScannerListRecord> records;
    const ListingResult listed = list_local_scanners(&records);
    if (listed == ListingResult::NoLibrary) {
        CLocText texts;
        show_message("Network Scanning", texts.text(MainWindowErrorDllNotFound));
        return;
    }
    if (listed != ListingResult::Listed || records.empty() || !socket.valid())
        return;
    const HostIdentity host = this_host();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(requester_port);
    to.sin_addr.s_addr = htonl(requester_address);
    for (ScannerListRecord& record : records) {
        set_field(record.ServerAddress, sizeof record.ServerAddress, host.address);
        set_field(record.ServerHostName, sizeof record.ServerHostName, host.host_name);
        const net::wire::ScannerListRecordBytes bytes =
            net::wire::encode_scanner_list_record(record, net::wire::RecordChannel::Discovery);
        // A failed send skips this record only.
        (void)::sendto(socket.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to),
                       sizeof to);
    }
}

}  // namespace netshare

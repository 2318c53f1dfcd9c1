#include "devices/choosers/network/network_finder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>


#include "devices/choosers/network/discovery_reply.h"
#include "devices/netclient/net/net_settings.h"
#include "devices/netclient/net/socket_wait.h"
#include "devices/netclient/net/wire_records.h"
#include "interfaces/device_module.h"
#include "platform/win/clock.h"
#include "platform/win/unique_handle.h"

namespace netchooser {
namespace {

using namespace net::wire;

// The pause before the socket closes, in which late answers still reach a
// socket that exists rather than drawing port-unreachable replies.
constexpr uint32_t kClosingPauseMs = 300;

// Receives one datagram within timeout_ms. Returns its full length (even
// when longer than the buffer), or -1 when none came or the receive failed.
ssize_t receive_datagram(int fd, uint8_t* buffer, size_t size, uint32_t timeout_ms, sockaddr_in* sender) {
    if (net::wait_for_socket(fd, POLLIN, timeout_ms) != net::SocketWait::Ready)
        return -1;
    socklen_t sender_length = sizeof *sender;
    return ::recvfrom(fd, buffer, size, MSG_TRUNC | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(sender),
                      &sender_length);
}

}  // namespace

NetworkScannerFinder& finder() {
    static NetworkScannerFinder instance;
    return instance;
}

int32_t NetworkScannerFinder::get_scanner_list(const ScannerListFilter* filter, ScannerListRecord** list,
                                                int16_t* count) {
    if (list == nullptr || count == nullptr)
        return QVD_BAD_ARGUMENT;
    std::lock_guard<std::mutex> guard(m_mutex);
    const net::NetSettings settings = net::read_net_settings();
    const size_t limit = *count > 0 ? static_cast<size_t>(*count) : kMaxRecords;

    // The caller's filter is encoded into the datagram; it is never changed.
    const ScannerListFilter empty{};
    const ScannerListFilterBytes request = encode_scanner_list_filter(filter != nullptr ? *filter : empty);

    platform::UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(settings.discovery_port);
    const int on = 1;
    const bool sent =
        socket.get() >= 0 && ::inet_pton(AF_INET, settings.discovery_address.c_str(), &destination.sin_addr) == 1 &&
        ::setsockopt(socket.get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0 &&
        ::sendto(socket.get(), request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&destination),
                 sizeof destination) == static_cast<ssize_t>(request.size());
    if (!sent) {
        // Nothing went out: the caller's list and count stay as they were.
        platform::Sleep(kClosingPauseMs);
        return QVD_OK;
    }

    std::vector<ScannerListRecord> found;
    while (found.size() < limit) {
        uint8_t reply[kScannerListRecordSize];
        sockaddr_in sender{};
        const ssize_t length =
            receive_datagram(socket.get(), reply, sizeof reply, settings.discovery_timeout_ms, &sender);
        ScannerListRecord record{};
        if (length < 0 ||
            !parse_discovery_reply(reply, static_cast<size_t>(length), ntohl(sender.sin_addr.s_addr), &record))
            break;
        found.push_back(record);
    }
    m_records = std::move(found);
    *list = m_records.empty() ? nullptr : m_records.data();
    *count = static_cast<int16_t>(m_records.size());
    platform::Sleep(kClosingPauseMs);
    return QVD_OK;
}

int32_t NetworkScannerFinder::release_scanner_list() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_records.clear();
    m_records.shrink_to_fit();
    return QVD_OK;
}

}  // namespace netchooser

/*
 * Runs a loop that waits on a UDP socket and a wake pipe, checks each datagram for form, sender
 * and rate, and gives those that pass to detached reply threads. OpenSocket must succeed before
 * Run. The rate gate is local to Run, while drop counts are shared under m_drops_mutex. Reply
 * threads hold shared pointers to the counter and the listing cache, not to the responder, so they
 * may outlive it. Stop sets a flag that is not cleared again, so a stopped responder cannot be run
 * a second time.
 */
#include "netshare/discovery_responder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "devices/netclient/net/socket_wait.h"
#include "devices/netclient/net/wire_codec.h"
#include "netshare/discovery_request.h"
#include "netshare/host_identity.h"
#include "netshare/loc_text.h"
#include "netshare/message_log.h"
#include "netshare/nud_records.h"
#include "netshare/text_ids.h"
#include "platform/win/clock.h"

namespace netshare {
namespace {

constexpr auto kStopWait = std::chrono::seconds(5);

}  // namespace

CDiscoveryResponder::CDiscoveryResponder(uint16_t port, std::string address, DiscoveryLimits limits)
    : m_port(port),
      m_address(std::move(address)),
      m_limits(limits),
      m_listing(std::make_shared<ListingCache>(limits.listing_age_ms)) {}

// Stop wakes Run but does not wait for it to return, so a thread that is inside Run must have left
// it before the object is destroyed.
CDiscoveryResponder::~CDiscoveryResponder() {
    Stop();
}

int32_t CDiscoveryResponder::Start() {
    const int32_t opened = OpenSocket();
    if (opened != 0)
        return opened;
    return Run();
}

// Everything is built in locals and moved into the members after bind has worked, so a failure
// leaves the member descriptors as they were. Address text that is not dotted IPv4 gives EINVAL.
int32_t CDiscoveryResponder::OpenSocket() {
    int pipe_fds[2];
    // The pipe does not block, so Stop cannot hang on its write even if the pipe is full.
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
    // With port 0 the system picks the port. Reading it back matters beyond bound_port(), since
    // admit compares each sender's port with it.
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
        // The numbers are copied so that the lock is free during the wait; Stop needs the same
        // lock to write its wake byte.
        std::lock_guard<std::mutex> guard(m_socket_mutex);
        fd = m_socket.get();
        wake = m_wake_read.get();
    }
    if (fd < 0)
        return EBADF;
    {
        std::lock_guard<std::mutex> guard(m_drops_mutex);
        m_last_report_ms = platform::Clock::now_ms();
    }
    RequestGate gate(m_limits, platform::Clock::now_ms());
    while (!m_stop) {
        // Without drops to report the wait has no end but a stop.
        const net::SocketWait waited = net::wait_for_socket(fd, POLLIN, report_drops(false), wake);
        if (m_stop || waited == net::SocketWait::Woken)
            break;
        // Going round again calls report_drops, which logs the report that has now come due.
        if (waited == net::SocketWait::TimedOut)
            continue;
        if (waited == net::SocketWait::Failed)
            return errno;
        // One byte more than a request, so the full size is known anyway.
        uint8_t request[net::wire::kScannerListFilterSize + 1];
        sockaddr_in sender{};
        socklen_t sender_length = sizeof sender;
        // MSG_TRUNC returns the datagram's real length: one of 500 bytes gives 500 although the
        // buffer is smaller, and is judged WrongSize. MSG_DONTWAIT keeps a readiness that has gone
        // stale from blocking the loop where the wake pipe is not watched.
        const ssize_t got = ::recvfrom(fd, request, sizeof request, MSG_DONTWAIT | MSG_TRUNC,
                                       reinterpret_cast<sockaddr*>(&sender), &sender_length);
        if (got < 0)
            continue;
        const uint32_t address = ntohl(sender.sin_addr.s_addr);
        const uint16_t port = ntohs(sender.sin_port);
        // Form and sender are judged before the rate, so a datagram refused here spends no token.
        if (!admit(request, static_cast<size_t>(got), address, port))
            continue;
        DropReason limited = DropReason::kCount;
        if (!gate.admit(address, platform::Clock::now_ms(), &limited)) {
            drop(limited);
            continue;
        }
        start_reply(fd, address, port);
    }
    // Forced, so that drops counted since the last report are not lost at a stop.
    report_drops(true);
    return 0;
}

// The filter is decoded to validate the datagram and then discarded.
bool CDiscoveryResponder::admit(const uint8_t* data, size_t full_size, uint32_t address, uint16_t port) {
    ScannerListFilter filter{};
    switch (check_discovery_request(data, full_size, &filter)) {
    case DatagramVerdict::WrongSize: drop(DropReason::WrongSize); return false;
    case DatagramVerdict::Malformed: drop(DropReason::Malformed); return false;
    case DatagramVerdict::Request: break;
    }
    const uint16_t own_port = m_bound_port.load();
    if (!answerable_sender(address, port, own_port, is_this_machine)) {
        drop(DropReason::Unanswerable);
        return false;
    }
    return true;
}

void CDiscoveryResponder::drop(DropReason reason) {
    std::lock_guard<std::mutex> guard(m_drops_mutex);
    m_drops_total.add(reason);
    m_drops_unreported.add(reason);
}

uint32_t CDiscoveryResponder::dropped(DropReason reason) const {
    std::lock_guard<std::mutex> guard(m_drops_mutex);
    return m_drops_total.count(reason);
}

// The result is the next wait's time limit. With an interval of 60000 and the last report at 0, a
// pending drop at 45000 gives 15000.
uint32_t CDiscoveryResponder::report_drops(bool force) {
    std::string line;
    {
        std::lock_guard<std::mutex> guard(m_drops_mutex);
        if (m_drops_unreported.total() == 0)
            return 0;
        const uint64_t now = platform::Clock::now_ms();
        const uint64_t due = m_last_report_ms + m_limits.report_interval_ms;
        if (!force && now < due)
            return static_cast<uint32_t>(std::min<uint64_t>(due - now, UINT32_MAX));
        // Seconds are rounded up: 60001 ms is written as 61 s, and a report after 1 ms as 1 s
        // rather than 0.
        line = "Discovery dropped " + counted(m_drops_unreported.total(), "datagram") + " in " +
               std::to_string((now - m_last_report_ms + 999) / 1000) + " s: " + m_drops_unreported.describe();
        m_drops_unreported.clear();
        m_last_report_ms = now;
    }
    // Logged after the lock is released, so writing the log does not hold up readers of the
    // counts.
    log_message(line);
    return 0;
}

void CDiscoveryResponder::start_reply(int fd, uint32_t address, uint16_t port) {
    std::shared_ptr<ReplyCounter> counter = m_replies;
    {
        std::lock_guard<std::mutex> guard(counter->mutex);
        if (counter->running >= m_limits.reply_threads) {
            // This takes m_drops_mutex while the counter's mutex is held. Code that needs both
            // must keep that order to avoid a deadlock. The refused request has already spent its
            // tokens.
            drop(DropReason::Busy);
            return;
        }
        // The slot is taken before the thread exists, so the next datagram already sees it in use.
        ++counter->running;
    }
    ++m_admitted;
    // The reply job owns a descriptor of its own, so it never sends on a
    // number the responder has already closed.
    platform::UniqueFd reply_socket(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    std::shared_ptr<ListingCache> listing = m_listing;
    try {
        // The thread captures copies and no this, since it may run on after the responder is gone.
        std::thread([counter, listing, socket = std::move(reply_socket), address, port]() mutable {
            const std::shared_ptr<const LocalListing> local = listing->get();
            DiscoveryReplyThread(std::move(socket), *local, address, port);
            std::lock_guard<std::mutex> guard(counter->mutex);
            --counter->running;
            counter->idle.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // No thread could be started, so the slot is given back; otherwise each such failure would
        // lower the number of replies possible at once.
        std::lock_guard<std::mutex> guard(counter->mutex);
        --counter->running;
    }
}

int32_t CDiscoveryResponder::Stop() {
    // The flag is set before the byte is written. If Run has just tested the flag and is about to
    // wait, the byte stays in the pipe and ends that wait at once.
    m_stop = true;
    {
        std::lock_guard<std::mutex> guard(m_socket_mutex);
        if (m_wake_write.valid()) {
            const char byte = 1;
            [[maybe_unused]] const ssize_t written = ::write(m_wake_write.get(), &byte, 1);
        }
    }
    std::unique_lock<std::mutex> lock(m_replies->mutex);
    // The wait ends after kStopWait even if replies are still running, and the result is 0 either
    // way.
    m_replies->idle.wait_for(lock, kStopWait, [this] { return m_replies->running == 0; });
    return 0;
}

int CDiscoveryResponder::reply_threads() const {
    std::lock_guard<std::mutex> guard(m_replies->mutex);
    return m_replies->running;
}

void DiscoveryReplyThread(platform::UniqueFd socket, const LocalListing& listing, uint32_t requester_address,
                          uint16_t requester_port) {
    if (listing.result == ListingResult::NoLibrary) {
        CLocText texts;
        show_message("Network Scanning", texts.text(MainWindowErrorDllNotFound));
        return;
    }
    // The socket is invalid when duplicating the descriptor failed; the request then goes
    // unanswered.
    if (listing.result != ListingResult::Listed || listing.records.empty() || !socket.valid())
        return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(requester_port);
    to.sin_addr.s_addr = htonl(requester_address);
    // Each record is copied because the listing is const and may be in use by other reply threads
    // while the address and name are filled in.
    for (ScannerListRecord record : listing.records) {
        set_field(record.ServerAddress, sizeof record.ServerAddress, listing.host.address);
        set_field(record.ServerHostName, sizeof record.ServerHostName, listing.host.host_name);
        const net::wire::ScannerListRecordBytes bytes =
            net::wire::encode_scanner_list_record(record, net::wire::RecordChannel::Discovery);
        // A failed send skips this record only.
        (void)::sendto(socket.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to),
                       sizeof to);
    }
}

}  // namespace netshare

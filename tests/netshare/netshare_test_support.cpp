#include "tests/netshare/netshare_test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <thread>

#include "devices/netclient/net/wire_codec.h"
#include "netshare/local_scanners.h"
#include "netshare/password_entry.h"
#include "simulated/scanner/chart.h"

namespace netshare_test {

const char kSimScannerIni[] =
    "[Service]\nBackend=Simulated\n"
    "[Device 0]\nModel=Lumora 525\nConnection=IEEE1394\nUniqueId=0C0DE50005100000\n"
    "Description=Lumora 525\nManufacturer=NELO\nUnitAttentionAfterReset=0\n"
    "[Device 1]\nModel=Lumora 800\nConnection=SCSI\nPath=0\nTarget=3\nLun=0\n"
    "Description=Lumora 800\nManufacturer=NELO\nUnitAttentionAfterReset=0\n";

const char kModuleIni[] =
    "[FIREWIRE]\nLLMODULE =QVFireWire.dll\n"
    "[SCSI]\nLLMODULE =QVScsi.dll\n";

namespace {

constexpr int kFirstAnswerWaitMs = 3000;

const char* const kLibraries[] = {"libQVLocalChooser.so", "libSetupApi.so",   "libCfgMgr32.so",
                                  "libSTI.so",            "libQVFireWire.so", "libQVScsi.so",
                                  "libSimScanner.so"};

}  // namespace

SystemFolder::SystemFolder(bool with_modules) {
    // The program run from this folder finds it where it lies.
    ::unsetenv("VENTORA_HOME");
    (void)m_folder.copy_platform_libraries(VENTORA_SYSTEM_DIR);
    for (const char* name : kLibraries)
        if (with_modules || std::strcmp(name, "libQVLocalChooser.so") != 0)
            (void)copy_library(name);
    (void)m_folder.write_file("SimScanner.ini", kSimScannerIni);
    (void)m_folder.write_file("NeloModules.ini", kModuleIni);
    (void)m_folder.copy_in(std::string(VENTORA_SYSTEM_DIR) + "RurOrer.loc", "RurOrer.loc");
}

bool SystemFolder::copy_library(const std::string& name) {
    return m_folder.copy_in(std::string(VENTORA_SYSTEM_DIR) + name, name);
}

bool write_program_ports(SystemFolder& folder, uint16_t command_port, uint16_t data_port, uint16_t discovery_port) {
    return folder.folder().write_file("NetScan.ini", "[NetScan]\nCommandPort=" + std::to_string(command_port) +
                                                         "\nDataPort=" + std::to_string(data_port) +
                                                         "\nDiscoveryPort=" + std::to_string(discovery_port) + "\n");
}

std::vector<ScannerListRecord> local_scanners() {
    std::vector<ScannerListRecord> records;
    (void)netshare::list_local_scanners(&records);
    return records;
}

netshare::UserRecord account(const std::string& name, const std::string& password, uint16_t permissions) {
    netshare::UserRecord user;
    netshare::set_field(user.user_name, sizeof user.user_name, name);
    (void)netshare::make_digest_entry(password, user.password, 4);
    user.permissions = permissions;
    return user;
}

netshare::ScannerRecord scanner(const std::string& id, std::vector<std::string> sharing) {
    netshare::ScannerRecord record;
    netshare::set_field(record.name, sizeof record.name, "Scanner " + id);
    netshare::set_field(record.id_text, sizeof record.id_text, id);
    record.sharing_list = std::move(sharing);
    return record;
}

netshare::ServerSettings loopback_settings() {
    netshare::ServerSettings s;
    s.bind_address = "127.0.0.1";
    s.net.command_port = 0;
    s.net.data_port = 0;
    s.net.discovery_port = 0;
    s.data_connection_wait_ms = 400;
    s.transfer_timeout_ms = 400;
    s.login_timeout_ms = 1000;
    s.request_timeout_ms = 400;
    return s;
}

uint16_t free_port(int type) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0;
    ::close(fd);
    return bound ? ntohs(local.sin_port) : 0;
}

bool eventually(const std::function<bool()>& pred, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

Requester::Requester(const std::string& address) : m_address(address) {
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    if (::inet_pton(AF_INET, address.c_str(), &from.sin_addr) != 1 ||
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

Requester::~Requester() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool Requester::send_request(uint16_t port, uint32_t vendor) {
    ScannerListFilter filter{};
    filter.NetworkFlag = 1;
    filter.VendorId = vendor;
    const net::wire::ScannerListFilterBytes bytes = net::wire::encode_scanner_list_filter(filter);
    return send(port, bytes.data(), bytes.size());
}

bool Requester::send(uint16_t port, const void* data, size_t size) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::sendto(m_fd, data, size, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) == static_cast<ssize_t>(size);
}

std::vector<std::vector<uint8_t>> Requester::replies(int quiet_ms) {
    // A responder that never falls quiet still lets the test go on.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::vector<uint8_t>> got;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd wait{m_fd, POLLIN, 0};
        if (::poll(&wait, 1, quiet_ms) <= 0)
            return got;
        std::vector<uint8_t> datagram(65536);
        const ssize_t n = ::recv(m_fd, datagram.data(), datagram.size(), 0);
        if (n < 0)
            return got;
        datagram.resize(static_cast<size_t>(n));
        got.push_back(std::move(datagram));
    }
    return got;
}

BurstOutcome send_burst(uint16_t port, int count, uint8_t network, size_t scanners, int quiet_ms) {
    std::vector<std::unique_ptr<Requester>> requesters;
    for (int i = 0; i < count; ++i)
        requesters.push_back(std::make_unique<Requester>("127." + std::to_string(network) + "." +
                                                         std::to_string(i / 250) + "." + std::to_string(1 + i % 250)));
    for (const auto& r : requesters)
        if (!r->valid() || !r->send_request(port))
            return BurstOutcome{0, static_cast<size_t>(count)};

    std::vector<pollfd> waits;
    for (const auto& r : requesters)
        waits.push_back(pollfd{r->fd(), POLLIN, 0});
    std::vector<std::vector<size_t>> sizes(requesters.size());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The first answer may wait for a listing of the scanners; after it the
    // answers come close together.
    int wait_ms = kFirstAnswerWaitMs;
    while (std::chrono::steady_clock::now() < deadline) {
        for (pollfd& w : waits)
            w.revents = 0;
        if (::poll(waits.data(), waits.size(), wait_ms) <= 0)
            break;
        wait_ms = quiet_ms;
        for (size_t i = 0; i < waits.size(); ++i) {
            if ((waits[i].revents & POLLIN) == 0)
                continue;
            uint8_t datagram[2048];
            const ssize_t n = ::recv(waits[i].fd, datagram, sizeof datagram, MSG_DONTWAIT);
            if (n >= 0)
                sizes[i].push_back(static_cast<size_t>(n));
        }
    }
    BurstOutcome outcome;
    for (const std::vector<size_t>& got : sizes) {
        if (got.empty())
            continue;
        const bool whole = got.size() == scanners &&
                           std::all_of(got.begin(), got.end(), [](size_t n) { return n == 192; });
        ++(whole ? outcome.answered : outcome.partial);
    }
    return outcome;
}

std::vector<DatagramCase> datagram_cases(size_t scanners) {
    ScannerListFilter filter{};
    filter.NetworkFlag = 1;
    const net::wire::ScannerListFilterBytes request = net::wire::encode_scanner_list_filter(filter);
    const std::vector<uint8_t> exact(request.begin(), request.end());
    std::vector<uint8_t> unknown_type = exact;
    unknown_type[7] = 7;  // connection type 7
    std::vector<uint8_t> unterminated = exact;
    std::fill(unterminated.begin() + 16, unterminated.begin() + 48, 'V');  // vendor text fills its field
    std::vector<uint8_t> longer = exact;
    longer.push_back(0);
    std::vector<uint8_t> largest(65507, 0);
    std::copy(exact.begin(), exact.end(), largest.begin());
    return {
        {"0 bytes", {}, 0},
        {"1 byte", {1}, 0},
        {"79 bytes", std::vector<uint8_t>(exact.begin(), exact.end() - 1), 0},
        {"80 bytes", exact, scanners * 192},
        {"81 bytes", longer, 0},
        {"65507 bytes, a request at its head", largest, 0},
        {"a reply record sent back", std::vector<uint8_t>(192, 0), 0},
        {"80 bytes, unknown connection type", unknown_type, 0},
        {"80 bytes, vendor text without its end", unterminated, 0},
    };
}

size_t bytes_answered(uint16_t port, const std::vector<uint8_t>& datagram, const std::string& address) {
    Requester requester(address);
    if (!requester.send(port, datagram.data(), datagram.size()))
        return SIZE_MAX;
    size_t bytes = 0;
    for (const std::vector<uint8_t>& reply : requester.replies(300))
        bytes += reply.size();
    return bytes;
}

namespace {

uint16_t ones_complement_sum(const uint8_t* data, size_t size, uint32_t sum = 0) {
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += (uint32_t{data[i]} << 8) | data[i + 1];
    if (size % 2)
        sum += uint32_t{data[size - 1]} << 8;
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(sum);
}

}  // namespace

bool send_forged(uint32_t from_address, uint16_t from_port, uint32_t to_address, uint16_t to_port,
                 const std::vector<uint8_t>& payload) {
    const int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_RAW);
    if (fd < 0)
        return false;
    std::vector<uint8_t> packet(20 + 8 + payload.size(), 0);
    uint8_t* ip = packet.data();
    ip[0] = 0x45;                                          // version 4, 5 words of header
    net::wire::put_u16_be(ip + 2, static_cast<uint16_t>(packet.size()));
    ip[8] = 64;                                            // time to live
    ip[9] = IPPROTO_UDP;
    net::wire::put_u32_be(ip + 12, from_address);
    net::wire::put_u32_be(ip + 16, to_address);
    net::wire::put_u16_be(ip + 10, static_cast<uint16_t>(~ones_complement_sum(ip, 20)));
    uint8_t* udp = ip + 20;
    net::wire::put_u16_be(udp + 0, from_port);
    net::wire::put_u16_be(udp + 2, to_port);
    net::wire::put_u16_be(udp + 4, static_cast<uint16_t>(8 + payload.size()));
    std::copy(payload.begin(), payload.end(), udp + 8);    // checksum 0: none, as IPv4 allows
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(to_address);
    const bool sent = ::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
                      static_cast<ssize_t>(packet.size());
    ::close(fd);
    return sent;
}

Client::~Client() {
    close();
}

void Client::close() {
    if (m_data) {
        delete m_data;
        m_data = nullptr;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool Client::connect(uint16_t port, const char* local) {
    close();
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return false;
    if (local) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, local, &from.sin_addr);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0)
            return false;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
}

bool Client::send(const void* data, size_t length) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (length > 0) {
        const ssize_t n = ::send(m_fd, p, length, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        p += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool Client::send_u32(uint32_t value) {
    uint8_t word[4];
    net::wire::put_u32_be(word, value);
    return send(word, sizeof word);
}

bool Client::send_u16(uint16_t value) {
    uint8_t word[2];
    net::wire::put_u16_be(word, value);
    return send(word, sizeof word);
}

bool Client::receive(void* out, size_t length, int timeout_ms) {
    auto* p = static_cast<uint8_t*>(out);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (length > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd wait{m_fd, POLLIN, 0};
        if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0)
            return false;
        const ssize_t n = ::recv(m_fd, p, length, 0);
        if (n <= 0)
            return false;
        p += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

std::optional<int32_t> Client::receive_status(int timeout_ms) {
    uint8_t word[4];
    if (!receive(word, sizeof word, timeout_ms))
        return std::nullopt;
    return static_cast<int32_t>(net::wire::get_u32_be(word));
}

bool Client::closed_by_server(int timeout_ms) {
    pollfd wait{m_fd, POLLIN, 0};
    if (::poll(&wait, 1, timeout_ms) <= 0)
        return false;
    uint8_t byte;
    return ::recv(m_fd, &byte, 1, MSG_DONTWAIT) == 0;
}

bool Client::send_open_request(const ScannerListRecord& record, const std::string& user,
                               const std::string& password, const std::string& key) {
    CredentialBlock block{};
    netshare::set_field(block.UserName, sizeof block.UserName, user);
    netshare::set_field(block.Password, sizeof block.Password, password);
    net::CredentialBlockBytes credentials{};
    if (net::encipher_credentials(block, key, &credentials) != 0)
        return false;
    const std::vector<uint8_t> message = net::wire::encode_open_request(record, credentials);
    return send(message.data(), message.size());
}

int32_t Client::open_until_data(const ScannerListRecord& record, const std::string& user,
                                const std::string& password, const std::string& key) {
    if (!send_open_request(record, user, password, key))
        return -1001;
    const std::optional<int32_t> status1 = receive_status();
    if (!status1)
        return -1002;
    if (*status1 != 0)
        return *status1;
    const std::optional<int32_t> status2 = receive_status();
    return status2 ? *status2 : -1003;
}

int32_t Client::finish_open(const ScannerListRecord& record, uint16_t data_port, const char* local) {
    m_data = new Client;
    if (!m_data->connect(data_port, local))
        return -1004;
    const net::wire::ScannerListRecordBytes again =
        net::wire::encode_scanner_list_record(record, net::wire::RecordChannel::OpenRequest);
    if (!send(again.data(), again.size()))
        return -1005;
    const std::optional<int32_t> status3 = receive_status();
    if (!status3)
        return -1006;
    if (*status3 != 0)
        return *status3;
    const std::optional<int32_t> handle = receive_status();
    if (!handle)
        return -1007;
    return *handle == 10 ? 0 : -1008;
}

int32_t Client::open(const ScannerListRecord& record, const std::string& user, const std::string& password,
                     const std::function<uint16_t()>& data_port) {
    const int32_t until = open_until_data(record, user, password);
    if (until != 0)
        return until;
    return finish_open(record, data_port());
}

std::optional<int32_t> Client::simple(uint32_t code, uint32_t argument_count, const uint32_t* arguments) {
    net::wire::MessageWriter w;
    w.u32(code);
    w.u32(10);
    for (uint32_t i = 0; i < argument_count; ++i)
        w.u32(arguments[i]);
    if (!send(w.data(), w.size()))
        return std::nullopt;
    return receive_status();
}

std::optional<int32_t> Client::set_frame(const ScanFrameParameters& frame, const std::vector<uint8_t>& trailing) {
    ScanFrameParameters sent = frame;
    sent.TrailingDataLength = static_cast<uint32_t>(trailing.size());
    net::wire::MessageWriter w;
    w.u32(2005);
    w.u32(10);
    const net::wire::ScanFrameParametersBytes bytes = net::wire::encode_scan_frame_parameters(sent);
    w.bytes(bytes.data(), bytes.size());
    w.bytes(trailing.data(), trailing.size());
    if (!send(w.data(), w.size()))
        return std::nullopt;
    return receive_status();
}

std::optional<int32_t> Client::wait_ready() {
    net::wire::MessageWriter w;
    w.u32(2011);
    w.u32(10);
    w.u32(3);  // readiness
    w.u32(1);
    w.zeros(1);
    if (!send(w.data(), w.size()))
        return std::nullopt;
    const std::optional<int32_t> status = receive_status(10000);
    if (!status || *status != 0)
        return status;
    uint8_t reply[5];
    if (!receive(reply, sizeof reply))
        return std::nullopt;
    return reply[4] == 1 ? 0 : -1009;
}

std::optional<int32_t> Client::raw_read(uint32_t length, std::vector<uint8_t>* data, bool acknowledge) {
    const uint32_t arguments[] = {length, QVD_DATA_IMAGE};
    net::wire::MessageWriter w;
    w.u32(2007);
    w.u32(10);
    w.u32(arguments[0]);
    w.u32(arguments[1]);
    if (!send(w.data(), w.size()))
        return std::nullopt;
    const std::optional<int32_t> status = receive_status(10000);
    if (!status || *status != 0)
        return status;
    uint8_t word[4];
    if (!receive(word, sizeof word))
        return std::nullopt;
    data->resize(net::wire::get_u32_be(word));
    if (!receive(data->data(), data->size(), 10000))
        return std::nullopt;
    if (acknowledge && !send_u16(net::wire::kRawReadAcknowledgement))
        return std::nullopt;
    return 0;
}

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

long ms_between(SteadyTime from, SteadyTime to) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}

// Waits up to wait_ms for the server to close fd; true when it did.
bool dropped_within(int fd, int wait_ms) {
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, wait_ms) <= 0)
        return false;
    uint8_t byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

// Holds the server as how says; the time of the drop, or nullopt.
std::optional<SteadyTime> hold(Client& holder, Holding how, int drip_ms, int limit_ms,
                               const std::vector<uint8_t>& request) {
    const SteadyTime until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    if (how == Holding::TwoBytesOfACode && !holder.send(request.data(), 2))
        return std::nullopt;
    size_t sent = 0;
    while (std::chrono::steady_clock::now() < until) {
        if (how == Holding::Drip && sent < request.size() && !holder.send(&request[sent++], 1))
            return std::chrono::steady_clock::now();  // the server has gone
        if (dropped_within(holder.fd(), how == Holding::Drip ? drip_ms : 50))
            return std::chrono::steady_clock::now();
    }
    return std::nullopt;
}

}  // namespace

HoldOutcome hold_then_serve(uint16_t port, Holding how, int drip_ms, int limit_ms, const ScannerListRecord& record,
                            const std::string& user, const std::string& password,
                            const std::function<uint16_t()>& data_port) {
    HoldOutcome outcome;
    CredentialBlock block{};
    netshare::set_field(block.UserName, sizeof block.UserName, user);
    netshare::set_field(block.Password, sizeof block.Password, password);
    net::CredentialBlockBytes credentials{};
    if (net::encipher_credentials(block, netshare::ServerSettings{}.net.credential_key, &credentials) != 0)
        return outcome;
    const std::vector<uint8_t> request = net::wire::encode_open_request(record, credentials);

    Client holder;
    if (!holder.connect(port))
        return outcome;
    const SteadyTime connected = std::chrono::steady_clock::now();
    std::optional<SteadyTime> dropped;
    std::thread holding([&] { dropped = hold(holder, how, drip_ms, limit_ms, request); });
    // The holder is accepted first; the good client waits in the backlog.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Client good;
    std::optional<int32_t> status;
    if (good.connect(port) && good.send(request.data(), request.size()))
        status = good.receive_status(limit_ms + 2000);
    const SteadyTime served = std::chrono::steady_clock::now();
    if (status == std::optional<int32_t>(0) && good.receive_status().has_value() &&
        good.finish_open(record, data_port()) == 0)
        (void)good.simple(net::wire::ReleaseScannerObject);
    holding.join();
    if (!dropped)
        return outcome;
    outcome.held_ms = ms_between(connected, *dropped);
    if (status) {
        outcome.served_after_ms = ms_between(*dropped, served);
        outcome.served_status = *status;
    }
    return outcome;
}

ScanFrameParameters frame_for(uint32_t left, uint32_t top, uint32_t pixels, uint32_t lines, uint16_t dpi,
                              uint8_t colour_mode) {
    ScanFrameParameters frame{};
    frame.UpperLeftX = left;
    frame.UpperLeftY = top;
    frame.PixelsPerLine = pixels;
    frame.Lines = lines;
    frame.ResolutionX = frame.ResolutionY = dpi;
    frame.Width = pixels * 1200u / dpi;
    frame.Length = lines * 1200u / dpi;
    frame.ColorMode = colour_mode;
    frame.ImageComposition = colour_mode == 1 ? 5 : colour_mode == 2 ? 2 : 0;
    frame.BitsPerSample = colour_mode == 3 ? 1 : 8;
    frame.PaddingType = colour_mode == 3 ? 131 : 3;
    frame.FineScan = 1;
    return frame;
}

std::vector<uint8_t> expected_chart(const ScanFrameParameters& frame) {
    scanner::ChartWindow window;
    window.left = frame.UpperLeftX;
    window.top = frame.UpperLeftY;
    window.pixels = frame.PixelsPerLine;
    window.lines = frame.Lines;
    const scanner::ChartMode mode = frame.ColorMode == 1   ? scanner::ChartMode::Colour24
                                    : frame.ColorMode == 2 ? scanner::ChartMode::Grey8
                                                           : scanner::ChartMode::LineArt;
    std::vector<uint8_t> want =
        scanner::render_chart(window, {frame.ResolutionX, frame.ResolutionY}, mode).data;
    return want;
}

}  // namespace netshare_test

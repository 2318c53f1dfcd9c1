#include "tests/netshare/netshare_test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "devices/netclient/net/wire_codec.h"
#include "netshare/local_scanners.h"
#include "netshare/password_entry.h"
#include "platform/scanner/chart.h"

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

const char* const kLibraries[] = {"libQVLocalChooser.so", "libSetupApi.so", "libCfgMgr32.so",
                                  "libSTI.so",            "libQVFireWire.so", "libQVScsi.so"};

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

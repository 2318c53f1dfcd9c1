// Shared by the sharing program's tests: a private system folder with the
// local chooser, the device modules and the simulated scanners; accounts
// with cheap digests; and a protocol client over plain loopback sockets
// that speaks the wire through the shared codec.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/device_module.h"
#include "netshare/nud_records.h"
#include "netshare/server_settings.h"
#include "platform/win/temp_system_folder.h"

namespace netshare_test {

// An IEEE-1394 scanner and a SCSI scanner; module table for both buses.
extern const char kSimScannerIni[];
extern const char kModuleIni[];

class SystemFolder {
public:
    // Copies the chooser, the modules and the still-image service in, and
    // writes the simulator and module tables (unless told otherwise).
    explicit SystemFolder(bool with_modules = true);
    platform::TempSystemFolder& folder() { return m_folder; }
    const std::string& path() const { return m_folder.path(); }
    const std::string& user_path() const { return m_folder.user_path(); }
    bool copy_library(const std::string& name);

private:
    platform::TempSystemFolder m_folder;
};

// The scanners the local chooser lists from the system folder.
std::vector<ScannerListRecord> local_scanners();

// An account with a cheap digest (tests only).
netshare::UserRecord account(const std::string& name, const std::string& password, uint16_t permissions);
netshare::ScannerRecord scanner(const std::string& id, std::vector<std::string> sharing);

// Settings for a server on 127.0.0.1 with ports the system picks and short
// bounds on every wait.
netshare::ServerSettings loopback_settings();

// A port on 127.0.0.1 that was free a moment ago (type: SOCK_STREAM or
// SOCK_DGRAM), for programs that must be told their ports.
uint16_t free_port(int type);

// Writes NetScan.ini of folder with the three ports the program serves on.
bool write_program_ports(SystemFolder& folder, uint16_t command_port, uint16_t data_port, uint16_t discovery_port);

// Polls pred every millisecond until it holds or timeout_ms pass.
bool eventually(const std::function<bool()>& pred, int timeout_ms = 3000);

// A discovery requester: a UDP socket on a loopback address of its own
// (127.0.0.0/8 is all this machine's), so a test can play many machines.
class Requester {
public:
    explicit Requester(const std::string& address = "127.0.0.1");
    ~Requester();
    Requester(const Requester&) = delete;
    Requester& operator=(const Requester&) = delete;

    bool valid() const { return m_fd >= 0; }
    const std::string& address() const { return m_address; }
    // A well-formed request (an all-zero filter but for the values given).
    bool send_request(uint16_t port, uint32_t vendor = 0);
    bool send(uint16_t port, const void* data, size_t size);
    // The datagrams that arrive until none has come for quiet_ms (at most
    // ten seconds in all).
    std::vector<std::vector<uint8_t>> replies(int quiet_ms = 300);
    int fd() const { return m_fd; }

private:
    std::string m_address;
    int m_fd = -1;
};

// What the requesters of one burst received, gathered together until no
// datagram has come for quiet_ms (at most ten seconds in all).
struct BurstOutcome {
    size_t answered = 0;   // requesters that got a whole reply set
    size_t partial = 0;    // requesters that got anything else
};

// count well-formed requests sent at once to port, each from an address of
// its own in 127.<network>.0.0/16; a whole set is scanners datagrams of 192
// bytes.
BurstOutcome send_burst(uint16_t port, int count, uint8_t network, size_t scanners, int quiet_ms = 300);

// Datagrams of every telling size and form, with the bytes a responder
// with scanners scanners answers to each.
struct DatagramCase {
    std::string name;
    std::vector<uint8_t> datagram;
    size_t answered_bytes;
};
std::vector<DatagramCase> datagram_cases(size_t scanners);
// The bytes answered to datagram sent from address (a sender of its own,
// clear of every rate).
size_t bytes_answered(uint16_t port, const std::vector<uint8_t>& datagram, const std::string& address);

// Sends one UDP datagram with a forged sender through a raw socket (all
// addresses host order). False when this process may not open one.
bool send_forged(uint32_t from_address, uint16_t from_port, uint32_t to_address, uint16_t to_port,
                 const std::vector<uint8_t>& payload);

// One client connection to the server, with bounded receives.
class Client {
public:
    Client() = default;
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // local: the address to send from (127.0.0.1 unless given).
    bool connect(uint16_t port, const char* local = nullptr);
    bool send(const void* data, size_t length);
    bool send_u32(uint32_t value);
    bool send_u16(uint16_t value);
    bool receive(void* out, size_t length, int timeout_ms = 3000);
    std::optional<int32_t> receive_status(int timeout_ms = 3000);
    // True when the server closed the connection within the time.
    bool closed_by_server(int timeout_ms = 3000);
    void close();
    int fd() const { return m_fd; }

    // Request 2001 alone.
    bool send_open_request(const ScannerListRecord& record, const std::string& user, const std::string& password,
                           const std::string& key = netshare::ServerSettings{}.net.credential_key);
    // The open exchange up to and including status 2; the status of the
    // first failing step, else 0. data_port is asked for after status 2.
    int32_t open_until_data(const ScannerListRecord& record, const std::string& user, const std::string& password,
                            const std::string& key = netshare::ServerSettings{}.net.credential_key);
    // The rest of it: the data connection, the record again, status 3 and
    // the handle.
    int32_t finish_open(const ScannerListRecord& record, uint16_t data_port, const char* local = nullptr);
    int32_t open(const ScannerListRecord& record, const std::string& user, const std::string& password,
                 const std::function<uint16_t()>& data_port);

    // Requests with a plain status reply.
    std::optional<int32_t> simple(uint32_t code, uint32_t argument_count = 0, const uint32_t* arguments = nullptr);
    std::optional<int32_t> set_frame(const ScanFrameParameters& frame, const std::vector<uint8_t>& trailing = {});
    // 2011 type 3 with one byte: the readiness wait.
    std::optional<int32_t> wait_ready();
    // 2007: the bytes, acknowledged.
    std::optional<int32_t> raw_read(uint32_t length, std::vector<uint8_t>* data, bool acknowledge = true);

    Client& data() { return *m_data; }
    bool has_data() const { return m_data != nullptr; }

private:
    int m_fd = -1;
    Client* m_data = nullptr;
};

// Ways a client can try to hold a server that serves one client at a time.
enum class Holding {
    Idle,             // connects and sends nothing
    TwoBytesOfACode,  // sends half a request code, then nothing
    Drip,             // sends an open request one byte at a time
};

// How far apart two client threads may notice two events of the server.
inline constexpr long kObservationSlackMs = 50;

struct HoldOutcome {
    long held_ms = -1;          // from the connect until the server dropped it; -1 never
    long served_after_ms = -1;  // from that drop until the client behind it had its answer
    int32_t served_status = 1;  // that answer: status 1 of its open
};

// A holder connects as how says (a drip every drip_ms) while a good client
// connects behind it and sends its open request; both wait up to limit_ms.
// The good client then completes its open and releases the scanner, so the
// server is free again when this returns.
HoldOutcome hold_then_serve(uint16_t port, Holding how, int drip_ms, int limit_ms, const ScannerListRecord& record,
                            const std::string& user, const std::string& password,
                            const std::function<uint16_t()>& data_port);

// The chart for a frame made by frame_for, as the modules deliver it.
std::vector<uint8_t> expected_chart(const ScanFrameParameters& frame);
// A final frame for a window at dpi in colour 24 (1), grey 8 (2) or line art (3).
ScanFrameParameters frame_for(uint32_t left, uint32_t top, uint32_t pixels, uint32_t lines, uint16_t dpi,
                              uint8_t colour_mode);

}  // namespace netshare_test

// A small sharing server for the client's tests and the benchmark: it
// speaks the network protocol on 127.0.0.1 ports the system picks and
// serves one client at a time from a device module given as its entry
// points (a recording fake, or a real module over the simulated scanner).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devices/netclient/net/credentials.h"
#include "devices/netclient/net/net_socket.h"
#include "interfaces/device_module.h"

namespace net_test {

struct DeviceProcs {
    QVdCreateScannerObjectProc create = nullptr;
    QVdReleaseScannerObjectProc release_object = nullptr;
    QVdReserveScannerProc reserve = nullptr;
    QVdReleaseScannerProc release = nullptr;
    QVdSetScanFrameParameterProc set_frame = nullptr;
    QVdScanProc scan = nullptr;
    QVdRawReadProc raw_read = nullptr;
    QVdRawReadAsyncProc raw_read_async = nullptr;
    QVdGetScannerCapabilitiesProc capabilities = nullptr;
    QVdSetStatusProc set_status = nullptr;
    QVdGetStatusProc get_status = nullptr;
    QVdRawWriteProc raw_write = nullptr;
    QVdSendCommandProc send_command = nullptr;
    QVdStopIOProc stop_io = nullptr;
};

struct ServerOptions {
    std::string key = net::kDefaultCredentialKey;
    std::string user = "Scan";
    std::string password = "pw";
    uint16_t chip_code = 0x1A5E;
    std::string calibration_module = "QVCalib.dll";
    // A raw read's reply announces (and carries) this many bytes more than
    // the module delivered, as a misbehaving server would.
    uint32_t raw_read_overrun = 0;
};

class TestShareServer {
public:
    TestShareServer(DeviceProcs procs, ServerOptions options = {});
    ~TestShareServer();
    TestShareServer(const TestShareServer&) = delete;
    TestShareServer& operator=(const TestShareServer&) = delete;

    // Listens on both ports and starts serving; false when a port failed.
    bool start();
    void stop();

    uint16_t command_port() const { return m_command_port; }
    uint16_t data_port() const { return m_data_port; }
    // "[NetScan]" lines that point a client at this server.
    std::string settings() const;

    // Request codes in the order they arrived, 2001 included.
    std::vector<uint32_t> requests() const;
    int sessions_ended() const { return m_sessions_ended; }
    // Sends a frame on the current data connection (tests of the client's
    // notification thread).
    bool send_frame(int32_t state, const uint8_t* data, uint32_t length);
    // Closes the current data connection.
    void close_data();

    // The raw-read callback of the served module reaches the server here.
    static void forward_frame(uint8_t* data, int32_t length, int32_t state);

private:
    void serve();
    void serve_session();
    bool handle_request(uint32_t code);
    void end_session();
    bool read(void* out, size_t size);
    bool read_u32(uint32_t* value);
    bool send(const std::vector<uint8_t>& message);
    bool send_status(int32_t status);

    DeviceProcs m_procs;
    ServerOptions m_options;
    net::CNetSocket m_command;
    net::CNetSocket m_data;
    uint16_t m_command_port = 0;
    uint16_t m_data_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_sessions_ended{0};
    bool m_opened = false;
    mutable std::mutex m_mutex;
    std::vector<uint32_t> m_requests;
    std::vector<uint8_t> m_reply;  // a raw read's reply: head, then the data
    std::mutex m_frame_mutex;  // frames from the module's thread and the tests
    std::thread m_thread;
};

}  // namespace net_test

// The network client module's one client object: every device entry point
// becomes one exchange on the command connection to the sharing program;
// asynchronous reads come back through the notification thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "devices/netclient/net/net_settings.h"
#include "devices/netclient/net/net_socket.h"
#include "devices/netclient/notification_thread.h"
#include "interfaces/device_module.h"

namespace netclient {

class NetScanClient {
public:
    NetScanClient() = default;
    NetScanClient(const NetScanClient&) = delete;
    NetScanClient& operator=(const NetScanClient&) = delete;

    int32_t create_scanner_object(uint32_t* handle_out, ScannerListRecord* record);
    int32_t release_scanner_object(uint32_t* handle);
    int32_t reserve_scanner(uint32_t handle);
    int32_t release_scanner(uint32_t handle);
    int32_t set_scan_frame_parameter(uint32_t handle, ScanFrameParameters* frame);
    int32_t scan(uint32_t handle, uint32_t flags);
    int32_t raw_read(uint32_t handle, uint8_t* buffer, uint32_t* length, uint32_t type);
    int32_t raw_read_async(uint32_t handle, uint8_t* buffer, uint32_t chunk, uint32_t total, uint32_t type,
                           RawReadCallback callback);
    int32_t get_scanner_capabilities(uint32_t handle, ScannerCapabilities* caps);
    int32_t set_status(uint32_t handle, uint32_t id, void* data, uint32_t length);
    int32_t get_status(uint32_t handle, uint32_t type, uint8_t* out, uint32_t* length);
    int32_t raw_write(uint32_t handle, void* data, uint32_t* length, uint32_t type);
    int32_t send_command(uint32_t handle, uint32_t code, DriverCommandRecord* record);
    int32_t stop_io(uint32_t handle);
    int32_t get_calibration_module(uint32_t handle, uint16_t* out);

    // Ends a connection left open (module unload).
    void close();

private:
    enum class OnFailure { ShutDown, Keep };

    int32_t open_once(uint32_t* handle_out, const ScannerListRecord& record);
    // Sends one whole message; 0, -52 or -55.
    int32_t send(const uint8_t* data, size_t size);
    int32_t send(const std::vector<uint8_t>& message) { return send(message.data(), message.size()); }
    // Exactly size bytes; 0 or -52.
    int32_t receive(void* out, size_t size);
    int32_t receive_u32(uint32_t* value);
    // Sends the message and reads the status word. A transport failure is
    // returned (and shuts the connection down when asked); otherwise
    // *status holds the server's status and 0 is returned.
    int32_t exchange(const std::vector<uint8_t>& message, OnFailure on_failure, int32_t* status);
    // A request whose reply is the status alone.
    int32_t status_request(const std::vector<uint8_t>& message);
    int32_t fail(int32_t code);
    void shut_down();

    std::mutex m_mutex;  // one request at a time on the command connection
    net::NetSettings m_settings;
    net::CNetSocket m_command;
    NotificationThread m_notify;
};

// The process's client, created on first use.
NetScanClient& client();

}  // namespace netclient

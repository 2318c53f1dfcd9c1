// The fourteen entries of QVBridgeUSB over one bridge transport, one device
// object, the cross-process lock, the reader thread and the line-delay
// reassembly of the device core. exports.cpp forwards to module().
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "devices/core/device_lock.h"
#include "devices/core/line_delay.h"
#include "devices/core/reader_thread.h"
#include "devices/core/scanner_commands.h"
#include "devices/usbbridge/bridge_transport.h"
#include "interfaces/device_module.h"
#include "platform/win/stop_token.h"

namespace bridge {

// The device object: its construction runs the opening check.
class BridgeScannerObject {
public:
    explicit BridgeScannerObject(BridgeTransport& transport)
        : m_commands(transport), m_open_status(transport.open_check()) {}

    devcore::ScannerCommands& commands() { return m_commands; }
    // 0 open, 5 not.
    int32_t open_status() const { return m_open_status; }
    // The pending status byte, handed out once (it stays 0 on the bridge).
    uint8_t take_pending_status() { return std::exchange(m_pending_status, uint8_t{0}); }

private:
    devcore::ScannerCommands m_commands;
    int32_t m_open_status;
    uint8_t m_pending_status = 0;
};

class BridgeModule {
public:
    BridgeModule();
    ~BridgeModule();

    int32_t create_scanner_object(uint32_t* handle_out, ScannerListRecord* record);
    int32_t release_scanner_object(uint32_t* handle);
    int32_t reserve_scanner();
    int32_t release_scanner();
    int32_t set_scan_frame_parameter(ScanFrameParameters* frame);
    int32_t scan(uint32_t flags);
    int32_t raw_read(uint8_t* buffer, uint32_t* length, uint32_t type);
    int32_t raw_read_async(uint8_t* buffer, uint32_t chunk, uint32_t total, uint32_t type,
                           RawReadCallback callback);
    int32_t get_scanner_capabilities(ScannerCapabilities* caps);
    int32_t get_status(uint32_t type, uint8_t* out, uint32_t* length);
    int32_t raw_write(void* data, uint32_t* length, uint32_t type);
    int32_t stop_io();

    BridgeTransport& transport() { return m_transport; }
    bool usable() const { return m_reader.usable(); }

private:
    int32_t device_ready() const;
    int32_t test_unit_ready();
    int32_t wait_ready(int polls, bool retry_on_failure);
    int32_t read_inquiry(uint8_t* inquiry);
    int32_t read_sense(uint8_t* buffer, uint32_t length);
    int32_t async_sense(uint8_t* buffer, uint32_t chunk, RawReadCallback callback);
    void end_reader();

    devcore::DeviceLock m_lock;
    BridgeTransport m_transport;
    std::unique_ptr<BridgeScannerObject> m_object;
    devcore::ReaderThread m_reader;
    platform::StopToken m_stop;
    bool m_line_art = false;
    bool m_line_delay = false;
    devcore::LineDelayReassembly m_delay;
};

BridgeModule& module();

}  // namespace bridge

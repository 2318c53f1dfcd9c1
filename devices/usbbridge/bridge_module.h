// QVBridgeUSB on the module front: one device object over the bridge
// transport, whose scanner always delivers delayed lines. module() is the
// front the module's entries run on.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "devices/core/module_front.h"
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

class BridgeModule : public devcore::ModuleFront {
public:
    BridgeModule();
    ~BridgeModule() override;

    BridgeTransport& transport() { return m_transport; }

private:
    bool has_device() const override { return m_object != nullptr; }
    devcore::ScannerCommands& commands() override { return m_object->commands(); }
    int32_t open_status() const override { return m_object->open_status(); }
    uint8_t take_pending_status() override { return m_object->take_pending_status(); }

    int32_t open_device(const ScannerListRecord* record) override;
    void drop_device() override;
    void end_reader() override;

    bool delays_lines() const override { return true; }
    uint8_t scan_control(uint32_t caller_flags) const override;
    int32_t read_data(uint8_t* buffer, uint32_t* length, uint32_t type) override;
    devcore::ReaderHooks reader_hooks() override;
    bool sleep(uint64_t ms) override;

    void adjust_capabilities(ScannerCapabilities& caps) const override;
    int32_t wait_ready(devcore::ReadyWait wait) override;

    BridgeTransport m_transport;
    std::unique_ptr<BridgeScannerObject> m_object;
    platform::StopToken m_stop;
};

BridgeModule& module();

}  // namespace bridge

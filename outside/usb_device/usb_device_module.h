// The stand-in device module of the calibrating USB scanners: the entries of
// a device module over the simulated scanner that SimScanner.ini lists with
// the record's USB ids, with the analogue front end of front_end.h behind
// the driver commands. Every entry but the reads and status queries is
// recorded (outside_record.h). Script section [UsbDevice]: WindowStatus and
// StopStatus (answers of those entries), ButtonValue, Distance, BlackStart,
// BlackEnd, ShieldStart, ShieldEdge, ReferenceEdge, FlickerPeriod.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "interfaces/device_module.h"
#include "outside/usb_device/front_end.h"

namespace scanner {
class SimulatedScanner;
}

namespace outside {

class SimulatedTransport;

inline constexpr uint32_t kScannerHandle = 0x5A11;

class UsbDeviceModule {
public:
    UsbDeviceModule();
    ~UsbDeviceModule();

    int32_t create_scanner_object(uint32_t* handle_out, ScannerListRecord* record);
    int32_t release_scanner_object(uint32_t* handle);
    int32_t reserve_scanner(uint32_t handle);
    int32_t release_scanner(uint32_t handle);
    int32_t set_scan_frame_parameter(uint32_t handle, ScanFrameParameters* frame);
    int32_t scan(uint32_t handle, uint32_t flags);
    int32_t raw_read(uint32_t handle, uint8_t* buffer, uint32_t* length, uint32_t type);
    int32_t get_scanner_capabilities(uint32_t handle, ScannerCapabilities* caps);
    int32_t set_status(uint32_t handle, uint32_t id, void* data, uint32_t length);
    int32_t get_status(uint32_t handle, uint32_t type, uint8_t* out, uint32_t* length);
    int32_t raw_write(uint32_t handle, void* data, uint32_t* length, uint32_t type);
    int32_t send_command(uint32_t handle, uint32_t code, DriverCommandRecord* record);
    int32_t stop_io(uint32_t handle);

private:
    int32_t ready(uint32_t handle) const;
    int32_t send_locked(uint32_t code, DriverCommandRecord& record);

    std::mutex m_mutex;
    std::unique_ptr<scanner::SimulatedScanner> m_scanner;
    std::unique_ptr<SimulatedTransport> m_transport;
    std::unique_ptr<FrontEnd> m_front_end;
    // A lamp-strip image read in place of the scanner's, and how far.
    std::vector<uint8_t> m_strip;
    size_t m_strip_read = 0;
    bool m_strip_window = false;
};

UsbDeviceModule& module();

}  // namespace outside

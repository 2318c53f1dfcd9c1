// The still-image service's objects: the instance (device list, device
// creation) and the device (lock, reset, status, escape) over the simulated
// scanners of SimScanner.ini and the SCSI generic nodes. exports.cpp hands
// the instance out; tests create it directly.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/sti/sti.h"
#include "simulated/scanner/simulated_scanner.h"
#include "simulated/scanner/simulator_config.h"

namespace sti {

// One device the service lists.
struct ServiceDevice {
    std::wstring internal_name;   // "SimScan<N>" or "sg<N>"
    std::wstring vendor;
    std::wstring description;
    std::wstring port;            // "\\.\SimScan<N>" or "/dev/sg<N>"
    DWORD device_type = StiDeviceTypeScanner << 16;
    int simulated_index = -1;     // >= 0 for a simulated device
    std::string sg_path;          // for a SCSI generic node
};

// The devices of the configured backends, simulated ones first.
std::vector<ServiceDevice> service_devices(const scanner::SimulatorConfig& config);

// The live simulated scanner of device index (shared by every device object
// of this process that has it open), created when none is. Null when the
// config has no such device.
std::shared_ptr<scanner::SimulatedScanner> simulated_scanner(const scanner::SimulatorConfig& config,
                                                             int index);
// Drops the scripted-failure counters and forgets every scanner (tests).
void reset_service_state();

// A new instance with one reference; the config is read now.
IStillImageW* create_still_image();

}  // namespace sti

// The simulator's settings: SimScanner.ini in the system folder lists the
// model profiles (overrides of the built-in rows) and the devices with
// their connection kind, SCSI address, 64-bit id, model, enumeration texts,
// scripted service failures and faults. Without the file one device of each
// built-in model is present. The still-image service reads its own keys of
// [Service] (Backend=, SysfsRoot=) from the same file.
//
//   [Service]   LogCommands=0|1 (SimScanner<N>.log in the user folder)
//   [Model <name>]  Vendor= Product= Revision= Layout=Plain|ColourDelay|LineDelay
//               OpticalX= OpticalY= LineAverage= Stagger= RowGap= WindowReady=
//               DescriptorLength= FlatbedWidth= FlatbedLength= ...
//   [Device <N>]  Model= Connection=IEEE1394|USB|SCSI Path= Target= Lun=
//               UniqueId=<hex> Serial= UsbVendorId= UsbProductId= FineMode=Auto|On|Off InstanceId=
//               DeviceType= Description= Manufacturer= CreateFileName=
//               Present= OpenFails= LockFails= ResetFails= StatusFails=
//               EscapeFails=  and every FaultSettings field by name
//               (BusyPolls=, WarmUpPolls=, PollsFromCommand=, WindowBusyPolls=, SenseErrorOnCommand=,
//               SenseErrorKey=, SenseErrorAsc=, SenseErrorAscq=,
//               SelectionTimeoutOnCommand=, ShortReadBytes=, CutOffAfterReads=,
//               HangOnCommand=, UnitAttentionAfterReset=, CalibrationPending=,
//               CalibrationReportedOnce=,
//               CalibrationLines=, CalibrationLength=, WrongUniqueId=)
#pragma once

#include <string>
#include <vector>

#include "simulated/scanner/simulated_scanner.h"

namespace scanner {

// The company id in the upper 24 bits of every simulated IEEE-1394 unique
// id, and the USB ids of simulated USB devices, unless the ini says others.
inline constexpr uint32_t kSimulated1394CompanyId = 0x0C0DE5;
inline constexpr uint16_t kSimulatedUsbVendorId = 0x2F1A;
inline constexpr uint16_t kSimulatedUsbProductId = 0x1130;
// Device N's unique id by default.
inline constexpr uint64_t default_unique_id(int index) {
    return (uint64_t{kSimulated1394CompanyId} << 40) | (0x5100000ull + static_cast<uint64_t>(index));
}

struct SimulatedDevice {
    int index = 0;                 // N of [Device N]
    DeviceSettings settings;
    std::string instance_id;       // empty: built from the connection kind
    uint32_t device_type = 1;      // registry DeviceType
    std::string description;       // empty: the model's product text
    std::string manufacturer;      // empty: the model's vendor text
    std::string create_file_name;  // empty: "\\.\SimScan<N>"
    uint16_t usb_vendor_id = kSimulatedUsbVendorId;    // USB: VID_ of the instance id
    uint16_t usb_product_id = kSimulatedUsbProductId;  // USB: PID_
    bool present = true;
    // Scripted failures of the still-image service: the first k calls fail.
    int open_fails = 0, lock_fails = 0, reset_fails = 0, status_fails = 0, escape_fails = 0;
};

struct SimulatorConfig {
    bool log_commands = false;
    std::vector<ModelProfile> models;
    std::vector<SimulatedDevice> devices;

    const ModelProfile* find_model(const std::string& name) const;
    const SimulatedDevice* find_device(int index) const;
};

inline constexpr const char* kConfigFileName = "SimScanner.ini";

// SimScanner.ini of the system folder, or the defaults when it is missing.
SimulatorConfig load_simulator_config();
SimulatorConfig load_simulator_config_file(const std::string& path);
SimulatorConfig default_simulator_config();

}  // namespace scanner

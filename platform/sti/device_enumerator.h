// Device enumeration behind the SetupAPI stand-in (setupapi.h): one
// DeviceEnumerator yields the present imaging devices with the Windows-form
// instance id the chooser parses, DeviceType, description, manufacturer and
// CreateFileName.
//
// Sources, in order:
//  1. a fixture set by a test in this process (set_fixture), replacing all;
//  2. the devices of SimScanner.ini in the system folder, as the simulated
//     hardware module lists them (simulated_hardware.h): each [Device N]
//     gives InstanceId= when set, else one built from its connection kind:
//       IEEE1394 → "SBP2\NELO&LUMORA_525&LUN0\<16 hex digits of the id>"
//       USB      → "USB\VID_xxxx&PID_xxxx\<serial>"
//       SCSI     → "SCSI\SCANNER&VEN_<vendor>&PROD_<product>\<path>&<target>&<lun>"
//     with DeviceType= (default 1), Description=, Manufacturer= and
//     CreateFileName= (default "\\.\SimScan<N>"); Present=0 hides one;
//  3. unless [Service] Backend=Simulated, sysfs under the root
//     (default "/sys", [Service] SysfsRoot= or set_sysfs_root):
//     scsi_generic nodes of type 6 (vendor, model → a SCSI id, CreateFileName
//     "/dev/sgN"), USB devices with a manufacturer and product
//     (idVendor, idProduct, serial), FireWire units (guid → SBP2 id).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sti {

struct EnumeratedDevice {
    std::string instance_id;       // Windows form, e.g. "USB\VID_04A7&PID_0310\5&1A2B"
    uint32_t device_type = 1;      // registry value DeviceType: 1 scanner
    std::string description;       // SPDRP_DEVICEDESC
    std::string manufacturer;      // SPDRP_MFG
    std::string create_file_name;  // registry value CreateFileName: the port
};

class DeviceEnumerator {
public:
    // The present imaging devices, in a stable order.
    static std::vector<EnumeratedDevice> enumerate();

    // Test hooks (in this process's copy only; other binaries read the ini).
    static void set_fixture(std::vector<EnumeratedDevice> devices);
    static void clear_fixture();
    static void set_sysfs_root(const std::string& root);  // empty: the default
};

}  // namespace sti

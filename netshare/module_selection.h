// Which local device module serves a scanner, from NeloModules.ini in the
// system folder: a bus section for IEEE-1394 and SCSI scanners, and for USB
// scanners a list of candidate chip sections, the right one being the first
// whose module accepts the scanner. The scan server and the module loader
// share these steps.
#pragma once

#include <cstdint>
#include <string>

#include "interfaces/scanner_list.h"
#include "platform/win/types.h"

namespace netshare {

inline constexpr char kModuleIniName[] = "NeloModules.ini";
inline constexpr size_t kCalibrationNameSize = 260;

// The pair of the USB scanner that reports itself as IEEE-1394.
struct UsbAs1394Ids {
    uint32_t vendor_id = 0;
    uint32_t product_id = 0;
};

// Lives from the start of one open to its end.
struct ModuleSelection {
    uint16_t candidate_count = 0;
    uint16_t candidate_position = 0;
    int16_t chip_vendor = 0;
    char calibration_module[kCalibrationNameSize] = {};
};

bool handled_as_usb(const ScannerListRecord& record, const UsbAs1394Ids& ids);
// "USB_VID<vendor>_PID<product>" in lower-case hexadecimal.
std::string usb_section_name(const ScannerListRecord& record);
// The module file that candidate number position of the record's USB
// section names, "" when none.
std::string candidate_module_file(const ScannerListRecord& record, uint16_t position);
// A module file as the ini names it, found in the system folder (the
// platform's name rules: lib<Name>.so, case ignored).
bool module_file_exists(const std::string& file);
// The system folder and the file.
std::string module_path(const std::string& file);

// Steps of the selection: finds and loads the module for record, starting
// at selection->candidate_position (0 means the first). Returns the loaded
// module, or null when none could be selected or loaded; *path gets the
// path of the module loaded.
HMODULE select_and_load_module(const ScannerListRecord& record, const UsbAs1394Ids& ids,
                               ModuleSelection* selection, std::string* path);

// For USB records (type 101): the calibration module name and chip vendor
// code of the current candidate; other types leave both unchanged.
void read_calibration_entries(const ScannerListRecord& record, ModuleSelection* selection);

}  // namespace netshare

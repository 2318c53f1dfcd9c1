// The outside calibration module of a calibrating USB scanner: which names
// may be loaded, and one calibration call from load to free.
#pragma once

#include <cstdint>
#include <string>

#include "interfaces/calibrate_scanner_record.h"

namespace engine {

// True when name is a plain file name (no folder, drive or "..") that the
// local NeloModules.ini gives as a CALIBMODULE value. A name learnt from a
// sharing server passes only if this computer's file lists it too, so a
// server cannot make the engine load a library of its choosing.
bool calibration_module_allowed(const std::string& name);

// Loads the module from the system folder, hands it the device module's
// library handle and the record, and frees it again in every case. -22 when
// the name is refused or nothing loads; -1 when an entry is missing or
// either answers non-zero; 0 otherwise.
int32_t run_calibration_module(const std::string& name, CalibrateScannerRecord& record);

}  // namespace engine

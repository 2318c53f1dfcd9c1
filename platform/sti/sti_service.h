// The still-image service's objects: the instance (device list, device
// creation) and the device (lock, reset, status, escape) over the simulated
// devices of the simulated hardware module and the SCSI generic nodes.
// exports.cpp hands the instance out; tests create it directly.
#pragma once

#include "platform/sti/sti.h"

namespace sti {

// Drops the scripted-failure counters and the device locks (tests).
void reset_service_state();

// A new instance with one reference; the settings and the device list are
// read now.
IStillImageW* create_still_image();

}  // namespace sti

// The simulated bridge's entries of the simulated hardware module
// (interfaces/simulated_hardware.h) as the driver binds them: loaded by name
// from the system folder at the first open, and kept while the driver stays
// loaded, since the bridge it stands for keeps its state between opens.
#pragma once

#include "interfaces/simulated_hardware.h"

namespace usbbridge {

struct BridgeHardware {
    SimOpenBridgeProc open;
    SimCloseBridgeProc close;
    SimBridgeReadRegisterProc read_register;
    SimBridgeWriteRegisterProc write_register;
    SimBridgeBulkInProc bulk_in;
    SimBridgeBulkOutProc bulk_out;
    SimBridgeRequestProc request;
};

// Null when the module cannot be bound; a later call tries again.
const BridgeHardware* bridge_hardware();

}  // namespace usbbridge

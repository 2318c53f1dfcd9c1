// The simulated hardware module (interfaces/simulated_hardware.h) as the
// still-image stack binds it: loaded by name from the system folder at the
// first use, as the service loads a device's own driver module, and kept
// while this code stays loaded, since the hardware it stands for does not
// forget its state between opens. Without the module, or with an entry
// missing, there are no simulated devices. Also the port names the stack
// gives simulated devices.
#pragma once

#include <string>
#include <vector>

#include "interfaces/simulated_hardware.h"

namespace sti {

struct SimulatedHardware {
    SimListDevicesProc list_devices;
    SimOpenDeviceProc open_device;
    SimExecuteProc execute;
    SimResetDeviceProc reset_device;
    SimCloseDeviceProc close_device;
};

// Null when the module cannot be bound; a later call tries again.
const SimulatedHardware* simulated_hardware();

// The module's devices in index order; empty without the module.
std::vector<SimDeviceDescription> simulated_devices();
// The device of that index in a listing; null when it has none.
const SimDeviceDescription* find_simulated(const std::vector<SimDeviceDescription>& devices, int index);

// The port name of device N: "\\.\SimScan<N>".
std::string simulated_port_name(int index);
// N from "\\.\SimScan<N>" or "SimScan<N>" (case ignored); -1 otherwise.
int simulated_port_index(const std::string& port);

}  // namespace sti

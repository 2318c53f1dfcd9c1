// A [Device N] of the simulator's settings as the record the system reads
// of it (SimDeviceDescription): bus facts, installation values, scripted
// service failures.
#pragma once

#include "interfaces/simulated_hardware.h"
#include "simulated/scanner/simulator_config.h"

namespace simulated {

SimDeviceDescription describe_device(const scanner::SimulatorConfig& config,
                                     const scanner::SimulatedDevice& device);

}  // namespace simulated

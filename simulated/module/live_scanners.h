// The simulated scanners open in this process: every handle on one device
// index drives one scanner, made from SimScanner.ini when none is open and
// dropped with the last handle, as one piece of hardware answers everyone
// who opens it. Tests take the same scanner here to script its faults.
#pragma once

#include <memory>

#include "simulated/scanner/simulated_scanner.h"

namespace simulated {

// The scanner of device index; null when the ini has no such device or no
// profile of its model.
std::shared_ptr<scanner::SimulatedScanner> live_scanner(int index);
// Lets go of every scanner, so that the next open makes a fresh one (tests).
void forget_live_scanners();

}  // namespace simulated

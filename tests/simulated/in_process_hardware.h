// Test helper: the simulated hardware module run in the test's own process,
// registered under its module name for the helper's lifetime, so that the
// still-image service and the bridge driver linked into the test drive the
// very scanners and bridge the test reaches through simulated::live_scanner
// and usbbridge::simulated_bridge. Both start afresh at either end.
#pragma once

namespace simulated_test {

class InProcessHardware {
public:
    InProcessHardware();
    ~InProcessHardware();
    InProcessHardware(const InProcessHardware&) = delete;
    InProcessHardware& operator=(const InProcessHardware&) = delete;
};

}  // namespace simulated_test

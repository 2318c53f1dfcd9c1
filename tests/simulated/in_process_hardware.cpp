#include "tests/simulated/in_process_hardware.h"

#include "interfaces/simulated_hardware.h"
#include "platform/win/library.h"
#include "simulated/module/live_scanners.h"
#include "simulated/usbbridge/simulated_bridge.h"

namespace simulated_test {
namespace {

template <typename Entry>
platform::FakeEntry fake(const char* name, Entry* address) {
    return {name, reinterpret_cast<void*>(address)};
}

void start_afresh() {
    simulated::forget_live_scanners();
    usbbridge::reset_simulated_bridge();
}

}  // namespace

InProcessHardware::InProcessHardware() {
    start_afresh();
    platform::register_fake_module(
        SIM_HARDWARE_MODULE,
        {fake("SimListDevices", &SimListDevices), fake("SimOpenDevice", &SimOpenDevice),
         fake("SimExecute", &SimExecute), fake("SimResetDevice", &SimResetDevice),
         fake("SimCloseDevice", &SimCloseDevice), fake("SimOpenBridge", &SimOpenBridge),
         fake("SimCloseBridge", &SimCloseBridge), fake("SimBridgeReadRegister", &SimBridgeReadRegister),
         fake("SimBridgeWriteRegister", &SimBridgeWriteRegister), fake("SimBridgeBulkIn", &SimBridgeBulkIn),
         fake("SimBridgeBulkOut", &SimBridgeBulkOut), fake("SimBridgeRequest", &SimBridgeRequest)});
}

InProcessHardware::~InProcessHardware() {
    platform::unregister_fake_module(SIM_HARDWARE_MODULE);
    start_afresh();
}

}  // namespace simulated_test

#include "platform/usbbridge/bridge_hardware.h"

#include "platform/win/module_binding.h"

namespace usbbridge {
namespace {

bool bind_entries(HMODULE module, BridgeHardware& e) {
    using platform::module_entry;
    e.open = module_entry<SimOpenBridgeProc>(module, "SimOpenBridge");
    e.close = module_entry<SimCloseBridgeProc>(module, "SimCloseBridge");
    e.read_register = module_entry<SimBridgeReadRegisterProc>(module, "SimBridgeReadRegister");
    e.write_register = module_entry<SimBridgeWriteRegisterProc>(module, "SimBridgeWriteRegister");
    e.bulk_in = module_entry<SimBridgeBulkInProc>(module, "SimBridgeBulkIn");
    e.bulk_out = module_entry<SimBridgeBulkOutProc>(module, "SimBridgeBulkOut");
    e.request = module_entry<SimBridgeRequestProc>(module, "SimBridgeRequest");
    return e.open && e.close && e.read_register && e.write_register && e.bulk_in && e.bulk_out && e.request;
}

}  // namespace

const BridgeHardware* bridge_hardware() {
    static platform::ModuleBinding<BridgeHardware> binding(SIM_HARDWARE_MODULE, bind_entries);
    return binding.get();
}

}  // namespace usbbridge

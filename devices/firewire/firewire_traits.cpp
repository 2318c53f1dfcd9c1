#include "devices/firewire/firewire_traits.h"

namespace firewire {

devcore::StiModuleTraits firewire_traits() {
    devcore::StiModuleTraits t;
    t.lock_name = "QVFireWire";
    t.connection_type = QV_CONNECTION_IEEE1394;
    t.check_vendor_id = true;
    t.opened_check = [](const ScannerListRecord& record, devcore::StiTransport&,
                        devcore::ScannerCommands& commands, const std::string&) {
        uint64_t id = 0;
        if (commands.read_unique_id(id) != QVD_OK)
            return false;
        // Both halves must agree.
        return static_cast<uint32_t>(id) == static_cast<uint32_t>(record.UniqueId) &&
               static_cast<uint32_t>(id >> 32) == static_cast<uint32_t>(record.UniqueId >> 32);
    };
    t.flavour = devcore::WindowFlavour::LineScanner;
    t.model_variants = true;
    t.ready_polls = 30;
    t.ready_poll_ms = 1000;
    return t;
}

}  // namespace firewire

devcore::ModuleFront& devcore::this_module() {
    static devcore::StiModule instance(firewire::firewire_traits());
    return instance;
}

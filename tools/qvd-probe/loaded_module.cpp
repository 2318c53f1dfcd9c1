#include "tools/qvd-probe/loaded_module.h"

#include "platform/win/library.h"

namespace probe {

LoadedModule::LoadedModule(const std::string& name) : m_module(platform::LoadLibraryA(name.c_str())) {}

LoadedModule::~LoadedModule() {
    if (m_module)
        platform::FreeLibrary(m_module);
}

void* LoadedModule::entry_address(const char* entry) const {
    return m_module ? platform::GetProcAddress(m_module, entry) : nullptr;
}

bool bind_chooser(const LoadedModule& module, ChooserEntries& e) {
    bool ok = module.bind("QVcGetScannerList", e.get_scanner_list);
    ok = module.bind("QVcReleaseScannerList", e.release_scanner_list) && ok;
    return ok;
}

bool bind_device(const LoadedModule& module, DeviceEntries& e) {
    bool ok = module.bind("QVdCreateScannerObject", e.create_scanner_object);
    ok = module.bind("QVdReleaseScannerObject", e.release_scanner_object) && ok;
    ok = module.bind("QVdGetScannerCapabilities", e.get_scanner_capabilities) && ok;
    ok = module.bind("QVdSetScanFrameParameter", e.set_scan_frame_parameter) && ok;
    ok = module.bind("QVdScan", e.scan) && ok;
    ok = module.bind("QVdGetStatus", e.get_status) && ok;
    ok = module.bind("QVdRawRead", e.raw_read) && ok;
    ok = module.bind("QVdRawWrite", e.raw_write) && ok;
    return ok;
}

std::string device_module_name(uint32_t connection_type) {
    switch (connection_type) {
    case QV_CONNECTION_IEEE1394: return "QVFireWire";
    case QV_CONNECTION_SCSI: return "QVScsi";
    case QV_CONNECTION_USB: return "QVBridgeUSB";
    default: return std::string();
    }
}

std::string connection_name(uint32_t connection_type) {
    switch (connection_type) {
    case QV_CONNECTION_IEEE1394: return "IEEE-1394";
    case QV_CONNECTION_SCSI: return "SCSI";
    case QV_CONNECTION_USB: return "USB";
    default: return std::to_string(connection_type);
    }
}

}  // namespace probe

// A module loaded by name from the system folder and its entries bound by
// name, freed with its owner; and the two module kinds qvd-probe drives: the
// local chooser and a device module.
#pragma once

#include <string>

#include "interfaces/device_module.h"
#include "interfaces/scanner_list.h"
#include "platform/win/types.h"

namespace probe {

class LoadedModule {
public:
    explicit LoadedModule(const std::string& name);
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    bool loaded() const { return m_module != nullptr; }
    // False (and out null) when the entry is missing.
    template <typename Proc>
    bool bind(const char* entry, Proc& out) const {
        out = reinterpret_cast<Proc>(entry_address(entry));
        return out != nullptr;
    }

private:
    void* entry_address(const char* entry) const;

    HMODULE m_module = nullptr;
};

struct ChooserEntries {
    QVcGetScannerListProc get_scanner_list = nullptr;
    QVcReleaseScannerListProc release_scanner_list = nullptr;
};
bool bind_chooser(const LoadedModule& module, ChooserEntries& entries);

// The entries qvd-probe calls.
struct DeviceEntries {
    QVdCreateScannerObjectProc create_scanner_object = nullptr;
    QVdReleaseScannerObjectProc release_scanner_object = nullptr;
    QVdGetScannerCapabilitiesProc get_scanner_capabilities = nullptr;
    QVdSetScanFrameParameterProc set_scan_frame_parameter = nullptr;
    QVdScanProc scan = nullptr;
    QVdGetStatusProc get_status = nullptr;
    QVdRawReadProc raw_read = nullptr;
    QVdRawWriteProc raw_write = nullptr;
};
bool bind_device(const LoadedModule& module, DeviceEntries& entries);

// The device module of a connection type ("QVFireWire", "QVScsi",
// "QVBridgeUSB"); empty for an unknown type.
std::string device_module_name(uint32_t connection_type);
// "IEEE-1394", "USB", "SCSI", or the number.
std::string connection_name(uint32_t connection_type);

}  // namespace probe

// The fourteen entry points of a local device module, bound by name from
// the module that serves the current session.
#pragma once

#include "interfaces/device_module.h"
#include "platform/win/types.h"

namespace netshare {

struct DeviceEntries {
    QVdCreateScannerObjectProc create_scanner_object = nullptr;
    QVdReleaseScannerObjectProc release_scanner_object = nullptr;
    QVdReserveScannerProc reserve_scanner = nullptr;
    QVdReleaseScannerProc release_scanner = nullptr;
    QVdSetScanFrameParameterProc set_scan_frame_parameter = nullptr;
    QVdScanProc scan = nullptr;
    QVdRawReadProc raw_read = nullptr;
    QVdRawReadAsyncProc raw_read_async = nullptr;
    QVdGetScannerCapabilitiesProc get_scanner_capabilities = nullptr;
    QVdSetStatusProc set_status = nullptr;
    QVdGetStatusProc get_status = nullptr;
    QVdRawWriteProc raw_write = nullptr;
    QVdSendCommandProc send_command = nullptr;
    QVdStopIOProc stop_io = nullptr;

    bool bound() const { return create_scanner_object != nullptr; }
};

// Looks up all fourteen in module; when one is missing none stays bound.
[[nodiscard]] bool bind_device_entries(HMODULE module, DeviceEntries* entries);

}  // namespace netshare

/*
 * Fills a DeviceEntries table by looking up exported names in a loaded module, and hands it over
 * complete or entirely null. bind_device_entries gathers the pointers in a local table through
 * look_up and copies it out once at the end.
 */
#include "netshare/device_entries.h"

#include "platform/win/library.h"

namespace netshare {
namespace {

// Proc is deduced from the field passed as out, so the cast takes the type that field declares.
template <typename Proc>
bool look_up(HMODULE module, const char* name, Proc* out) {
    *out = reinterpret_cast<Proc>(platform::GetProcAddress(module, name));
    return *out != nullptr;
}

}  // namespace

bool bind_device_entries(HMODULE module, DeviceEntries* entries) {
    DeviceEntries e;
    // The chain stops at the first missing name. If the third lookup fails, e already holds two
    // pointers, which is why e is not what the caller gets then. bound() tests one field and
    // relies on this.
    const bool all = look_up(module, "QVdCreateScannerObject", &e.create_scanner_object) &&
                     look_up(module, "QVdReleaseScannerObject", &e.release_scanner_object) &&
                     look_up(module, "QVdReserveScanner", &e.reserve_scanner) &&
                     look_up(module, "QVdReleaseScanner", &e.release_scanner) &&
                     look_up(module, "QVdSetScanFrameParameter", &e.set_scan_frame_parameter) &&
                     look_up(module, "QVdScan", &e.scan) && look_up(module, "QVdRawRead", &e.raw_read) &&
                     look_up(module, "QVdRawReadAsync", &e.raw_read_async) &&
                     look_up(module, "QVdGetScannerCapabilities", &e.get_scanner_capabilities) &&
                     look_up(module, "QVdSetStatus", &e.set_status) &&
                     look_up(module, "QVdGetStatus", &e.get_status) &&
                     look_up(module, "QVdRawWrite", &e.raw_write) &&
                     look_up(module, "QVdSendCommand", &e.send_command) &&
                     look_up(module, "QVdStopIO", &e.stop_io);
    *entries = all ? e : DeviceEntries{};
    return all;
}

}  // namespace netshare

// The fourteen entries of the stand-in USB device module.
#include "outside/usb_device/usb_device_module.h"

// C linkage keeps the names unmangled, and default visibility exports them even from a library
// built with hidden symbols, so a loader can find each entry by its plain name.
#define OUTSIDE_EXPORT extern "C" __attribute__((visibility("default")))

using outside::module;


OUTSIDE_EXPORT int32_t QVdCreateScannerObject(uint32_t* handle_out, ScannerListRecord* record) {
    return module().create_scanner_object(handle_out, record);
}
// Takes a pointer, unlike the entries below, because the module sets the caller's handle to zero.
// This destroys the scanner object, whereas QVdReleaseScanner only gives up a reservation.
OUTSIDE_EXPORT int32_t QVdReleaseScannerObject(uint32_t* handle) { return module().release_scanner_object(handle); }
OUTSIDE_EXPORT int32_t QVdReserveScanner(uint32_t handle) { return module().reserve_scanner(handle); }
OUTSIDE_EXPORT int32_t QVdReleaseScanner(uint32_t handle) { return module().release_scanner(handle); }
OUTSIDE_EXPORT int32_t QVdSetScanFrameParameter(uint32_t handle, ScanFrameParameters* frame) {
    return module().set_scan_frame_parameter(handle, frame);
}
OUTSIDE_EXPORT int32_t QVdScan(uint32_t handle, uint32_t flags) { return module().scan(handle, flags); }
OUTSIDE_EXPORT int32_t QVdRawRead(uint32_t handle, uint8_t* buffer, uint32_t* length, uint32_t type) {
    return module().raw_read(handle, buffer, length, type);
}
// Reads come synchronously from these scanners.
OUTSIDE_EXPORT int32_t QVdRawReadAsync(uint32_t, uint8_t*, uint32_t, uint32_t, uint32_t, RawReadCallback) {
    // Returns at once: the buffer is not touched and the callback is never called.
    return QVD_UNSUPPORTED;
}
OUTSIDE_EXPORT int32_t QVdGetScannerCapabilities(uint32_t handle, ScannerCapabilities* caps) {
    return module().get_scanner_capabilities(handle, caps);
}
// The value is only recorded, so a later QVdGetStatus does not return it.
OUTSIDE_EXPORT int32_t QVdSetStatus(uint32_t handle, uint32_t id, void* data, uint32_t length) {
    return module().set_status(handle, id, data, length);
}
// The length carries the buffer's capacity in and, on success, the bytes written out.
OUTSIDE_EXPORT int32_t QVdGetStatus(uint32_t handle, uint32_t type, uint8_t* out, uint32_t* length) {
    return module().get_status(handle, type, out, length);
}
OUTSIDE_EXPORT int32_t QVdRawWrite(uint32_t handle, void* data, uint32_t* length, uint32_t type) {
    return module().raw_write(handle, data, length, type);
}
OUTSIDE_EXPORT int32_t QVdSendCommand(uint32_t handle, uint32_t code, DriverCommandRecord* record) {
    return module().send_command(handle, code, record);
}
// Stops nothing; the answer is a scripted status.
OUTSIDE_EXPORT int32_t QVdStopIO(uint32_t handle) { return module().stop_io(handle); }

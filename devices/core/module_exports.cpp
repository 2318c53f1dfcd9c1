// Every export of the local device modules QVScsi, QVFireWire and
// QVBridgeUSB: the same fourteen entries, compiled into each module over the
// front it names as this_module(). Nothing thrown inside crosses them.
#include "interfaces/device_module.h"

#include "devices/core/guarded.h"
#include "devices/core/module_front.h"

#define QVD_EXPORT extern "C" __attribute__((visibility("default")))

using devcore::guarded;
using devcore::this_module;

QVD_EXPORT int32_t QVdCreateScannerObject(uint32_t* handle_out, ScannerListRecord* record) {
    return guarded([&] { return this_module().create_scanner_object(handle_out, record); });
}
QVD_EXPORT int32_t QVdReleaseScannerObject(uint32_t* handle) {
    return guarded([&] { return this_module().release_scanner_object(handle); });
}
QVD_EXPORT int32_t QVdReserveScanner(uint32_t) {
    return guarded([&] { return this_module().reserve_scanner(); });
}
QVD_EXPORT int32_t QVdReleaseScanner(uint32_t) {
    return guarded([&] { return this_module().release_scanner(); });
}
QVD_EXPORT int32_t QVdSetScanFrameParameter(uint32_t, ScanFrameParameters* frame) {
    return guarded([&] { return this_module().set_scan_frame_parameter(frame); });
}
QVD_EXPORT int32_t QVdScan(uint32_t, uint32_t flags) {
    return guarded([&] { return this_module().scan(flags); });
}
QVD_EXPORT int32_t QVdRawRead(uint32_t, uint8_t* buffer, uint32_t* length, uint32_t type) {
    return guarded([&] { return this_module().raw_read(buffer, length, type); });
}
QVD_EXPORT int32_t QVdRawReadAsync(uint32_t, uint8_t* buffer, uint32_t chunk, uint32_t total,
                                   uint32_t type, RawReadCallback callback) {
    return guarded([&] { return this_module().raw_read_async(buffer, chunk, total, type, callback); });
}
QVD_EXPORT int32_t QVdGetScannerCapabilities(uint32_t, ScannerCapabilities* caps) {
    return guarded([&] { return this_module().get_scanner_capabilities(caps); });
}
QVD_EXPORT int32_t QVdSetStatus(uint32_t, uint32_t, void*, uint32_t) { return QVD_UNSUPPORTED; }
QVD_EXPORT int32_t QVdGetStatus(uint32_t, uint32_t type, uint8_t* out, uint32_t* length) {
    return guarded([&] { return this_module().get_status(type, out, length); });
}
QVD_EXPORT int32_t QVdRawWrite(uint32_t, void* data, uint32_t* length, uint32_t type) {
    return guarded([&] { return this_module().raw_write(data, length, type); });
}
QVD_EXPORT int32_t QVdSendCommand(uint32_t, uint32_t, DriverCommandRecord*) { return QVD_UNSUPPORTED; }
QVD_EXPORT int32_t QVdStopIO(uint32_t) {
    return guarded([&] { return this_module().stop_io(); });
}

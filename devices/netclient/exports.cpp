// Every export of QVNetScan: the fourteen device entry points and the
// calibration module query, each forwarded to the process's client. Nothing
// thrown inside crosses them.
#include "interfaces/device_module.h"

#include "devices/core/guarded.h"
#include "devices/netclient/net_scan_client.h"

#define QVD_EXPORT extern "C" __attribute__((visibility("default")))

using devcore::guarded;
using netclient::client;

QVD_EXPORT int32_t QVdCreateScannerObject(uint32_t* handle_out, ScannerListRecord* record) {
    return guarded([&] { return client().create_scanner_object(handle_out, record); });
}
QVD_EXPORT int32_t QVdReleaseScannerObject(uint32_t* handle) {
    return guarded([&] { return client().release_scanner_object(handle); });
}
QVD_EXPORT int32_t QVdReserveScanner(uint32_t handle) {
    return guarded([&] { return client().reserve_scanner(handle); });
}
QVD_EXPORT int32_t QVdReleaseScanner(uint32_t handle) {
    return guarded([&] { return client().release_scanner(handle); });
}
QVD_EXPORT int32_t QVdSetScanFrameParameter(uint32_t handle, ScanFrameParameters* frame) {
    return guarded([&] { return client().set_scan_frame_parameter(handle, frame); });
}
QVD_EXPORT int32_t QVdScan(uint32_t handle, uint32_t flags) {
    return guarded([&] { return client().scan(handle, flags); });
}
QVD_EXPORT int32_t QVdRawRead(uint32_t handle, uint8_t* buffer, uint32_t* length, uint32_t type) {
    return guarded([&] { return client().raw_read(handle, buffer, length, type); });
}
QVD_EXPORT int32_t QVdRawReadAsync(uint32_t handle, uint8_t* buffer, uint32_t chunk, uint32_t total,
                                   uint32_t type, RawReadCallback callback) {
    return guarded([&] { return client().raw_read_async(handle, buffer, chunk, total, type, callback); });
}
QVD_EXPORT int32_t QVdGetScannerCapabilities(uint32_t handle, ScannerCapabilities* caps) {
    return guarded([&] { return client().get_scanner_capabilities(handle, caps); });
}
QVD_EXPORT int32_t QVdSetStatus(uint32_t handle, uint32_t id, void* data, uint32_t length) {
    return guarded([&] { return client().set_status(handle, id, data, length); });
}
QVD_EXPORT int32_t QVdGetStatus(uint32_t handle, uint32_t type, uint8_t* out, uint32_t* length) {
    return guarded([&] { return client().get_status(handle, type, out, length); });
}
QVD_EXPORT int32_t QVdRawWrite(uint32_t handle, void* data, uint32_t* length, uint32_t type) {
    return guarded([&] { return client().raw_write(handle, data, length, type); });
}
QVD_EXPORT int32_t QVdSendCommand(uint32_t handle, uint32_t code, DriverCommandRecord* record) {
    return guarded([&] { return client().send_command(handle, code, record); });
}
QVD_EXPORT int32_t QVdStopIO(uint32_t handle) {
    return guarded([&] { return client().stop_io(handle); });
}
QVD_EXPORT int32_t QVnGetCalibrationModule(uint32_t handle, uint16_t* out) {
    return guarded([&] { return client().get_calibration_module(handle, out); });
}

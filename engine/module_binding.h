// The device module of the chosen scanner: which one, loaded from where, and
// the thin wrappers (LL + the entry's name) through which the rest of the
// engine calls it. Each wrapper looks its entry point up at the call. The
// binding state is process-wide; the image library and file writer
// bindings are in library_bindings.h.
#pragma once

#include <cstdint>

#include "engine/module_table.h"
#include "interfaces/device_module.h"
#include "interfaces/engine.h"
#include "platform/win/types.h"

namespace engine {

// Chooses, loads and opens the module for record. 0, -22 when no module
// loads, 5 when none was found or it lacks its creation entry, else the
// module's own status.
int32_t BindScannerModule(const ScannerListRecord* record);

// The current module description, or null.
const ModuleEntry* GetModuleEntry();
// The connection type of the bound module, 0 when none.
uint32_t bound_connection_type();
// The bound module's library and the scanner handle it gave, for the
// outside calibration module, which calls the device module itself.
HMODULE bound_module_library();
uint32_t bound_scanner_handle();

// 5 when no module is loaded, else 0.
int32_t FreeLLModule();

int32_t LLReleaseScannerObject();
int32_t LLReserveScanner();
int32_t LLReleaseScanner();
int32_t LLSetScanFrameParameter(ScanFrameParameters* frame);
int32_t LLScan(uint32_t flags);
// With replay_path set the bytes come from that file instead of the module.
int32_t LLRawRead(uint8_t* buffer, uint32_t* length, uint32_t type, const char* replay_path);
int32_t LLGetScannerCapabilities(ScannerCapabilities* capabilities);
int32_t LLSetStatus(uint32_t code, void* data, uint32_t size);
int32_t LLGetStatus(uint32_t query, uint8_t* out, uint32_t* length);
int32_t LLRawWrite(void* data, uint32_t* length, uint32_t type);
int32_t LLSendCommand(uint32_t code, DriverCommandRecord* record);
int32_t LLStopIO();
int32_t LLRegisterNotification(DeviceNotifyProc callback);

// Closes the replay file of LLRawRead when it is open.
void close_replay_file();

// Forgets everything bound (the module library too), for tests.
void reset_binding_for_tests();

}  // namespace engine

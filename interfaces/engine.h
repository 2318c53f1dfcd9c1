/* The engine's exports as its callers bind them by name. The records of a
 * preview and a batch and the notification callback are in engine_records.h. */
#pragma once

#include <stdint.h>

#include "interfaces/engine_records.h"
#include "interfaces/image_library.h"
#include "interfaces/scanner_list.h"

#ifdef __cplusplus
extern "C" {
#endif

struct ScannerCapabilities;

/* The engine's own statuses beside the shared ones of status.h: 5 no engine
 * object (and the device failures), -1 no scanner chosen. */
#define QVE_NO_ENGINE 5
#define QVE_NO_SCANNER (-1)

/* A device module's notification callback, handed on unchanged. */
typedef void (*DeviceNotifyProc)(void* data, int32_t length, int32_t code);

typedef int32_t (*QVeInitEngineProc)(void);
typedef int32_t (*QVeReleaseEngineProc)(void);
typedef int32_t (*QVeChooseScannerProc)(ScannerListRecord* record);
typedef int32_t (*QVeReleaseScannerProc)(void);
typedef int32_t (*QVeScanProc)(ScanBatchHeader* header);
typedef int32_t (*QVeScanAsyncProc)(ScanBatchHeader* header, EngineNotifyProc callback, int32_t unused);
typedef int32_t (*QVePreviewProc)(PreviewRequest* request);
typedef int32_t (*QVePreviewAsyncProc)(PreviewRequest* request, EngineNotifyProc callback,
                                       int32_t unused);
typedef int32_t (*QVeStopScanProc)(void);
typedef int32_t (*QVeGetStatusProc)(int32_t query, uint8_t* out, uint32_t* length);
typedef int32_t (*QVeSetStatusProc)(int32_t code, void* data, int32_t size);
typedef int32_t (*QVeGetScannerCapabilitiesProc)(struct ScannerCapabilities* capabilities);
typedef int32_t (*QVeGetEngineInfoProc)(void);
typedef int32_t (*QVeProcessImageProc)(int32_t command, ScanJob* job);
typedef int32_t (*QVeGenerateScanFrameListProc)(const char* raw_path, int32_t holder_type,
                                                FrameEntry* frames, int16_t* count);
typedef int32_t (*QVeScanProofProc)(ScanBatchEntry* entry);
typedef int32_t (*QVeRegisterNotificationProc)(DeviceNotifyProc callback);

#ifdef __cplusplus
}
#endif

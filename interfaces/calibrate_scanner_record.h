/* What the engine hands an outside calibration module for one frame of a
 * calibrating USB scanner, and the module's two entry points. The module
 * measures through the device module (its QVdSendCommand, found from the
 * library handle QVSetLLHandle received) and reports three results through
 * the record's pointers. Pointers are native, so the record is larger than
 * its 32 bytes in the 32-bit design (nothing copies it by a count). */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "interfaces/device_module.h"
#include "interfaces/scanner_capabilities.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Driver commands of the calibrating scanners' device modules, carried in a
 * DriverCommandRecord. What each does is the device module's; the engine
 * relies on the ranges 806 and 807 return in the three cells and on the
 * distance 824 returns in LineCount (+70). */
#define QV_AFE_CMD_CHANNEL_TABLE 800u /* ColorChannel, Value52 entries, Value64 width, Data */
#define QV_AFE_CMD_SET_OFFSET 802u    /* ColorChannel, Value28 = Value32 = the DC offset */
#define QV_AFE_CMD_SET_GAIN 803u      /* ColorChannel, Value36 = the gain */
#define QV_AFE_CMD_SHADING 804u       /* ColorChannel, Value40 target, Value52 pixels, Data */
#define QV_AFE_CMD_OFFSET_DONE 805u   /* after the second DC adjustment */
#define QV_AFE_CMD_GAIN_RANGE 806u    /* cells: +16 upper, +20 start, +24 lower */
#define QV_AFE_CMD_OFFSET_RANGE 807u  /* the same for the DC offset */
#define QV_AFE_CMD_MOVE 808u          /* direction byte, LineCount = the distance */
#define QV_AFE_CMD_FINISH 809u        /* the two flag bytes */
#define QV_AFE_CMD_READ_LINE 810u     /* DataLength/Data, Value52 pixels, Value56 dpi, Value58 start */
#define QV_AFE_CMD_POSITION 824u      /* returns the distance moved in LineCount */
#define QV_AFE_CMD_PREPARE 826u

/* The byte fields of a DriverCommandRecord these commands use, by name. */
#define QV_AFE_READ_MODE(r) ((r)->Reserved60[0])    /* +60: 1 colour (3 bytes a pixel), 2 grey */
#define QV_AFE_SOURCE(r) ((r)->Reserved60[1])       /* +61 */
#define QV_AFE_FRAME_MODE(r) ((r)->Reserved60[2])   /* +62: the frame's mode byte */
#define QV_AFE_FINISH_FLAG(r) ((r)->Reserved66[1])  /* +67: 809 */
#define QV_AFE_DIRECTION(r) ((r)->Reserved66[2])    /* +68: 808, 1 forward, 0 back */
#define QV_AFE_RESET_FLAG(r) ((r)->Reserved66[3])   /* +69: 809 */
#define QV_AFE_READ_COLOUR 1u
#define QV_AFE_READ_GREY 2u

typedef struct CalibrateScannerRecord {
    ScanFrameParameters* Frame;         /* 0: 1/1200 inch positions, width in pixels, length in lines */
    ScannerCapabilities* Capabilities;  /* 4 */
    uint32_t ScannerHandle;             /* 8: the low-level scanner handle */
    DriverCommandRecord* Command;       /* 12: for the module's own QVdSendCommand calls */
    int32_t* YOffset;                   /* 16: result */
    int32_t* XOffset;                   /* 20: result */
    int32_t* LineCount;                 /* 24: result */
    int32_t ChipVendorCode;             /* 28: the module description's code, sign-extended */
} CalibrateScannerRecord;

/* library: the dlopen handle of the bound device module. 0 is success. */
typedef int32_t (*QVSetLLHandleProc)(void* library);
/* 0 is success; the three results are stored before the call returns. */
typedef int32_t (*QVeCallibrateScannerProc)(CalibrateScannerRecord* record);

#ifdef __cplusplus
}

static_assert(offsetof(CalibrateScannerRecord, Capabilities) == sizeof(void*), "Capabilities second");
static_assert(offsetof(CalibrateScannerRecord, ScannerHandle) == 2 * sizeof(void*), "handle third");
static_assert(offsetof(CalibrateScannerRecord, ChipVendorCode) == 7 * sizeof(void*),
              "ChipVendorCode follows the three result pointers");
#endif

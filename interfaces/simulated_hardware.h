/* The simulated hardware module, libSimScanner.so in the system folder: the
 * simulated scanners that SimScanner.ini lists and the parallel-to-USB
 * bridge in front of the USB one. The still-image service, the device
 * enumeration, the class driver's address query and the bridge driver load
 * it by name and bind these entries, as the system loads a device's own
 * driver module; nothing links it. Entries return a code of status.h: 0
 * success, 1 (device not found) for an index or bridge that is not there,
 * -4 for a bad argument, -2 when memory ran out. */
#pragma once

#include <stdint.h>

#include "interfaces/scsi_command_block.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SIM_HARDWARE_MODULE "SimScanner"

#define SIM_CONNECTION_IEEE1394 0
#define SIM_CONNECTION_USB 1
#define SIM_CONNECTION_SCSI 2

/* Each text field holds at most SIM_TEXT_LENGTH - 1 characters and a NUL;
 * a longer setting is cut there. */
#define SIM_TEXT_LENGTH 260u

/* One [Device N] as the system finds it: the facts its bus reports, the
 * values its installation records (an empty text means the default the
 * reader derives), and the failures of the still-image service it
 * scripts. */
typedef struct SimDeviceDescription {
    int32_t Index;                  /* 0: N of [Device N] */
    int32_t Connection;             /* 4: SIM_CONNECTION_* */
    int32_t Present;                /* 8: 0 when listed but unplugged */
    int32_t ModelKnown;             /* 12: 0 when the simulator has no profile of its model */
    uint64_t UniqueId;              /* 16: the IEEE-1394 unique id */
    uint8_t Path;                   /* 24: SCSI address */
    uint8_t Target;                 /* 25 */
    uint8_t Lun;                    /* 26 */
    uint8_t Reserved27;             /* 27 */
    uint16_t UsbVendorId;           /* 28 */
    uint16_t UsbProductId;          /* 30 */
    uint32_t DeviceType;            /* 32: the registry value DeviceType */
    int32_t OpenFails;              /* 36: the first k opens fail */
    int32_t LockFails;              /* 40: ... locks */
    int32_t ResetFails;             /* 44: ... resets */
    int32_t StatusFails;            /* 48: ... status queries */
    int32_t EscapeFails;            /* 52: ... escapes */
    char Vendor[SIM_TEXT_LENGTH];   /* 56: the model's INQUIRY vendor text */
    char Product[SIM_TEXT_LENGTH];  /* 316: ... product text */
    char Revision[SIM_TEXT_LENGTH]; /* 576: ... revision text */
    char Serial[SIM_TEXT_LENGTH];   /* 836 */
    char InstanceId[SIM_TEXT_LENGTH];     /* 1096: empty: built from the connection kind */
    char Description[SIM_TEXT_LENGTH];    /* 1356: empty: the product text */
    char Manufacturer[SIM_TEXT_LENGTH];   /* 1616: empty: the vendor text */
    char CreateFileName[SIM_TEXT_LENGTH]; /* 1876: empty: the port the system names */
} SimDeviceDescription;

#ifdef __cplusplus
static_assert(sizeof(SimDeviceDescription) == 2136, "SimDeviceDescription is 2136 bytes");
#endif

/* The devices of SimScanner.ini, read at this call (without the file, one
 * of each built-in model), in index order: writes the first capacity of
 * them and sets *count to how many there are. */
int32_t SimListDevices(SimDeviceDescription* devices, uint32_t capacity, uint32_t* count);

/* A handle on one simulated scanner. Every handle on one index in this
 * process drives the same scanner, made from SimScanner.ini when none is
 * open and dropped with the last handle. */
typedef struct SimDevice SimDevice;

/* 1 when the ini has no such device or no profile of its model. */
int32_t SimOpenDevice(int32_t index, SimDevice** device);
/* One command: the block's CDB and data as the escape call passes them.
 * Sets Status, and SenseData when Status says the sense is valid;
 * *transferred gets how many bytes the scanner moved, and the rest of the
 * buffer is the caller's to clear. initiator names the caller that RESERVE
 * UNIT holds the scanner for. */
int32_t SimExecute(SimDevice* device, ScsiCommandBlock* block, uintptr_t initiator,
                   uint32_t* transferred);
/* A device reset: the window, the scan and the gamma tables are dropped. */
int32_t SimResetDevice(SimDevice* device);
int32_t SimCloseDevice(SimDevice* device);

/* A handle on the process's one simulated bridge, in front of the first
 * present USB device of SimScanner.ini with the bridge's product id. */
typedef struct SimBridge SimBridge;

/* 1 when no device answers at this digit of the device names. */
int32_t SimOpenBridge(int32_t digit, SimBridge** bridge);
int32_t SimCloseBridge(SimBridge* bridge);
/* *driver_status is 0 when the access worked. */
int32_t SimBridgeReadRegister(SimBridge* bridge, uint8_t reg, uint8_t* value, uint32_t* driver_status);
int32_t SimBridgeWriteRegister(SimBridge* bridge, uint8_t reg, uint8_t value, uint32_t* driver_status);
/* One piece on the bulk-in or bulk-out pipe; *moved may fall short. */
int32_t SimBridgeBulkIn(SimBridge* bridge, uint8_t* buffer, uint32_t bytes, uint32_t* moved);
int32_t SimBridgeBulkOut(SimBridge* bridge, const uint8_t* data, uint32_t bytes, uint32_t* moved);

/* The bridge's other requests, with what each answers. */
#define SIM_BRIDGE_BULK_IN_LENGTH 1      /* value: bytes the host reads next */
#define SIM_BRIDGE_BULK_OUT_LENGTH 2     /* value: bytes the host writes next */
#define SIM_BRIDGE_BULK_RESET 3
#define SIM_BRIDGE_DEVICE_RESET 4
#define SIM_BRIDGE_BULK_COUNT 5          /* answer: bytes the last transfer moved */
#define SIM_BRIDGE_IDENTIFICATION 6      /* answer: product id; second: vendor id */
#define SIM_BRIDGE_MAX_BULK_LENGTH 7     /* answer: bytes, 0 standing for the default */
#define SIM_BRIDGE_TRANSFERS_COMPLETE 8  /* answer: 1 when overlapped transfers complete */

/* answer and second must both point to space; each is written only when
 * the request answers it. -4 for an unknown request. */
int32_t SimBridgeRequest(SimBridge* bridge, uint32_t request, uint32_t value, uint32_t* answer,
                         uint32_t* second);

typedef int32_t (*SimListDevicesProc)(SimDeviceDescription*, uint32_t, uint32_t*);
typedef int32_t (*SimOpenDeviceProc)(int32_t, SimDevice**);
typedef int32_t (*SimExecuteProc)(SimDevice*, ScsiCommandBlock*, uintptr_t, uint32_t*);
typedef int32_t (*SimResetDeviceProc)(SimDevice*);
typedef int32_t (*SimCloseDeviceProc)(SimDevice*);
typedef int32_t (*SimOpenBridgeProc)(int32_t, SimBridge**);
typedef int32_t (*SimCloseBridgeProc)(SimBridge*);
typedef int32_t (*SimBridgeReadRegisterProc)(SimBridge*, uint8_t, uint8_t*, uint32_t*);
typedef int32_t (*SimBridgeWriteRegisterProc)(SimBridge*, uint8_t, uint8_t, uint32_t*);
typedef int32_t (*SimBridgeBulkInProc)(SimBridge*, uint8_t*, uint32_t, uint32_t*);
typedef int32_t (*SimBridgeBulkOutProc)(SimBridge*, const uint8_t*, uint32_t, uint32_t*);
typedef int32_t (*SimBridgeRequestProc)(SimBridge*, uint32_t, uint32_t, uint32_t*, uint32_t*);

#ifdef __cplusplus
}
#endif

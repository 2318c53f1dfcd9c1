// The still-image service as the device modules call it ("STI.DLL", here
// libSTI.so in the system folder, entry StiCreateInstanceW).
//
// What it provides:
//  - StiCreateInstanceW: an IStillImageW instance (COM style: reference
//    counted, Release frees it).
//  - IStillImageW::GetDeviceList: the scanners of the backend, one
//    STI_DEVICE_INFORMATIONW each (type in the upper 16 bits, 1 = scanner).
//    The array belongs to the instance and stays valid until its next
//    GetDeviceList or its last Release.
//  - IStillImageW::CreateDevice(name, STI_DEVICE_CREATE_DATA): an IStiDevice.
//  - IStiDevice: LockDevice(ms) (an in-process lock per device; a second
//    holder waits on the clock up to ms, then gets STIERR_SHARING_VIOLATION),
//    UnLockDevice, DeviceReset (the next command sees unit attention 6/29/00
//    when the device is set to report it), GetStatus (24-byte record),
//    Escape(0, ScsiCommandBlock*, sizeof(ScsiCommandBlock), ...): runs one
//    command and writes the block's Status (QV_SCSI_STATUS_*, bit 0x80 when
//    the 36 sense bytes are valid) and SenseData.
//  - Backends, chosen by [Service] Backend= in SimScanner.ini of the system
//    folder: "Simulated" (the default; the devices of that ini, driven
//    through the simulated hardware module, simulated_hardware.h) or
//    "ScsiGeneric" (/dev/sg* of SCSI type 6, through SG_IO); "Both" lists
//    the simulated devices first (service_settings.h).
//  - Scripted failures per device in the ini ([Device N] OpenFails=,
//    LockFails=, ResetFails=, StatusFails=, EscapeFails=).
// The address query on a port name (CreateFile + DeviceIoControl
// IOCTL_SCSISCAN_GET_INFO) is in scsiscan_port.h: a static library the
// modules link, because those calls are not the service's.
#pragma once

#include <stdint.h>

#include "interfaces/scsi_command_block.h"
#include "platform/win/types.h"

typedef int32_t HRESULT;
typedef wchar_t WCHAR;
typedef const wchar_t* LPCWSTR;
typedef wchar_t* LPWSTR;

#ifndef S_OK
#define S_OK ((HRESULT)0)
#endif
#define STI_OK S_OK
#define STIERR_GENERIC ((HRESULT)0x80004005)          /* E_FAIL */
#define STIERR_INVALID_PARAM ((HRESULT)0x80070057)    /* E_INVALIDARG */
#define STIERR_OUTOFMEMORY ((HRESULT)0x8007000E)      /* E_OUTOFMEMORY */
#define STIERR_INVALID_DEVICE_NAME ((HRESULT)0x8007007B)
#define STIERR_DEVICE_NOTREADY ((HRESULT)0x80070015)
#define STIERR_SHARING_VIOLATION ((HRESULT)0x80070020)
#define STIERR_DEVICE_LOCKED ((HRESULT)0x80070021)
#define STIERR_NOT_INITIALIZED ((HRESULT)0x80070015)
#define STIERR_UNSUPPORTED ((HRESULT)0x80004001)      /* E_NOTIMPL */
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

#define STI_VERSION 2u
#define STI_DEVICE_CREATE_STATUS 1u
#define STI_DEVICE_CREATE_DATA 2u
#define STI_DEVICE_CREATE_BOTH 3u

#define StiDeviceTypeDefault 0u
#define StiDeviceTypeScanner 1u
#define StiDeviceTypeDigitalCamera 2u
#define GET_STIDEVICE_TYPE(dw_dev_type) ((DWORD)(dw_dev_type) >> 16)
#define GET_STIDEVICE_SUBTYPE(dw_dev_type) ((DWORD)(dw_dev_type) & 0xFFFFu)

/* Escape function code: run one ScsiCommandBlock. */
#define STI_ESCAPE_SCSI_COMMAND 0u

#define STI_MAX_INTERNAL_NAME_LENGTH 128

typedef struct STI_DEVICE_INFORMATIONW {
    DWORD dwSize;               /* sizeof the record */
    DWORD DeviceType;           /* type << 16 | subtype */
    WCHAR szDeviceInternalName[STI_MAX_INTERNAL_NAME_LENGTH]; /* for CreateDevice */
    DWORD dwHardwareConfiguration;
    LPWSTR pszVendorDescription;
    LPWSTR pszDeviceDescription;
    LPWSTR pszPortName;         /* for the address query, e.g. "\\.\SimScan0" or "/dev/sg3" */
    LPWSTR pszLocalName;
} STI_DEVICE_INFORMATIONW;

/* GetStatus's record: six u32, 24 bytes. */
typedef struct STI_DEVICE_STATUS {
    DWORD dwSize;                /* 0: 24 */
    DWORD StatusMask;            /* 4: STI_DEVSTATUS_* asked for */
    DWORD dwOnlineState;         /* 8: STI_ONLINESTATE_* */
    DWORD dwHardwareStatusCode;  /* 12 */
    DWORD dwEventHandlingState;  /* 16 */
    DWORD dwPollingInterval;     /* 20 */
} STI_DEVICE_STATUS;
static_assert(sizeof(STI_DEVICE_STATUS) == 24, "STI_DEVICE_STATUS is 24 bytes");

#define STI_DEVSTATUS_ONLINE_STATE 1u
#define STI_DEVSTATUS_EVENTS_STATE 2u
#define STI_ONLINESTATE_OPERATIONAL 0x00000001u
#define STI_ONLINESTATE_OFFLINE 0x00000000u

class IStiDevice {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetStatus(STI_DEVICE_STATUS* status) = 0;
    virtual HRESULT DeviceReset() = 0;
    // function STI_ESCAPE_SCSI_COMMAND with in = ScsiCommandBlock*,
    // in_size >= sizeof(ScsiCommandBlock). S_OK when the command reached the
    // device (its outcome is in the block's Status); STIERR_INVALID_PARAM for
    // a bad block or function.
    virtual HRESULT Escape(DWORD function, void* in, DWORD in_size, void* out, DWORD out_size,
                           DWORD* returned) = 0;
    virtual HRESULT LockDevice(DWORD timeout_ms) = 0;
    virtual HRESULT UnLockDevice() = 0;

protected:
    virtual ~IStiDevice() = default;
};

class IStillImageW {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // type and flags 0: every device. *list points at *count records.
    virtual HRESULT GetDeviceList(DWORD type, DWORD flags, DWORD* count, void** list) = 0;
    virtual HRESULT CreateDevice(LPCWSTR internal_name, DWORD mode, IStiDevice** device,
                                 void* outer) = 0;

protected:
    virtual ~IStillImageW() = default;
};

extern "C" {
// The service's one export. version STI_VERSION; outer must be null.
HRESULT StiCreateInstanceW(HINSTANCE instance, DWORD version, IStillImageW** out, void* outer);
typedef HRESULT (*StiCreateInstanceWProc)(HINSTANCE, DWORD, IStillImageW**, void*);
}

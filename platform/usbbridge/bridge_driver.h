// The bridge's kernel driver under its Win32 calls: CreateFile on a device
// or pipe name, plain or overlapped ReadFile/WriteFile on the pipes, and
// DeviceIoControl requests on one 8-byte buffer (in: u16 value or low half
// of a length at 0, u16 register or high half at 2; out: byte 0 the
// register value, u32 at 4 the driver's status, 0 done). The simulated
// bridge of the simulated hardware module (bridge_hardware.h) answers every
// call; there is no backend for real hardware, since the bridge's USB vendor
// requests are not known.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

namespace usbbridge {

inline constexpr DWORD kReadRegister = 0x220168;
inline constexpr DWORD kWriteRegister = 0x22016C;
inline constexpr DWORD kSetBulkInLength = 0x220170;
inline constexpr DWORD kSetBulkOutLength = 0x220174;
inline constexpr DWORD kBulkReset = 0x220178;
inline constexpr DWORD kResetDevice = 0x220194;
inline constexpr DWORD kBulkCount = 0x220198;
inline constexpr DWORD kIdentification = 0x22019C;
inline constexpr DWORD kMaxBulkLength = 0x2201E0;

inline constexpr uint32_t kRequestBufferSize = 8;
// What a maximum bulk length of 0 stands for.
inline constexpr uint32_t kDefaultMaxBulkLength = 0xFFC0;

// Registers.
inline constexpr uint8_t kRegisterClear = 0;    // read once to clear a stuck transfer
inline constexpr uint8_t kRegisterControl = 2;  // 0x0C request, 0x04 release
inline constexpr uint8_t kRegisterMode = 3;     // 0x16 transfer, 0x02 idle
inline constexpr uint8_t kRegisterStatus = 4;   // 0x08 nFault, 0x20 PE
inline constexpr uint8_t kStatusFault = 0x08;
inline constexpr uint8_t kStatusPaperEnd = 0x20;
inline constexpr uint8_t kControlRequest = 0x0C;
inline constexpr uint8_t kControlRelease = 0x04;
inline constexpr uint8_t kModeTransfer = 0x16;
inline constexpr uint8_t kModeIdle = 0x02;

inline constexpr DWORD kFileFlagOverlapped = 0x40000000u;
inline constexpr DWORD kErrorIoPending = 997;
inline constexpr DWORD kErrorIoIncomplete = 996;

struct OVERLAPPED {
    uintptr_t Internal;
    uintptr_t InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};

// INVALID_HANDLE_VALUE when no such device or pipe is present.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, void* security, DWORD creation,
                   DWORD flags, HANDLE template_file);
BOOL CloseHandle(HANDLE handle);
// On a pipe opened with kFileFlagOverlapped and a non-null overlapped, the
// call may return FALSE with kErrorIoPending; the transfer then ends in
// WaitOverlapped.
BOOL ReadFile(HANDLE pipe, void* buffer, DWORD bytes, DWORD* done, OVERLAPPED* overlapped);
BOOL WriteFile(HANDLE pipe, const void* buffer, DWORD bytes, DWORD* done, OVERLAPPED* overlapped);
// Waits at most timeout_ms on the clock for a pending transfer: TRUE with
// *done set once it completed, FALSE (kErrorIoIncomplete) when the time ran
// out; the transfer is then cancelled.
BOOL WaitOverlapped(HANDLE pipe, OVERLAPPED* overlapped, DWORD* done, DWORD timeout_ms);
// The requests above; in and out are the same 8-byte buffer. FALSE when
// the handle is not an open device or the buffer is short.
BOOL DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD in_size, void* out,
                     DWORD out_size, DWORD* returned, OVERLAPPED* overlapped);

// Test hook: device and pipe handles open now.
int open_handle_count();
// Test hook: device and pipe handles opened since the process started.
int opened_handle_total();

}  // namespace usbbridge

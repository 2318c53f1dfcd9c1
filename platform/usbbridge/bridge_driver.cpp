#include "platform/usbbridge/bridge_driver.h"

#include <strings.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "platform/usbbridge/bridge_hardware.h"
#include "platform/usbbridge/device_names.h"
#include "platform/win/clock.h"
#include "platform/win/last_error.h"
#include "platform/win/little_endian.h"

namespace usbbridge {
namespace {

enum class HandleKind { Device, PipeIn, PipeOut };

struct BridgeHandle {
    HandleKind kind;
    bool overlapped;
    const BridgeHardware* hardware;
    SimBridge* bridge;
    bool pending = false;
    bool pending_completes = false;
    DWORD pending_done = 0;
};

std::mutex g_handles_mutex;
std::set<BridgeHandle*> g_handles;
int g_opened_total = 0;

BridgeHandle* find(HANDLE handle) {
    std::lock_guard<std::mutex> lock(g_handles_mutex);
    auto* h = static_cast<BridgeHandle*>(handle);
    return g_handles.count(h) ? h : nullptr;
}

bool same_name(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

void put_u32(uint8_t* at, uint32_t value) { std::memcpy(at, &value, sizeof value); }

// A request the bridge answers with one value (0 when it failed).
uint32_t ask(const BridgeHandle* h, uint32_t request, uint32_t value = 0) {
    uint32_t answer = 0, second = 0;
    if (h->hardware->request(h->bridge, request, value, &answer, &second) != 0)
        return 0;
    return answer;
}

uint32_t bulk(const BridgeHandle* h, uint8_t* in, const uint8_t* out, uint32_t bytes) {
    uint32_t moved = 0;
    const int32_t result = in ? h->hardware->bulk_in(h->bridge, in, bytes, &moved)
                              : h->hardware->bulk_out(h->bridge, out, bytes, &moved);
    return result == 0 ? moved : 0;
}

// Runs one transfer on a pipe, or leaves it pending on an overlapped one.
BOOL transfer(BridgeHandle* h, uint8_t* in, const uint8_t* out, DWORD bytes, DWORD* done,
              OVERLAPPED* overlapped) {
    if (done)
        *done = 0;
    const bool asynchronous = h->overlapped && overlapped != nullptr;
    if (asynchronous && ask(h, SIM_BRIDGE_TRANSFERS_COMPLETE) == 0) {
        h->pending = true;
        h->pending_completes = false;
        platform::SetLastError(kErrorIoPending);
        return FALSE;
    }
    const uint32_t moved = bulk(h, in, out, bytes);
    if (!asynchronous) {
        if (done)
            *done = moved;
        return TRUE;
    }
    h->pending = true;
    h->pending_completes = true;
    h->pending_done = moved;
    platform::SetLastError(kErrorIoPending);
    return FALSE;
}

// The digit and the kind of a device or pipe name; false for any other name.
bool parse_name(const std::string& name, int& digit, HandleKind& kind) {
    const std::string base = device_name(0);
    const size_t digit_at = base.size() - 1;
    if (name.size() < base.size() || strncasecmp(name.c_str(), base.c_str(), digit_at) != 0)
        return false;
    const char d = name[digit_at];
    if (d < '0' || d > '9')
        return false;
    digit = d - '0';
    const std::string device = name.substr(0, base.size());
    if (name.size() == base.size()) {
        kind = HandleKind::Device;
        return true;
    }
    const bool win98 = running_on_win98();
    if (same_name(name, bulk_in_pipe_name(device, win98)))
        kind = HandleKind::PipeIn;
    else if (same_name(name, bulk_out_pipe_name(device, win98)))
        kind = HandleKind::PipeOut;
    else
        return false;
    return true;
}

}  // namespace

HANDLE CreateFileA(LPCSTR name, DWORD, DWORD, void*, DWORD, DWORD flags, HANDLE) {
    int digit = 0;
    HandleKind kind = HandleKind::Device;
    if (name == nullptr || !parse_name(name, digit, kind)) {
        platform::SetLastError(2);
        return INVALID_HANDLE_VALUE;
    }
    const BridgeHardware* hardware = bridge_hardware();
    SimBridge* bridge = nullptr;
    if (hardware == nullptr || hardware->open(digit, &bridge) != 0) {
        platform::SetLastError(2);
        return INVALID_HANDLE_VALUE;
    }
    auto* h = new BridgeHandle{kind, (flags & kFileFlagOverlapped) != 0, hardware, bridge};
    std::lock_guard<std::mutex> lock(g_handles_mutex);
    g_handles.insert(h);
    ++g_opened_total;
    return h;
}

BOOL CloseHandle(HANDLE handle) {
    std::lock_guard<std::mutex> lock(g_handles_mutex);
    auto* h = static_cast<BridgeHandle*>(handle);
    if (!g_handles.erase(h))
        return FALSE;
    (void)h->hardware->close(h->bridge);
    delete h;
    return TRUE;
}

BOOL ReadFile(HANDLE pipe, void* buffer, DWORD bytes, DWORD* done, OVERLAPPED* overlapped) {
    BridgeHandle* h = find(pipe);
    if (h == nullptr || h->kind != HandleKind::PipeIn || buffer == nullptr)
        return FALSE;
    return transfer(h, static_cast<uint8_t*>(buffer), nullptr, bytes, done, overlapped);
}

BOOL WriteFile(HANDLE pipe, const void* buffer, DWORD bytes, DWORD* done, OVERLAPPED* overlapped) {
    BridgeHandle* h = find(pipe);
    if (h == nullptr || h->kind != HandleKind::PipeOut || buffer == nullptr)
        return FALSE;
    return transfer(h, nullptr, static_cast<const uint8_t*>(buffer), bytes, done, overlapped);
}

BOOL WaitOverlapped(HANDLE pipe, OVERLAPPED*, DWORD* done, DWORD timeout_ms) {
    BridgeHandle* h = find(pipe);
    if (done)
        *done = 0;
    if (h == nullptr || !h->pending)
        return FALSE;
    if (!h->pending_completes) {
        platform::Clock::sleep_ms(timeout_ms);
        h->pending = false;
        platform::SetLastError(kErrorIoIncomplete);
        return FALSE;
    }
    h->pending = false;
    if (done)
        *done = h->pending_done;
    return TRUE;
}

BOOL DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD in_size, void* out, DWORD out_size,
                     DWORD* returned, OVERLAPPED*) {
    BridgeHandle* h = find(device);
    if (h == nullptr || h->kind != HandleKind::Device || in == nullptr || out == nullptr ||
        in_size < kRequestBufferSize || out_size < kRequestBufferSize)
        return FALSE;
    uint8_t buffer[kRequestBufferSize];
    std::memcpy(buffer, in, sizeof buffer);
    const uint32_t low = platform::le_u16(buffer);
    const uint32_t high = platform::le_u16(buffer + 2);
    const BridgeHardware& hardware = *h->hardware;
    switch (code) {
    case kReadRegister: {
        uint8_t value = 0;
        uint32_t status = 0;
        if (hardware.read_register(h->bridge, static_cast<uint8_t>(high), &value, &status) != 0)
            return FALSE;
        buffer[0] = value;
        put_u32(buffer + 4, status);
        break;
    }
    case kWriteRegister: {
        uint32_t status = 0;
        const uint8_t reg = static_cast<uint8_t>(high);
        if (hardware.write_register(h->bridge, reg, static_cast<uint8_t>(low), &status) != 0)
            return FALSE;
        put_u32(buffer + 4, status);
        break;
    }
    case kSetBulkInLength: (void)ask(h, SIM_BRIDGE_BULK_IN_LENGTH, low | (high << 16)); break;
    case kSetBulkOutLength: (void)ask(h, SIM_BRIDGE_BULK_OUT_LENGTH, low | (high << 16)); break;
    case kBulkReset: (void)ask(h, SIM_BRIDGE_BULK_RESET); break;
    case kResetDevice:
        (void)ask(h, SIM_BRIDGE_DEVICE_RESET);
        put_u32(buffer + 4, 0);
        break;
    case kBulkCount: put_u32(buffer + 4, ask(h, SIM_BRIDGE_BULK_COUNT)); break;
    case kIdentification: {
        uint32_t product = 0, vendor = 0;
        if (hardware.request(h->bridge, SIM_BRIDGE_IDENTIFICATION, 0, &product, &vendor) != 0)
            return FALSE;
        put_u32(buffer, product);
        put_u32(buffer + 4, vendor);
        break;
    }
    case kMaxBulkLength: put_u32(buffer, ask(h, SIM_BRIDGE_MAX_BULK_LENGTH)); break;
    default: return FALSE;
    }
    std::memcpy(out, buffer, sizeof buffer);
    if (returned)
        *returned = kRequestBufferSize;
    return TRUE;
}

int open_handle_count() {
    std::lock_guard<std::mutex> lock(g_handles_mutex);
    return static_cast<int>(g_handles.size());
}

int opened_handle_total() {
    std::lock_guard<std::mutex> lock(g_handles_mutex);
    return g_opened_total;
}

}  // namespace usbbridge

#include "devices/usbbridge/bridge_access.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/usbbridge/device_names.h"
#include "platform/win/files.h"
#include "platform/win/last_error.h"
#include "platform/win/little_endian.h"

namespace bridge {
namespace {

using namespace usbbridge;

using platform::le_u32;

void close_handle(HANDLE& handle) {
    if (handle != INVALID_HANDLE_VALUE)
        usbbridge::CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
}

HANDLE open_name(const std::string& name, bool overlapped) {
    return usbbridge::CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  overlapped ? kFileFlagOverlapped : 0, nullptr);
}

}  // namespace

bool BridgeAccess::open() {
    if (m_open)
        return true;
    const bool win98 = m_state.win98.load();
    std::string name;
    for (int digit = 0; digit < kDeviceCount && name.empty(); ++digit) {
        close_handle(m_device);
        m_device = open_name(device_name(digit), win98);
        if (m_device != INVALID_HANDLE_VALUE)
            name = device_name(digit);
    }
    if (name.empty())
        return false;
    close_handle(m_in);
    m_in = open_name(bulk_in_pipe_name(name, win98), win98);
    if (m_in == INVALID_HANDLE_VALUE)
        return false;
    close_handle(m_out);
    m_out = open_name(bulk_out_pipe_name(name, win98), win98);
    if (m_out == INVALID_HANDLE_VALUE)
        return false;
    m_open = true;
    return true;
}

void BridgeAccess::close() {
    close_handle(m_in);
    close_handle(m_out);
    close_handle(m_device);
    m_open = false;
}

void BridgeAccess::end_access(bool succeeded) {
    if (!succeeded || m_holds == 0)
        close();
}

BridgeAccess::Sent BridgeAccess::send_once(DWORD code, uint16_t low, uint16_t high, uint8_t reply[8]) {
    std::memset(reply, 0, kRequestBufferSize);
    reply[0] = static_cast<uint8_t>(low);
    reply[1] = static_cast<uint8_t>(low >> 8);
    reply[2] = static_cast<uint8_t>(high);
    reply[3] = static_cast<uint8_t>(high >> 8);
    if (!open()) {
        close();
        return Sent::NotOpened;
    }
    DWORD returned = 0;
    const BOOL ok = usbbridge::DeviceIoControl(m_device, code, reply, kRequestBufferSize, reply,
                                               kRequestBufferSize, &returned, nullptr);
    end_access(ok != FALSE);
    return ok ? Sent::Done : Sent::DriverFailed;
}

uint8_t BridgeAccess::ordinary_request(DWORD code, uint16_t low, uint16_t high, uint8_t reply[8]) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        m_state.last_access = false;
        const Sent sent = send_once(code, low, high, reply);
        if (sent == Sent::NotOpened)
            continue;
        if (sent == Sent::DriverFailed || le_u32(reply + 4) != 0) {
            (void)device_reset();
            (void)device_reset();
            return 0xFF;
        }
        m_state.last_access = true;
        return reply[0];
    }
    return 0;
}

uint8_t BridgeAccess::read_register(uint8_t reg) {
    uint8_t reply[kRequestBufferSize];
    return ordinary_request(kReadRegister, 0, reg, reply);
}

uint8_t BridgeAccess::write_register(uint8_t reg, uint8_t value) {
    uint8_t reply[kRequestBufferSize];
    return ordinary_request(kWriteRegister, value, reg, reply);
}

bool BridgeAccess::write_mode(uint8_t value) {
    uint8_t reply[kRequestBufferSize];
    for (int attempt = 0; attempt < 4; ++attempt) {
        m_state.last_access = false;
        const Sent sent = send_once(kWriteRegister, value, kRegisterMode, reply);
        if (sent == Sent::NotOpened)
            continue;
        if (sent == Sent::DriverFailed || le_u32(reply + 4) != 0) {
            (void)device_reset();
            m_state.last_access = false;
            continue;
        }
        m_state.last_access = true;
        return true;
    }
    return false;
}

bool BridgeAccess::device_reset() {
    uint8_t reply[kRequestBufferSize];
    Sent sent = Sent::NotOpened;
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_state.last_access = false;
        sent = send_once(kResetDevice, 0, 0, reply);
        if (sent == Sent::Done && le_u32(reply + 4) == 0) {
            m_state.last_access = true;
            return true;
        }
    }
    if (sent == Sent::NotOpened)
        return false;
    char text[96];
    std::snprintf(text, sizeof text, "!!!!!!! PM8630 RESET : Device Status Failed : ntStatus %lx ",
                  static_cast<unsigned long>(sent == Sent::Done ? le_u32(reply + 4) : 0xFFFFFFFFu));
    m_debug.show(text, "NOTE1");
    return false;
}

void BridgeAccess::bulk_reset() {
    uint8_t reply[kRequestBufferSize];
    (void)ordinary_request(kBulkReset, 0, 0, reply);
}

void BridgeAccess::set_bulk_in_length(uint32_t length) {
    uint8_t reply[kRequestBufferSize];
    (void)ordinary_request(kSetBulkInLength, static_cast<uint16_t>(length), static_cast<uint16_t>(length >> 16),
                           reply);
}

void BridgeAccess::set_bulk_out_length(uint32_t length) {
    uint8_t reply[kRequestBufferSize];
    (void)ordinary_request(kSetBulkOutLength, static_cast<uint16_t>(length), static_cast<uint16_t>(length >> 16),
                           reply);
}

uint32_t BridgeAccess::bulk_count() {
    uint8_t reply[kRequestBufferSize];
    if (send_once(kBulkCount, 0, 0, reply) != Sent::Done)
        return 0;
    return le_u32(reply + 4);
}

bool BridgeAccess::identification(uint32_t& product_id, uint32_t& vendor_id) {
    uint8_t reply[kRequestBufferSize];
    if (send_once(kIdentification, 0, 0, reply) != Sent::Done)
        return false;
    product_id = le_u32(reply);
    vendor_id = le_u32(reply + 4);
    return true;
}

uint32_t BridgeAccess::query_max_bulk_length() {
    uint8_t reply[kRequestBufferSize];
    if (send_once(kMaxBulkLength, 0, 0, reply) != Sent::Done)
        return kDefaultMaxBulkLength;
    const uint32_t length = le_u32(reply);
    return length == 0 ? kDefaultMaxBulkLength : length;
}

bool BridgeAccess::pipe_transfer(bool in, uint8_t* data, uint32_t length, uint32_t& moved) {
    moved = 0;
    DWORD done = 0;
    const bool win98 = m_state.win98.load();
    OVERLAPPED overlapped{};
    OVERLAPPED* pending = win98 ? &overlapped : nullptr;
    BOOL ok = in ? usbbridge::ReadFile(m_in, data, length, &done, pending)
                 : usbbridge::WriteFile(m_out, data, length, &done, pending);
    // A transfer left pending is waited for, but never without limit: a
    // bridge that stops answering must not hang the scan.
    if (!ok && win98 && platform::GetLastError() == kErrorIoPending)
        ok = usbbridge::WaitOverlapped(in ? m_in : m_out, &overlapped, &done, kOverlappedWaitMs);
    moved = done;
    return ok != FALSE;
}

void BridgeAccess::bulk_failed() {
    (void)device_reset();
    m_debug.show("Please close the application that controls your speaker and scan again.", " Note! ");
}

bool BridgeAccess::bulk_read(uint8_t* buffer, uint32_t length, uint32_t* received) {
    if (received)
        *received = 0;
    bulk_reset();
    set_bulk_in_length(length);
    if (length == 0)
        return true;
    const uint32_t max_piece = std::max<uint32_t>(m_state.max_bulk_length.load(), 1);
    uint32_t done = 0, arrived = 0;
    for (;;) {
        const uint32_t piece = std::min(length - done, max_piece);
        m_state.last_access = false;
        if (!open()) {
            close();
            bulk_failed();
            return false;
        }
        uint32_t moved = 0;
        const bool transferred = pipe_transfer(true, buffer + done, piece, moved);
        moved = std::min(moved, piece);
        end_access(transferred && moved == piece);
        if (moved < piece) {
            if (moved == 0)
                moved = std::min(bulk_count(), piece);
            if (moved == 0 || piece - moved >= kShortfallLimit) {
                if (received)
                    *received = arrived + moved;
                bulk_failed();
                return false;
            }
            // The piece counts as read; what never arrived reads as zero,
            // not as whatever the buffer held before.
            std::memset(buffer + done + moved, 0, piece - moved);
            (void)device_reset();
        } else {
            m_state.last_access = true;
        }
        arrived += moved;
        done += piece;
        if (received)
            *received = arrived;
        if (piece < max_piece || done == length)
            return true;
    }
}

bool BridgeAccess::bulk_write(const uint8_t* data, uint32_t length) {
    const uint32_t max_piece = std::max<uint32_t>(m_state.max_bulk_length.load(), 1);
    uint32_t done = 0;
    while (done < length) {
        const uint32_t piece = std::min(length - done, max_piece);
        bulk_reset();
        set_bulk_out_length(piece);
        m_state.last_access = false;
        if (!open()) {
            close();
            bulk_failed();
            return false;
        }
        uint32_t moved = 0;
        const bool transferred = pipe_transfer(false, const_cast<uint8_t*>(data + done), piece, moved);
        end_access(transferred && moved == piece);
        if (moved != piece) {
            bulk_failed();
            return false;
        }
        m_state.last_access = true;
        done += piece;
        if (piece < max_piece)
            break;
    }
    return true;
}

}  // namespace bridge

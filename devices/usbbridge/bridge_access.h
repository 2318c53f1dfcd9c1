// The bridge driver's requests and bulk transfers as the module makes them:
// each opens the first present device of the ten and both its pipes, sends
// or moves, and closes all three again (or, while an exchange holds them,
// leaves them open for its next access). Register requests are retried, a
// driver failure answers 0xFF (both lines up), bulk pieces respect the
// driver's maximum length, and a short piece is accepted only when it
// lacks fewer than 128 bytes (the rest reads as zero).
#pragma once

#include <cstdint>

#include "devices/usbbridge/debug_messages.h"
#include "devices/usbbridge/transport_state.h"
#include "platform/usbbridge/bridge_driver.h"

namespace bridge {

class BridgeAccess {
public:
    // Longest wait for one overlapped transfer (Windows 98/ME).
    static constexpr DWORD kOverlappedWaitMs = 29999;
    static constexpr uint32_t kShortfallLimit = 128;

    BridgeAccess(TransportState& state, const DebugMessages& debug) : m_state(state), m_debug(debug) {}
    ~BridgeAccess() { close(); }
    BridgeAccess(const BridgeAccess&) = delete;
    BridgeAccess& operator=(const BridgeAccess&) = delete;

    bool open();
    void close();

    // Keeps the device and its pipes open from one access to the next for
    // the life of the hold: an exchange makes some twenty accesses, and
    // opening three handles for each cost more than the exchange's data.
    // A failing access still closes them, so the next one opens afresh.
    class Hold {
    public:
        explicit Hold(BridgeAccess& access) : m_access(access) { ++m_access.m_holds; }
        ~Hold() {
            if (--m_access.m_holds == 0)
                m_access.close();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        BridgeAccess& m_access;
    };

    uint8_t read_register(uint8_t reg);
    // Registers other than the mode register.
    uint8_t write_register(uint8_t reg, uint8_t value);
    // The mode register, with a device reset between failed attempts.
    bool write_mode(uint8_t value);
    bool set_transfer_mode() { return write_mode(usbbridge::kModeTransfer); }
    bool set_idle_mode() { return write_mode(usbbridge::kModeIdle); }
    bool device_reset();
    void bulk_reset();
    void set_bulk_in_length(uint32_t length);
    void set_bulk_out_length(uint32_t length);
    // *received (when given) gets the bytes that arrived, shortfalls counted.
    bool bulk_read(uint8_t* buffer, uint32_t length, uint32_t* received = nullptr);
    bool bulk_write(const uint8_t* data, uint32_t length);
    bool identification(uint32_t& product_id, uint32_t& vendor_id);
    // 0xFFC0 when the request fails or answers 0.
    uint32_t query_max_bulk_length();

private:
    enum class Sent { NotOpened, Done, DriverFailed };
    Sent send_once(DWORD code, uint16_t low, uint16_t high, uint8_t reply[8]);
    uint8_t ordinary_request(DWORD code, uint16_t low, uint16_t high, uint8_t reply[8]);
    bool pipe_transfer(bool in, uint8_t* data, uint32_t length, uint32_t& moved);
    uint32_t bulk_count();
    void bulk_failed();
    // The end of one access: closes unless a hold keeps the handles, or
    // always when the access failed.
    void end_access(bool succeeded);

    TransportState& m_state;
    const DebugMessages& m_debug;
    HANDLE m_device = INVALID_HANDLE_VALUE;
    HANDLE m_in = INVALID_HANDLE_VALUE;
    HANDLE m_out = INVALID_HANDLE_VALUE;
    bool m_open = false;
    int m_holds = 0;
};

}  // namespace bridge

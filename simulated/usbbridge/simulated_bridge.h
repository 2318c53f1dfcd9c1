// The simulated parallel-to-USB bridge: a register state machine in front
// of the simulated scanner, as the bridge module's handshake expects it.
//
//  - Idle: status 0. A request (control 0x0C) raises PE (0x20): the
//    scanner's firmware waits in transfer mode for a command block on the
//    bulk-out pipe (mode register 0x16).
//  - A command block without data out runs at once; with data out (SET
//    WINDOW, SEND, SCAN with a list length) it waits for the data first.
//    Either way a status byte then waits on the bulk-in pipe, shown as
//    nFault and PE (0x28); after it come the data in, then the final status.
//  - A request in the middle of an exchange abandons it and raises nFault
//    alone (0x08) until the release (0x04) returns to idle. Reading
//    register 0 in transfer mode clears a stuck exchange as well.
//  - A device reset resets the bridge's pipes, not the scanner.
//
// Status bytes: 0 good, 2 check condition (the sense waits for REQUEST
// SENSE), 8 busy. Every register access, request and transfer is logged;
// the scanner side of each exchange is logged as phases (phases()).
// Faults on request: no device, PE that does not rise, busy or check
// condition for n exchanges, failing register reads (0xFF in the module),
// short bulk pieces, a maximum bulk length of 0, a wrong identification,
// overlapped transfers that never complete.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "simulated/scanner/simulated_scanner.h"

namespace usbbridge {

struct BridgeFaults {
    bool no_device = false;          // no device name opens
    int pe_stuck_requests = 0;       // requests that raise no PE; -1 every one
    int busy_exchanges = 0;          // first status 8, nothing run, for this many exchanges
    int check_condition_exchanges = 0;  // first status 2 for this many exchanges
    int failing_register_reads = 0;  // register reads whose driver status is not 0; -1 all
    uint32_t short_read_bytes = 0;   // a bulk-in piece delivers this many bytes fewer ...
    int short_reads = 0;             // ... this many times (-1 always); the rest is lost
    bool zero_max_bulk_length = false;
    bool wrong_identification = false;
    bool overlapped_never_completes = false;
};

struct BridgeSetup {
    int device_digit = 0;            // which of the ten device names is present
    uint32_t vendor_id = 0;          // identification; 0: the device's UsbVendorId
    uint32_t product_id = 0;
    uint32_t max_bulk_length = 0xFFC0;
};

enum class BridgeEventKind {
    RegisterRead, RegisterWrite, BulkIn, BulkOut, BulkReset, DeviceReset, BulkInLength,
    BulkOutLength, BulkCount, Identification, MaxBulkLength,
};

struct BridgeEvent {
    BridgeEventKind kind;
    uint32_t first;   // register, or bytes asked
    uint32_t second;  // value, or bytes moved
};

class SimulatedBridge {
public:
    SimulatedBridge(std::shared_ptr<scanner::SimulatedScanner> scanner, BridgeSetup setup);

    // Driver side.
    bool device_present(int digit) const;
    uint8_t read_register(uint8_t reg, uint32_t& driver_status);
    uint32_t write_register(uint8_t reg, uint8_t value);
    uint32_t bulk_in(uint8_t* buffer, uint32_t bytes);
    uint32_t bulk_out(const uint8_t* data, uint32_t bytes);
    void request(BridgeEventKind kind, uint32_t value = 0);
    uint32_t bulk_count() const;
    void identification(uint32_t& product_id, uint32_t& vendor_id);
    uint32_t max_bulk_length();
    bool overlapped_completes() const;

    // Test side.
    void set_faults(const BridgeFaults& faults);
    BridgeFaults faults() const;
    std::vector<BridgeEvent> events() const;
    // The scanner side of the exchanges, in order: "command 12",
    // "status 00", "data-in 5", "data-out 90".
    std::vector<std::string> phases() const;
    void clear_log();
    uint8_t status_register() const;
    scanner::SimulatedScanner* scanner() const { return m_scanner.get(); }

private:
    enum class Phase { Idle, Enabled, StatusReady, DataIn, DataOut, ResetAck };
    uint8_t status_locked() const;
    void take_command(const uint8_t* data, uint32_t bytes);
    void run_command(const uint8_t* out_data, uint32_t out_length);
    void post_status(uint8_t status, Phase after);
    void log(BridgeEventKind kind, uint32_t first, uint32_t second);
    void phase_log(const std::string& text);

    std::shared_ptr<scanner::SimulatedScanner> m_scanner;
    BridgeSetup m_setup;
    mutable std::mutex m_mutex;
    BridgeFaults m_faults;
    Phase m_phase = Phase::Idle;
    Phase m_after_status = Phase::Idle;
    uint8_t m_mode = 0x02;
    uint8_t m_status_byte = 0;
    std::vector<uint8_t> m_cdb;
    std::vector<uint8_t> m_data;     // data in waiting, or data out collected
    std::vector<uint8_t> m_reply;    // the buffer the next data in is read into
    size_t m_data_at = 0;
    uint32_t m_out_expected = 0;
    uint32_t m_last_moved = 0;
    std::vector<BridgeEvent> m_events;
    std::vector<std::string> m_phases;
};

// The process's bridge, over the first present USB device of SimScanner.ini
// in the system folder with the bridge's product id 0x1130 (none: no device
// name opens); it identifies itself with that device's USB ids. Made on
// first use.
std::shared_ptr<SimulatedBridge> simulated_bridge();
// Drops the bridge so that the next use builds it again (tests).
void reset_simulated_bridge();
// Puts a bridge of the test's making in its place.
void use_simulated_bridge(std::shared_ptr<SimulatedBridge> bridge);

}  // namespace usbbridge

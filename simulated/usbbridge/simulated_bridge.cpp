/*
 * Plays a USB-to-SCSI bridge in front of a simulated scanner, as one phase machine driven by
 * register accesses and bulk transfers. The host sets the mode in register 3, requests an exchange
 * in register 2, sends a command block, reads a status byte, moves any data and then reads a
 * closing status. Commands run on the scanner, and replies wait in m_data until they are fetched.
 * Scripted faults can bend single steps. The public calls take m_mutex, while the private helpers
 * count on it being held. One shared bridge is built from the configuration on first use.
 */
#include "simulated/usbbridge/simulated_bridge.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "simulated/scanner/simulator_config.h"

namespace usbbridge {
namespace {

// Big-endian: bytes 00 10 00 give 4096.
uint32_t be24(const uint8_t* p) { return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]; }

std::string hex_byte(uint32_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value & 0xFFu);
    return text;
}

// Spends one use of a counted fault; -1 never runs out.
bool take(int& count) {
    // A count of 2 gives true twice and then false.
    if (count == 0)
        return false;
    if (count > 0)
        --count;
    return true;
}

// Opcode 0x12 takes 6 bytes and 0x28 takes 10. take_command sizes the block by this, which keeps
// the fixed indexes into the CDB below in range.
uint32_t command_length(uint8_t opcode) { return opcode < 0x20 ? 6 : 10; }

// Bytes of data the scanner sends back for a command, from its CDB.
uint32_t data_in_length(const std::vector<uint8_t>& cdb) {
    switch (cdb[0]) {
    case 0x03:
    case 0x12: return cdb[4];
    case 0x28: return be24(&cdb[6]);
    default: return 0;
    }
}

// Bytes of data the host sends after the first status, from its CDB.
uint32_t data_out_length(const std::vector<uint8_t>& cdb) {
    // Zero means there is no data-out phase, and the command runs as soon as it arrives.
    switch (cdb[0]) {
    case 0x24:
    case 0x2A: return be24(&cdb[6]);
    case 0x1B: return cdb[4];
    default: return 0;
    }
}

// Reduces the scanner's status to the byte the host reads: 0 good, 8 busy, 2 for everything else.
// The top two bits are masked off before comparing. An overrun counts as good, and run_command
// then sends only the bytes really transferred.
uint8_t status_byte_of(uint8_t transport_status) {
    const uint8_t status = transport_status & 0x3F;
    if (status == QV_SCSI_STATUS_SUCCESS || status == QV_SCSI_STATUS_DATA_OVERRUN)
        return 0;
    if (status == QV_SCSI_STATUS_BUSY)
        return 8;
    return 2;
}

}  // namespace

SimulatedBridge::SimulatedBridge(std::shared_ptr<scanner::SimulatedScanner> scanner, BridgeSetup setup)
    : m_scanner(std::move(scanner)), m_setup(setup) {}

// A bridge without a scanner reports no device for every digit.
bool SimulatedBridge::device_present(int digit) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_scanner && !m_faults.no_device && digit == m_setup.device_digit;
}

// Takes no lock: the callers already hold m_mutex, and a std::mutex must not be locked twice by
// one thread.
void SimulatedBridge::log(BridgeEventKind kind, uint32_t first, uint32_t second) {
    m_events.push_back({kind, first, second});
}

void SimulatedBridge::phase_log(const std::string& text) { m_phases.push_back(text); }

// Bit 0x20 is set while an exchange is open, and 0x08 joins it when a status byte waits, giving
// 0x28. After a reset 0x08 stands alone.
uint8_t SimulatedBridge::status_locked() const {
    switch (m_phase) {
    case Phase::Idle: return 0;
    case Phase::Enabled:
    case Phase::DataIn:
    case Phase::DataOut: return 0x20;
    case Phase::StatusReady: return 0x28;
    case Phase::ResetAck: return 0x08;
    }
    return 0;
}

// Gives the same value as reading register 4, but leaves no log entry and spends no fault.
uint8_t SimulatedBridge::status_register() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return status_locked();
}

uint8_t SimulatedBridge::read_register(uint8_t reg, uint32_t& driver_status) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Tested before anything else, so a failing read never changes the phase.
    if (take(m_faults.failing_register_reads)) {
        driver_status = 0xC0000001u;
        log(BridgeEventKind::RegisterRead, reg, 0xFF);
        return 0;
    }
    driver_status = 0;
    // Registers other than 4 read as 0, but reading register 0 in mode 0x16 also ends an open
    // exchange.
    uint8_t value = 0;
    if (reg == 4) {
        value = status_locked();
    } else if (reg == 0 && m_mode == 0x16 && m_phase != Phase::Idle) {
        // The host clears a stuck transfer: the scanner drops the exchange.
        m_phase = Phase::Idle;
        m_data.clear();
    }
    log(BridgeEventKind::RegisterRead, reg, value);
    return value;
}

// Register 3 stores the mode and register 2 drives the phases; writes to others are only logged.
uint32_t SimulatedBridge::write_register(uint8_t reg, uint8_t value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    log(BridgeEventKind::RegisterWrite, reg, value);
    if (reg == 3) {
        m_mode = value;
        return 0;
    }
    if (reg != 2)
        return 0;
    // From Idle this opens an exchange. From any other phase it leads to ResetAck, and the host
    // must write 0x04 and then request again.
    if (value == 0x0C) {
        if (m_phase == Phase::Idle) {
            // A stuck request leaves the phase Idle, so the status register keeps reading 0.
            if (!take(m_faults.pe_stuck_requests))
                m_phase = Phase::Enabled;
        } else if (m_phase != Phase::Enabled) {
            // A request in the middle of an exchange resets it.
            m_phase = Phase::ResetAck;
            m_data.clear();
        } else {
            m_phase = Phase::ResetAck;
        }
    } else if (value == 0x04 && m_phase == Phase::ResetAck) {
        // Only a pending reset is finished by 0x04. In the Enabled phase it changes nothing, so
        // the command can still follow.
        m_phase = Phase::Idle;
    }
    return 0;
}

// Queues one status byte. The phase in after takes effect only when bulk_in has handed that byte
// over.
void SimulatedBridge::post_status(uint8_t status, Phase after) {
    m_status_byte = status;
    m_after_status = after;
    m_phase = Phase::StatusReady;
}

// Non-null out_data means the host's data has been collected in full; null means a command that
// returns data or moves none.
void SimulatedBridge::run_command(const uint8_t* out_data, uint32_t out_length) {
    scanner::ScsiResult result;
    if (out_data != nullptr) {
        // The scanner works on a copy, so nothing it does to the buffer reaches the caller's
        // bytes.
        std::vector<uint8_t> copy(out_data, out_data + out_length);
        result = m_scanner->execute(m_cdb.data(), static_cast<uint32_t>(m_cdb.size()), copy.data(),
                                    out_length);
        post_status(status_byte_of(result.status), Phase::Idle);
        return;
    }
    // The reply buffer is kept from command to command: an image read
    // neither allocates nor clears its tens of kilobytes each time, and the
    // scanner writes every byte it reports.
    const uint32_t in_length = data_in_length(m_cdb);
    // The buffer only grows here and may hold bytes of an earlier reply past the new one.
    if (m_reply.size() < in_length)
        m_reply.resize(in_length);
    result = m_scanner->execute(m_cdb.data(), static_cast<uint32_t>(m_cdb.size()),
                                in_length ? m_reply.data() : nullptr, in_length);
    const uint8_t status = status_byte_of(result.status);
    // A failed command ends after its status byte, and no reply data is offered.
    if (status != 0 || in_length == 0) {
        post_status(status, Phase::Idle);
        return;
    }
    // The swap hands the reply over without copying; bulk_in swaps the buffer back once it is
    // drained.
    m_data.swap(m_reply);
    // Cuts off old bytes behind the reply: if 4096 were asked for and 1000 transferred, the host
    // gets 1000.
    m_data.resize(std::min(result.transferred, in_length));
    m_data_at = 0;
    post_status(0, Phase::DataIn);
}

// Needs at least one byte, since the opcode decides the length; bulk_out checks this.
void SimulatedBridge::take_command(const uint8_t* data, uint32_t bytes) {
    m_cdb.assign(data, data + std::min(bytes, command_length(data[0])));
    // A short block is filled with zeros and a long one was cut above: 8 bytes sent for opcode
    // 0x28 gain two zeros.
    m_cdb.resize(command_length(data[0]), 0);
    phase_log("command " + hex_byte(m_cdb[0]));
    // With either fault the scanner never sees the command. Busy is tested first, so its count is
    // used up before the other one.
    if (take(m_faults.busy_exchanges)) {
        post_status(8, Phase::Idle);
        return;
    }
    if (take(m_faults.check_condition_exchanges)) {
        post_status(2, Phase::Idle);
        return;
    }
    m_out_expected = data_out_length(m_cdb);
    if (m_out_expected > 0) {
        m_data.clear();
        // The first good status only invites the data; the command itself runs when the data is
        // complete, and a second status reports its result.
        post_status(0, Phase::DataOut);
        return;
    }
    run_command(nullptr, 0);
}

// Returns the bytes accepted, which is 0 in the wrong mode or phase.
uint32_t SimulatedBridge::bulk_out(const uint8_t* data, uint32_t bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    uint32_t moved = 0;
    if (m_mode == 0x16 && bytes > 0) {
        if (m_phase == Phase::Enabled) {
            take_command(data, bytes);
            moved = bytes;
        } else if (m_phase == Phase::DataOut) {
            moved = bytes;
            m_data.insert(m_data.end(), data, data + bytes);
            // Data may come in several transfers: with 80 bytes expected, 64 and then 16 run the
            // command on the second. Everything collected is passed on, even beyond the expected
            // length.
            if (m_data.size() >= m_out_expected) {
                phase_log("data-out " + std::to_string(m_data.size()));
                const std::vector<uint8_t> out = std::move(m_data);
                // A moved-from vector has no guaranteed contents, so it is emptied explicitly.
                m_data.clear();
                run_command(out.data(), static_cast<uint32_t>(out.size()));
            }
        }
    }
    m_last_moved = moved;
    log(BridgeEventKind::BulkOut, bytes, moved);
    return moved;
}

uint32_t SimulatedBridge::bulk_in(uint8_t* buffer, uint32_t bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    uint32_t moved = 0;
    if (m_mode == 0x16 && bytes > 0) {
        // A status read moves one byte however many were asked for.
        if (m_phase == Phase::StatusReady) {
            buffer[0] = m_status_byte;
            moved = 1;
            if (m_faults.short_read_bytes == 1 && take(m_faults.short_reads))
                moved = 0;  // the byte is lost on its way
            phase_log("status " + hex_byte(m_status_byte));
            // Moves on even when the byte was lost above, so that status is not offered again.
            m_phase = m_after_status;
            // With no data to send, the closing status is queued at once instead of a data phase
            // that could never drain.
            if (m_phase == Phase::DataIn && m_data.empty())
                post_status(0, Phase::Idle);
        } else if (m_phase == Phase::DataIn) {
            const uint32_t want = static_cast<uint32_t>(std::min<size_t>(bytes, m_data.size() - m_data_at));
            moved = want;
            // The fault is spent only on a read large enough to be shortened, because take() comes
            // last in the condition.
            if (m_faults.short_read_bytes > 0 && want >= m_faults.short_read_bytes &&
                take(m_faults.short_reads))
                moved = want - m_faults.short_read_bytes;
            std::memcpy(buffer, m_data.data() + m_data_at, moved);
            // Advances by the full amount wanted, so cut bytes are lost: a read of 512 shortened
            // by 2 delivers 510, and the next one starts after all 512.
            m_data_at += want;
            if (m_data_at >= m_data.size()) {
                // Logged before the swap, while m_data still has its size.
                phase_log("data-in " + std::to_string(m_data.size()));
                m_reply.swap(m_data);
                m_data.clear();
                post_status(0, Phase::Idle);
            }
        }
    }
    m_last_moved = moved;
    log(BridgeEventKind::BulkIn, bytes, moved);
    return moved;
}

// Records the request, and a bulk-in length may also shorten the reply. With 4096 bytes held and
// 512 already read, a value of 1000 cuts m_data to 1512. A value of 0 cuts nothing.
void SimulatedBridge::request(BridgeEventKind kind, uint32_t value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    log(kind, value, 0);
    // The bridge moves no more than the host asked for: a scanner that has
    // more to send (an allocation above the host's buffer) stops there.
    if (kind == BridgeEventKind::BulkInLength && m_phase == Phase::DataIn && value > 0 &&
        m_data.size() - m_data_at > value)
        m_data.resize(m_data_at + value);
}

// Refused transfers count too and leave 0 here.
uint32_t SimulatedBridge::bulk_count() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_last_moved;
}

void SimulatedBridge::identification(uint32_t& product_id, uint32_t& vendor_id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    log(BridgeEventKind::Identification, 0, 0);
    product_id = m_setup.product_id;
    vendor_id = m_setup.vendor_id;
    // Flipping two bits always yields a different id: 0x1130 becomes 0x1031.
    if (m_faults.wrong_identification)
        product_id ^= 0x0101;
}

uint32_t SimulatedBridge::max_bulk_length() {
    std::lock_guard<std::mutex> lock(m_mutex);
    log(BridgeEventKind::MaxBulkLength, 0, 0);
    return m_faults.zero_max_bulk_length ? 0 : m_setup.max_bulk_length;
}

bool SimulatedBridge::overlapped_completes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_faults.overlapped_never_completes;
}

// Replaces all counts at once, including those partly spent. faults() returns what is left of
// them.
void SimulatedBridge::set_faults(const BridgeFaults& faults) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults = faults;
}

BridgeFaults SimulatedBridge::faults() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_faults;
}

// Returns a copy, so the caller can walk through it while the bridge goes on logging.
std::vector<BridgeEvent> SimulatedBridge::events() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
}

std::vector<std::string> SimulatedBridge::phases() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_phases;
}

void SimulatedBridge::clear_log() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.clear();
    m_phases.clear();
}

namespace {

// Equal to the default product id of simulated devices, so a USB device without a UsbProductId key
// is accepted.
constexpr uint16_t kBridgeProductId = 0x1130;

// Guards only the shared pointer; the bridge has its own mutex for its state.
std::mutex g_bridge_mutex;
std::shared_ptr<SimulatedBridge> g_bridge;

// Uses the first device that is present, on USB, has the bridge's product id and names a known
// model.
std::shared_ptr<SimulatedBridge> bridge_from_config() {
    const scanner::SimulatorConfig config = scanner::load_simulator_config();
    for (const auto& device : config.devices) {
        // The bridge answers with its own product id; other USB scanners
        // have their own device modules.
        if (!device.present || device.settings.connection != scanner::Connection::Usb ||
            device.usb_product_id != kBridgeProductId)
            continue;
        const scanner::ModelProfile* model = config.find_model(device.settings.model);
        if (model == nullptr)
            continue;
        BridgeSetup setup;
        setup.vendor_id = device.usb_vendor_id;
        setup.product_id = device.usb_product_id;
        return std::make_shared<SimulatedBridge>(
            std::make_shared<scanner::SimulatedScanner>(*model, device.settings), setup);
    }
    // With no fitting device callers still get a bridge, one without a scanner, so they need no
    // null check.
    return std::make_shared<SimulatedBridge>(nullptr, BridgeSetup{});
}

}  // namespace

// The configuration is read on the first call and not again until the bridge is reset.
std::shared_ptr<SimulatedBridge> simulated_bridge() {
    std::lock_guard<std::mutex> lock(g_bridge_mutex);
    if (!g_bridge)
        g_bridge = bridge_from_config();
    return g_bridge;
}

// Callers still holding the old bridge keep it alive; the next simulated_bridge() builds a new
// one.
void reset_simulated_bridge() {
    std::lock_guard<std::mutex> lock(g_bridge_mutex);
    g_bridge.reset();
}

// Passing null has the same effect as a reset.
void use_simulated_bridge(std::shared_ptr<SimulatedBridge> bridge) {
    std::lock_guard<std::mutex> lock(g_bridge_mutex);
    g_bridge = std::move(bridge);
}

}  // namespace usbbridge

/*
 * Carries SCSI command blocks to a scanner behind a USB bridge and turns its answers into module
 * results. open_check loads the settings, runs the handshake and sets bridge_ready, without which
 * dispatch refuses a command. Control then runs through dispatch_locked, which repeats busy
 * commands, and exchange, which settles what needs no contact, to phases, which orders the
 * command, status and data steps by opcode. A Run carries one attempt's buffers and results
 * between the steps, and m_exchange guards what is kept from one command to the next.
 */
#include "devices/usbbridge/bridge_transport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "devices/core/command_templates.h"
#include "devices/usbbridge/gamma_reduction.h"
#include "devices/usbbridge/pause.h"
#include "interfaces/device_module.h"
#include "platform/win/clock.h"
#include "platform/win/system_folder.h"

namespace bridge {
namespace {

constexpr uint8_t kTestUnitReady = 0x00;
constexpr uint8_t kRequestSense = 0x03;
constexpr uint8_t kInquiry = 0x12;
constexpr uint8_t kReserveUnit = 0x16;
constexpr uint8_t kReleaseUnit = 0x17;
constexpr uint8_t kScan = 0x1B;
constexpr uint8_t kSendDiagnostic = 0x1D;
constexpr uint8_t kSetWindow = 0x24;
constexpr uint8_t kRead10 = 0x28;
constexpr uint8_t kSend10 = 0x2A;
constexpr uint8_t kObjectPosition = 0x31;

constexpr uint8_t kStatusGood = 0;
constexpr uint8_t kStatusCheck = 2;
constexpr uint8_t kStatusBusy = 8;
constexpr uint8_t kStatusConflict = 0x18;

}  // namespace

BridgeTransport::BridgeTransport()
    : m_access(m_state, m_debug), m_handshake(m_access, m_state, m_log, m_debug, m_stop) {}

void BridgeTransport::debug(const char* text) const {
    if (text)
        m_debug.show(text, QV_BRIDGE_DISPLAY_NAME);
}

// The overrides cache has no lock of its own, so pinning takes the exchange lock and waits for a
// running exchange. std::mutex is not recursive: a pin made by code that already holds m_exchange
// would block itself.
BridgeTransport::SettingsPin::SettingsPin(BridgeTransport& transport) : m_transport(transport) {
    std::lock_guard<std::mutex> lock(m_transport.m_exchange);
    m_transport.m_overrides.pin();
}

BridgeTransport::SettingsPin::~SettingsPin() {
    std::lock_guard<std::mutex> lock(m_transport.m_exchange);
    m_transport.m_overrides.unpin();
}

// Returns a copy made under the lock, because REQUEST SENSE and INQUIRY rewrite the geometry field
// by field during an exchange.
ShadingGeometry BridgeTransport::shading_geometry() {
    std::lock_guard<std::mutex> lock(m_exchange);
    return m_geometry;
}

int32_t BridgeTransport::open_check() {
    {
        std::lock_guard<std::mutex> lock(m_exchange);
        // A stop request stays set until here, and exchange fails at once while it is set, so it
        // is cleared before the TEST UNIT READY below.
        m_stop.reset();
        // The calibration geometry is the scanner's: a new check starts without it.
        m_geometry = ShadingGeometry{};
        m_settings = read_bridge_settings();
        m_settings_path = settings_path();
        m_handshake.set_timeouts(m_settings.timeouts);
        m_debug.set_enabled(m_settings.debug_mode);
        m_log.start(m_settings.command_log, m_settings.log_file);
        m_debug.show("To CheckScannerExist", QV_BRIDGE_MODEL_CODE);
        if (!m_handshake.check_scanner_exist()) {
            m_state.bridge_ready = false;
            return QVD_FAILURE;
        }
        write_port_settings(m_settings.port_address);
        // Both flags matter to the TEST UNIT READY below: without bridge_ready dispatch refuses
        // it, and with read_flag left from an earlier scan it would report success without asking
        // the scanner.
        m_state.bridge_ready = true;
        m_state.read_flag = false;
    }
    // dispatch takes m_exchange itself, so the block above has to release it first. A check
    // condition (3) still counts as open; only 4 fails the check.
    uint8_t test_unit_ready[6] = {};
    return dispatch(test_unit_ready, sizeof test_unit_ready, nullptr, 0) == kExchangeFailed ? QVD_FAILURE
                                                                                             : QVD_OK;
}

int32_t BridgeTransport::execute(ScsiCommandBlock& block) {
    block.Status = 0;
    // Status receives the dispatcher's 0, 3 or 4, not the scanner's byte: a check condition byte
    // of 2 gives 3 in Status and QVD_COMMAND_FAILED as the return value.
    const int32_t result = dispatch(block.Cdb, block.CdbLength, static_cast<uint8_t*>(block.DataBuffer),
                                    block.DataLength);
    // This transport never reads sense data itself; the block's stay zero.
    block.Status = static_cast<uint32_t>(result);
    if (result == kExchangeDone)
        return QVD_OK;
    return result == kExchangeCheckCondition ? QVD_COMMAND_FAILED : QVD_FAILURE;
}

int32_t BridgeTransport::dispatch(uint8_t* cdb, uint32_t cdb_length, uint8_t* data, uint32_t data_length) {
    std::lock_guard<std::mutex> lock(m_exchange);
    return dispatch_locked(cdb, cdb_length, data, data_length);
}

int32_t BridgeTransport::dispatch_locked(uint8_t* cdb, uint32_t cdb_length, uint8_t* data,
                                         uint32_t data_length) {
    if (!m_state.bridge_ready || cdb == nullptr || cdb_length == 0)
        return kExchangeFailed;
    const BridgeAccess::Hold hold(m_access);
    const uint64_t start = platform::Clock::now_ms();
    for (;;) {
        // Each attempt starts from the caller's buffers with no status and no bytes received.
        // Reusing the last Run would hand prepare_send its own scratch copy, perhaps already
        // reduced, as if it were the caller's gamma block.
        Run run{cdb, cdb_length, data, data_length, command_messages(cdb[0])};
        if (exchange(run))
            return kExchangeDone;
        // Only a status byte this exchange received says why it failed.
        if (!run.status_received)
            return kExchangeFailed;
        const uint8_t status = m_state.last_status;
        // The time is checked only between attempts, so one begun at 29.9 s may end past the 30 s
        // budget and still succeed.
        if (status == kStatusBusy) {
            // The scanner is busy: ask again, but not forever, and not past a stop.
            if (platform::Clock::now_ms() - start >= kBusyBudgetMs || !pause(m_stop, kBusyPauseMs))
                return kExchangeFailed;
            continue;
        }
        return status == kStatusCheck ? kExchangeCheckCondition : kExchangeFailed;
    }
}

bool BridgeTransport::exchange(Run& run) {
    if (m_stop.stop_requested())
        return false;
    const uint8_t opcode = run.cdb[0];
    switch (opcode) {
    case kSendDiagnostic: return true;
    case kTestUnitReady:
        // After a READ, until the next SCAN or opening check, the unit counts as ready and is not
        // asked, so bridge_check does not close the bridge between the READs of a scan.
        if (m_state.read_flag)
            return true;
        if (!bridge_check())
            return false;
        break;
    case kRequestSense:
    case kInquiry:
    case kReserveUnit:
    case kReleaseUnit:
    case kScan:
    case kSetWindow:
    case kRead10:
    case kSend10:
    case kObjectPosition: break;
    default: return false;
    }
    if (!m_log.enabled())
        return phases(run);
    const uint32_t started = platform::GetTickCount();
    const uint64_t start_ms = platform::Clock::now_ms();
    m_log.entry("\r\nStart time : " + std::to_string(started) + " ms");
    const bool done = phases(run);
    m_log.entry("\r\nTime wasted: " + std::to_string(platform::Clock::now_ms() - start_ms) + " ms\r\n");
    return done;
}

bool BridgeTransport::phases(Run& run) {
    switch (run.cdb[0]) {
    case kTestUnitReady:
    case kReserveUnit:
    case kReleaseUnit:
    case kObjectPosition: return command(run) && status(run, true);
    case kRequestSense: {
        const bool done = command(run) && status(run, true) && data_in(run) && status(run, false);
        // Runs even when a phase failed, as a lost final status does not spoil sense bytes already
        // received; run.received tells how many can be read.
        after_request_sense(run);
        return done;
    }
    case kInquiry: {
        const bool done = command(run) && status(run, true) && data_in(run) && status(run, false);
        after_inquiry(run);
        return done;
    }
    case kScan:
        // Cleared before the command goes out, so even a failed SCAN makes the next READ start a
        // new dump and the next TEST UNIT READY ask the scanner.
        m_state.read_flag = false;
        if (!(command(run) && status(run, true)))
            return false;
        if (run.cdb_length > 4 && run.cdb[4] != 0 && run.data && run.data_length)
            return data_out(run) && status(run, false);
        return true;
    case kSetWindow: return command(run) && status(run, true) && data_out(run) && status(run, false);
    case kSend10:
        // Must come before the command phase, because it can change the size of the data and
        // writes the new length into the command bytes.
        prepare_send(run);
        return command(run) && status(run, true) && data_out(run) && status(run, false);
    case kRead10: {
        const TransferOverrides& overrides = m_overrides.get(m_settings_path);
        const bool done = command(run) && status(run, true) && image(run, overrides.read_length) &&
                          status(run, false);
        // The first READ after a SCAN starts the dump afresh; later ones append.
        const bool append = m_state.read_flag;
        const uint8_t type = run.cdb_length > 2 ? run.cdb[2] : 0;
        if (done && type == QVD_DATA_IMAGE && overrides.dump_image)
            dump_plain(m_debug, m_settings.dump_directory + kImageDump, run.data, run.received, append);
        else if (done && type == QVD_DATA_CALIBRATION && overrides.dump_shading)
            dump_calibration(m_debug, platform::user_folder() + kCalibrationDump, run.data,
                             run.received, m_geometry, append);
        // Set after append was taken, and also when the READ failed; set earlier, the first READ
        // of a scan would add to the old dump.
        m_state.read_flag = true;
        return done;
    }
    default: return false;
    }
}

bool BridgeTransport::bridge_check() {
    m_access.close();
    if (!m_handshake.init_bridge()) {
        m_debug.show("Please plug PV8630", "NOTE");
        return false;
    }
    return m_handshake.identified();
}

bool BridgeTransport::command(Run& run) {
    m_log.entry("\r\nCommand:", run.cdb, run.cdb_length);
    if (m_handshake.command_phase(run.cdb, run.cdb_length))
        return true;
    debug("Send command fail!");
    debug(run.texts ? run.texts->command_failed : nullptr);
    return false;
}

bool BridgeTransport::status(Run& run, bool first) {
    if (!m_handshake.status_phase()) {
        m_log.entry("\r\nStatus:");
        debug("Receive status fail!");
        if (run.texts)
            debug(first ? run.texts->first_status_lost : run.texts->final_status_lost);
        return false;
    }
    // Set before the byte is judged: dispatch_locked uses m_state.last_status only with this flag,
    // else a busy byte from an earlier command could cause a repeat.
    run.status_received = true;
    const uint8_t byte = m_state.last_status;
    m_log.entry("\r\nStatus:", &byte, 1);
    if (byte == kStatusGood)
        return true;
    // A check condition is passed on through the result, and busy or conflict are ordinary answers
    // to TEST UNIT READY, so these show no text.
    const bool quiet = byte == kStatusCheck ||
                       (run.cdb[0] == kTestUnitReady && (byte == kStatusBusy || byte == kStatusConflict));
    if (first && !quiet && run.texts)
        debug(run.texts->status_unknown);
    return false;
}

bool BridgeTransport::data_out(Run& run) {
    m_log.entry("\r\nSending Data:\r\n", run.data, run.data_length);
    const uint64_t start = platform::Clock::now_ms();
    const bool done = run.data != nullptr && m_access.bulk_write(run.data, run.data_length);
    m_log.rate("BulkWrite", run.data_length, platform::Clock::now_ms() - start);
    if (!done) {
        debug("Send data fail!");
        debug(run.texts ? run.texts->command_failed : nullptr);
    }
    return done;
}

bool BridgeTransport::data_in(Run& run) {
    const uint64_t start = platform::Clock::now_ms();
    const bool done = run.data != nullptr && m_access.bulk_read(run.data, run.data_length, &run.received);
    m_log.rate("PV8630_BulkRequest", run.data_length, platform::Clock::now_ms() - start);
    m_log.entry("\r\nReceived Data:\r\n", run.data, run.received);
    if (!done) {
        debug("Receive data fail!");
        debug(run.texts ? run.texts->data_failed : nullptr);
    }
    return done;
}

// With a 4096-byte buffer, an override of 1024 reads 1024 bytes, one of 65536 is cut to 4096, and
// 0 reads 4096. Only the rate is logged, not the image bytes.
bool BridgeTransport::image(Run& run, uint32_t read_length) {
    // The override never reads past the caller's buffer.
    const uint32_t length = read_length ? std::min(read_length, run.data_length) : run.data_length;
    const uint64_t start = platform::Clock::now_ms();
    const bool done = run.data != nullptr && m_access.bulk_read(run.data, length, &run.received);
    m_log.rate("PV8630_BulkRequest", length, platform::Clock::now_ms() - start);
    if (!done) {
        char text[80];
        std::snprintf(text, sizeof text, "Request length=0x%x,received length=0x%x", length, run.received);
        debug(text);
        debug("Receive image fail!");
        debug(run.texts ? run.texts->data_failed : nullptr);
    }
    return done;
}

void BridgeTransport::after_request_sense(const Run& run) {
    // Only bytes that came are read: a short sense leaves the geometry.
    const uint8_t* s = run.data;
    // Byte 30 is the last one used, hence at least 31.
    if (s == nullptr || run.received < 31)
        return;
    // The mask drops the top bit of byte 0, which SCSI uses as a validity mark, and leaves 0x70
    // for a current error.
    if ((s[0] & 0x7F) == 0x70 && (s[2] & 0x0F) == QVD_SENSE_KEY_VENDOR && s[12] == QVD_SENSE_CODE_VENDOR &&
        s[13] == QVD_SENSE_CALIBRATION_PENDING) {
        // The fields are big-endian: bytes 00 00 3B C4 give a width of 15300. That is bytes per
        // line, as dump_calibration takes a third of it as pixels.
        m_geometry.width = (uint32_t{s[24]} << 24) | (uint32_t{s[25]} << 16) | (uint32_t{s[26]} << 8) | s[27];
        m_geometry.lines = static_cast<uint16_t>((s[28] << 8) | s[29]);
        m_geometry.format = s[30];
        m_geometry.from_sense = true;
    }
}

void BridgeTransport::after_inquiry(const Run& run) {
    if (run.data == nullptr)
        return;
    // Each field needs its own byte to have arrived: 131 bytes bring the gamma flag, 155 also the
    // line count, which is a single byte and so at most 255. from_sense stays as it was.
    if (run.received > 130)
        m_state.gamma_downsample = (run.data[130] & 0x40) != 0;
    if (run.received > 154)
        m_geometry.lines = run.data[154];
}

void BridgeTransport::prepare_send(Run& run) {
    if (run.data == nullptr || run.cdb_length < 10)
        return;
    const uint8_t type = run.cdb[2];
    const TransferOverrides& overrides = m_overrides.get(m_settings_path);
    if (type == QVD_DATA_CALIBRATION && overrides.dump_shading && run.data_length > kGammaHeader)
        dump_calibration(m_debug, platform::user_folder() + kCalibrationDump, run.data + kGammaHeader,
                         run.data_length - kGammaHeader, m_geometry, m_state.read_flag);
    if (type != QVD_DATA_GAMMA)
        return;
    // The caller's block stays as it was; what goes out is a copy.
    m_send_scratch.assign(run.data, run.data + run.data_length);
    if (overrides.flat_gamma)
        fill_flat_gamma(m_send_scratch.data(), run.data_length, overrides.gamma);
    std::vector<uint8_t> reduced;
    // The length in the command, from byte 6 on, must match what data_out sends. It is written
    // into the caller's own command bytes; a busy retry reduces the caller's data again and writes
    // the length anew. When reduce_gamma_block returns false, the full copy goes out under the old
    // length.
    if (m_state.gamma_downsample && reduce_gamma_block(m_send_scratch.data(), run.data_length, reduced)) {
        m_send_scratch = std::move(reduced);
        devcore::put_length24(run.cdb, 6, static_cast<uint32_t>(m_send_scratch.size()));
    }
    // The scratch buffer is a member because data_out reads it after this method has returned.
    run.data = m_send_scratch.data();
    run.data_length = static_cast<uint32_t>(m_send_scratch.size());
}

}  // namespace bridge

/*
 * Moves the scanner between idle and USB mode by writing request and release to the control
 * register and polling the fault and paper-end bits, then sends a command or reads the status byte
 * in bulk. The opening check resets the bridge, compares the identification and resets the
 * scanner, in that order. Inside a phase, one attempt reports done, failed or timed out, and
 * run_phase repeats just the timed-out ones. The shared last_access flag separates a slow scanner
 * from a bridge that no longer answers.
 */
#include "devices/usbbridge/handshake.h"

#include "devices/usbbridge/pause.h"
#include "interfaces/device_module.h"
#include "platform/usbbridge/device_names.h"
#include "platform/win/clock.h"

namespace bridge {
namespace {

using namespace usbbridge;

constexpr uint8_t kBoth = kStatusFault | kStatusPaperEnd;

bool has_neither(uint8_t s) { return (s & kBoth) == 0; }

}  // namespace

// The condition is tested before the clock, so even a time-out of 0 reads the register once, and a
// state reached right at the deadline still counts.
bool Handshake::wait_for(const std::function<bool(uint8_t)>& want, uint64_t timeout_ms) {
    const uint64_t start = platform::Clock::now_ms();
    for (;;) {
        if (want(status()))
            return true;
        if (platform::Clock::now_ms() - start >= timeout_ms || m_stop.stop_requested())
            return false;
        // The bridge answers within microseconds when it is ready; the pause
        // only keeps a long wait from spinning.
        if (!pause(m_stop, 1))
            return false;
    }
}

// Reports no result: both callers read the status register again afterwards to see whether the
// fault bit went low.
void Handshake::clear_stuck_transfer() {
    (void)m_access.set_transfer_mode();
    m_access.bulk_reset();
    (void)m_access.read_register(kRegisterClear);
    (void)m_access.set_idle_mode();
}

bool Handshake::init_bridge() {
    m_state.win98 = running_on_win98();
    m_state.max_bulk_length = m_access.query_max_bulk_length();
    // The open is a trial: the handle is closed whether or not it succeeds, and the device reset
    // comes after that close.
    if (!m_access.open()) {
        m_access.close();
        return false;
    }
    m_access.close();
    if (!m_access.device_reset())
        return false;
    (void)m_access.write_register(kRegisterControl, kControlRelease);
    if (!m_access.set_idle_mode())
        return false;
    // A high paper-end bit does not fail the call; reset_scanner and command_attempt each handle
    // that state themselves.
    if (m_debug.enabled() && (status() & kStatusPaperEnd))
        m_debug.show("PE is High!", QV_BRIDGE_MODEL_CODE);
    return true;
}

int Handshake::reset_scanner() {
    const char* caption = QV_BRIDGE_DISPLAY_NAME;
    (void)m_access.set_idle_mode();
    const uint64_t start = platform::Clock::now_ms();
    for (;;) {
        // With paper-end low the scanner is first brought into USB mode: both bits must be low,
        // then the request is held until paper-end rises. With paper-end already high this step is
        // skipped.
        if (!(status() & kStatusPaperEnd)) {
            if (!wait_for(has_neither, m_timeouts.idle_ms)) {
                m_debug.show("Wait Idle mode time out!", caption);
                return m_state.last_access ? -2 : 0;
            }
            (void)m_access.write_register(kRegisterControl, kControlRequest);
            if (!wait_for([](uint8_t s) { return (s & kStatusPaperEnd) != 0; }, m_timeouts.usb_enable_ms)) {
                m_debug.show("Wait USB enable time out", caption);
                (void)m_access.write_register(kRegisterControl, kControlRelease);
                return m_state.last_access ? -3 : 0;
            }
            (void)m_access.write_register(kRegisterControl, kControlRelease);
        }
        if (!(status() & kStatusFault))
            break;
        clear_stuck_transfer();
        const uint8_t s = status();
        if (s & kStatusFault)
            m_debug.show("Reset clear status: nFault not low!", caption);
        // A bit still high lets the final reset request go ahead. With both low the scanner has
        // left USB mode, so the loop goes round to raise paper-end again.
        if (s & kBoth)
            break;
        // A scanner that keeps coming back to the same state is not waited
        // for beyond one phase's time.
        if (platform::Clock::now_ms() - start >= kPhaseBudgetMs || m_stop.stop_requested())
            return m_state.last_access ? -2 : 0;
    }
    (void)m_access.write_register(kRegisterControl, kControlRequest);
    if (!wait_for([](uint8_t s) { return (s & kStatusFault) != 0; }, m_timeouts.reset_ms)) {
        m_debug.show("Reset request: wait nFault high time out", caption);
        return -1;
    }
    (void)m_access.write_register(kRegisterControl, kControlRelease);
    return 1;
}

bool Handshake::identified() {
    uint32_t product = 0, vendor = 0;
    if (!m_access.identification(product, vendor))
        return false;
    return vendor == QV_MAKER_USB_VENDOR_ID && product == QV_BRIDGE_PRODUCT_ID;
}

bool Handshake::check_scanner_exist() {
    m_access.close();
    if (!init_bridge()) {
        log_line("\r\nOpen USB fail!\r\n");
        return false;
    }
    if (!identified()) {
        log_line("\r\nVid Pid error!\r\n");
        return false;
    }
    // Only 0 fails the check; the time-outs -1, -2 and -3 pass, since a scanner that is slow to
    // reset still counts as present.
    if (reset_scanner() == 0) {
        log_line("\r\nReset fail!\r\n");
        return false;
    }
    return true;
}

bool Handshake::run_phase(const Attempt_& attempt) {
    const uint64_t start = platform::Clock::now_ms();
    for (bool first = true;; first = false) {
        // The budget is looked at only before a repeat, so the first attempt runs even when a stop
        // is already requested, and an attempt begun just inside the budget may end beyond it.
        if (!first && (platform::Clock::now_ms() - start >= kPhaseBudgetMs || m_stop.stop_requested()))
            return false;
        switch (attempt()) {
        case Attempt::Done: return true;
        case Attempt::Failed: return false;
        case Attempt::TimedOut:
            if (!m_state.last_access)
                return false;
            break;
        }
    }
}

Handshake::Attempt Handshake::command_attempt(const uint8_t* cdb, uint32_t length) {
    (void)m_access.set_idle_mode();
    uint8_t s = status();
    bool skip_request = false;
    if (s & kStatusPaperEnd) {
        log_line("\r\nF/W in USB mode,to Reset !\r\n");
        if (s & kStatusFault) {
            clear_stuck_transfer();
            s = status();
            if (s & kStatusFault)
                log_line("\r\nReset clear status: nFault not low!\r\n");
            // If clearing brought both bits low, the scanner is idle already and the reset request
            // is left out.
            skip_request = has_neither(s);
        }
        if (!skip_request) {
            (void)m_access.write_register(kRegisterControl, kControlRequest);
            if (!wait_for([](uint8_t v) { return (v & kStatusFault) != 0; }, m_timeouts.reset_ms)) {
                log_line("\r\nReset request: wait nFault high time out!");
                return Attempt::TimedOut;
            }
            (void)m_access.write_register(kRegisterControl, kControlRelease);
        }
    }
    // After a reset request s still holds the status read before it, with a bit set, so the wait
    // runs. Only a status already seen with both bits low skips it.
    if (!has_neither(s) && !wait_for(has_neither, m_timeouts.idle_ms)) {
        log_line("\r\nWait Idle mode time out!");
        return Attempt::TimedOut;
    }
    (void)m_access.write_register(kRegisterControl, kControlRequest);
    if (!wait_for([](uint8_t v) { return (v & kStatusPaperEnd) != 0; }, m_timeouts.usb_enable_ms)) {
        log_line("\r\nWait USB enable time out!");
        (void)m_access.write_register(kRegisterControl, kControlRelease);
        return Attempt::TimedOut;
    }
    (void)m_access.write_register(kRegisterControl, kControlRelease);
    // From here on an error is Failed, not TimedOut, so run_phase does not send the command a
    // second time.
    if (!m_access.set_transfer_mode())
        return Attempt::Failed;
    return m_access.bulk_write(cdb, length) ? Attempt::Done : Attempt::Failed;
}

Handshake::Attempt Handshake::status_attempt() {
    if (!wait_for([](uint8_t v) { return (v & kBoth) == kBoth; }, m_timeouts.status_ms)) {
        log_line("\r\nGet status: wait nFault high time out!");
        return Attempt::TimedOut;
    }
    uint8_t byte = 0;
    if (!m_access.bulk_read(&byte, 1))
        return Attempt::Failed;
    // Written only after a successful read, so a failed status phase leaves the earlier byte in
    // place.
    m_state.last_status = byte;
    return Attempt::Done;
}

bool Handshake::command_phase(const uint8_t* cdb, uint32_t length) {
    return run_phase([&] { return command_attempt(cdb, length); });
}

bool Handshake::status_phase() {
    return run_phase([&] { return status_attempt(); });
}

}  // namespace bridge

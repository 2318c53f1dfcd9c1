// The register handshake that carries a command over the bridge: bringing
// the bridge to a known state, getting a stuck scanner back to idle, the
// opening check, and the command and status phases. Every wait polls the
// status register on the clock and ends at its time-out or at a stop; a
// phase repeats its timed-out attempts within its 29999 ms while the
// bridge still answers.
#pragma once

#include <cstdint>
#include <functional>

#include "devices/usbbridge/bridge_access.h"
#include "devices/usbbridge/bridge_settings.h"
#include "devices/usbbridge/command_log.h"
#include "devices/usbbridge/debug_messages.h"
#include "devices/usbbridge/transport_state.h"
#include "platform/win/stop_token.h"

namespace bridge {

class Handshake {
public:
    static constexpr uint64_t kPhaseBudgetMs = 29999;

    Handshake(BridgeAccess& access, TransportState& state, CommandLog& log, const DebugMessages& debug,
              const platform::StopToken& stop)
        : m_access(access), m_state(state), m_log(log), m_debug(debug), m_stop(stop) {}

    void set_timeouts(const BridgeTimeouts& timeouts) { m_timeouts = timeouts; }

    bool init_bridge();
    // 1 done; -1, -2, -3 a wait timed out while the bridge answered; 0 the
    // register access failed.
    int reset_scanner();
    bool check_scanner_exist();
    // The maker's bridge is present under its identification.
    bool identified();

    bool command_phase(const uint8_t* cdb, uint32_t length);
    // The status byte into state.last_status; true once one was read.
    bool status_phase();

private:
    enum class Attempt { Done, TimedOut, Failed };
    using Attempt_ = std::function<Attempt()>;
    bool run_phase(const Attempt_& attempt);
    Attempt command_attempt(const uint8_t* cdb, uint32_t length);
    Attempt status_attempt();
    // Polls the status register until want(status) holds or timeout_ms pass.
    bool wait_for(const std::function<bool(uint8_t)>& want, uint64_t timeout_ms);
    uint8_t status() { return m_access.read_register(usbbridge::kRegisterStatus); }
    void clear_stuck_transfer();
    void log_line(const char* text) { m_log.entry(text); }

    BridgeAccess& m_access;
    TransportState& m_state;
    CommandLog& m_log;
    const DebugMessages& m_debug;
    const platform::StopToken& m_stop;
    BridgeTimeouts m_timeouts;
};

}  // namespace bridge

// The bridge transport: runs each command block as an exchange of phases
// (command, status, data out, data in, image) over the handshake, turns the
// scanner's status byte into a module status code, and keeps what the
// transport remembers between exchanges. One exchange runs at a time; a
// stop ends every wait of the running one at once.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "devices/core/command_transport.h"
#include "devices/usbbridge/bridge_access.h"
#include "devices/usbbridge/bridge_settings.h"
#include "devices/usbbridge/command_log.h"
#include "devices/usbbridge/command_messages.h"
#include "devices/usbbridge/data_dumps.h"
#include "devices/usbbridge/debug_messages.h"
#include "devices/usbbridge/handshake.h"
#include "devices/usbbridge/transport_state.h"
#include "platform/win/stop_token.h"

namespace bridge {

// Dispatcher results.
inline constexpr int32_t kExchangeDone = 0;
inline constexpr int32_t kExchangeCheckCondition = 3;
inline constexpr int32_t kExchangeFailed = 4;

class BridgeTransport : public devcore::CommandTransport {
public:
    static constexpr uint64_t kBusyPauseMs = 400;
    // How long a scanner may keep answering "busy" before the command fails.
    static constexpr uint64_t kBusyBudgetMs = 30000;

    BridgeTransport();

    // Reads the settings, prepares the log, checks that the bridge and its
    // scanner answer and runs TEST UNIT READY: 0 open, 5 not.
    int32_t open_check();

    bool has_interface() const override { return true; }
    // 0, -8 for a check condition, else 5.
    int32_t execute(ScsiCommandBlock& block) override;
    // 0 done, 3 check condition, 4 anything else.
    int32_t dispatch(uint8_t* cdb, uint32_t cdb_length, uint8_t* data, uint32_t data_length);

    // Ends the waits of a running exchange; later exchanges fail at once
    // until the next opening check.
    void stop() { m_stop.request_stop(); }

    TransportState& state() { return m_state; }
    ShadingGeometry shading_geometry();

    // For the life of one call of the module: its READs and SENDs take the
    // settings file's overrides as they were at the call's first exchange.
    class SettingsPin {
    public:
        explicit SettingsPin(BridgeTransport& transport);
        ~SettingsPin();
        SettingsPin(const SettingsPin&) = delete;
        SettingsPin& operator=(const SettingsPin&) = delete;

    private:
        BridgeTransport& m_transport;
    };

private:
    struct Run {
        uint8_t* cdb;
        uint32_t cdb_length;
        uint8_t* data;
        uint32_t data_length;
        const CommandMessages* texts;
        bool status_received = false;
        uint32_t received = 0;
    };
    int32_t dispatch_locked(uint8_t* cdb, uint32_t cdb_length, uint8_t* data, uint32_t data_length);
    bool exchange(Run& run);
    bool phases(Run& run);
    bool bridge_check();
    bool command(Run& run);
    bool status(Run& run, bool first);
    bool data_out(Run& run);
    bool data_in(Run& run);
    bool image(Run& run, uint32_t read_length);
    void after_request_sense(const Run& run);
    void after_inquiry(const Run& run);
    void prepare_send(Run& run);
    void debug(const char* text) const;

    std::mutex m_exchange;
    TransportState m_state;
    BridgeSettings m_settings;
    std::string m_settings_path;
    TransferOverridesCache m_overrides;
    DebugMessages m_debug;
    CommandLog m_log;
    platform::StopToken m_stop;
    BridgeAccess m_access;
    Handshake m_handshake;
    ShadingGeometry m_geometry;
    std::vector<uint8_t> m_send_scratch;
};

}  // namespace bridge

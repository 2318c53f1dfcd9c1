// The sharing program's lasting parts, as the tray frame owns them: the
// shared arrays and their store, the texts, the scan server and the
// discovery responder, and the two threads that run them.
#pragma once

#include <functional>
#include <string>
#include <thread>

#include "netshare/discovery_responder.h"
#include "netshare/loc_text.h"
#include "netshare/nud_store.h"
#include "netshare/scan_server.h"
#include "netshare/server_settings.h"
#include "netshare/shared_state.h"

namespace netshare {

class NetShareService {
public:
    explicit NetShareService(const ServerSettings& settings);
    // Stops what still runs.
    ~NetShareService();
    NetShareService(const NetShareService&) = delete;
    NetShareService& operator=(const NetShareService&) = delete;

    // Loads the texts and the three data files (the data folder is made
    // owner-only when missing), then starts the discovery thread and the
    // server thread. A service that cannot start is reported and the other
    // one runs on.
    void start();
    // Ends the discovery loop and the server (its session ends as for a
    // client that went away), and joins both threads.
    void stop();

    // Where a service that cannot start is reported (caption, text); by
    // default the message log. Set before start.
    using ErrorReport = std::function<void(const std::string& caption, const std::string& text)>;
    void set_error_report(ErrorReport report) { m_error_report = std::move(report); }

    SharedState& state() { return m_state; }
    const ServerSettings& settings() const { return m_settings; }
    CNudStore& store() { return m_store; }
    CScanServer& server() { return m_server; }
    CDiscoveryResponder& responder() { return m_responder; }

private:
    ServerSettings m_settings;
    SharedState m_state;
    CNudStore m_store;
    CLocText m_texts;
    CScanServer m_server;
    CDiscoveryResponder m_responder;
    ErrorReport m_error_report;
    std::thread m_discovery_thread;
    std::thread m_server_thread;
};

// Creates folder (and its parents) owner-only where missing.
bool make_private_folder(const std::string& folder);

}  // namespace netshare

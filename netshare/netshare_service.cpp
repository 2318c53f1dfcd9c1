/*
 * Brings the sharing program's parts up and down. start prepares the texts, the data folder and
 * the shared state, and only then launches one thread for discovery and one for the scan server;
 * stop asks each loop to end and joins its thread. Both threads use this object, so the destructor
 * stops them before any member goes away.
 */
#include "netshare/netshare_service.h"

#include <sys/stat.h>

#include <cerrno>

#include "netshare/message_log.h"
#include "netshare/text_ids.h"

namespace netshare {

bool make_private_folder(const std::string& folder) {
    // Makes each parent in turn: "/a/b" gives "/a", then "/a/b". Starting at 1 skips the leading
    // slash. Folders that exist already are accepted and keep their permissions.
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/')
            continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), S_IRWXU) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

NetShareService::NetShareService(const ServerSettings& settings)
    : m_settings(settings),
      m_store(settings.data_folder, settings.default_user, settings.default_password),
      m_server(m_state, settings),
      m_responder(settings.net.discovery_port, settings.bind_address, settings.discovery) {}

NetShareService::~NetShareService() {
    stop();
}

// Must not run again before stop: assigning to a thread that is still joinable ends the process.
void NetShareService::start() {
    register_program_strings();
    (void)m_texts.Load();
    if (!make_private_folder(m_settings.data_folder))
        log_message("Cannot create the data folder " + m_settings.data_folder);
    (void)m_store.LoadAll(m_state);

    // The log always hears of a service that cannot start; the windows,
    // when there are any, show it on their own thread.
    const ErrorReport report = m_error_report;
    // Holds its own copy of the report function, so the threads do not read the member while it
    // may be replaced.
    const auto start_failed = [this, report](int text_id) {
        show_message(m_texts.text(NELOTitle), m_texts.text(text_id));
        if (report)
            report(m_texts.text(NELOTitle), m_texts.text(text_id));
    };
    m_discovery_thread = std::thread([this, start_failed] {
        if (m_responder.Start() != 0)
            start_failed(ChooserInitErrorMsg);
    });
    m_server_thread = std::thread([this, start_failed] {
        if (m_server.Serve() != 0)
            start_failed(ServerInitErrorMsg);
    });
}

void NetShareService::stop() {
    // The joinable tests let stop run before start or twice, as when the destructor follows an
    // explicit stop.
    if (m_discovery_thread.joinable()) {
        m_responder.Stop();
        m_discovery_thread.join();
    }
    if (m_server_thread.joinable()) {
        m_server.Stop();
        m_server_thread.join();
    }
}

}  // namespace netshare

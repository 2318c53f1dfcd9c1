// CScanServer: serves the local device modules to one remote client at a
// time on the command port. It checks the client's login against the user
// and scanner arrays, loads the module that serves the requested scanner,
// carries out each request by calling the same entry point of that module,
// and sends asynchronous read data over the per-session data connection.
// The handlers are in request_handlers.cpp, the data connection's callback
// in async_read.cpp.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "devices/netclient/net/net_socket.h"
#include "interfaces/device_module.h"
#include "netshare/device_entries.h"
#include "netshare/loc_text.h"
#include "netshare/module_selection.h"
#include "netshare/progress_display.h"
#include "netshare/request_parser.h"
#include "netshare/server_settings.h"
#include "netshare/shared_state.h"

namespace netshare {

class CScanServer {
public:
    CScanServer(SharedState& state, ServerSettings settings);
    ~CScanServer();
    CScanServer(const CScanServer&) = delete;
    CScanServer& operator=(const CScanServer&) = delete;

    void set_display(DisplaySink sink);

    // The listening loop; returns 0 after Stop, non-zero when the listening
    // socket cannot be set up.
    int32_t Serve();
    // From any thread: ends the current session and makes Serve return.
    void Stop();

    // The port Serve listens on, once it does (0 before); for settings that
    // ask the system to pick one.
    uint16_t listening_port() const { return m_listening_port.load(); }
    // The data connection's port while a session has it open (0 if none).
    uint16_t data_port() const { return m_data_port.load(); }
    // Sessions that have ended, counted for the callers that wait on them.
    uint32_t sessions_ended() const { return m_sessions_ended.load(); }
    bool scanner_open() const { return m_scanner_open.load(); }

    // The progress texts as the display would show them now, with the
    // window's show flag; for the window's own refresh, from its thread.
    ProgressTexts progress_texts(bool show);

    // For the callback on the module's reader thread.
    int32_t on_async_frame(uint8_t* data, int32_t length, int32_t state);

private:
    void run_session();
    // The next request code: before the login within the login deadline
    // from the accept, afterwards whenever the client likes, the rest of
    // the request then within the request deadline. False when the
    // connection ended or a deadline passed.
    bool receive_code(uint64_t accepted_ms, uint32_t* code);
    // Gives the rest of the current request (or an acknowledgement) the
    // request deadline from now.
    void start_request_deadline();
    int32_t dispatch(uint32_t code);
    // The reason the session ends, for its last log line; the first
    // reason given stands.
    void end_because(const std::string& reason);
    // The reason a receive on the command connection failed.
    void end_because_receive_failed();
    void EndSession();
    void CloseScanner();
    void free_module();
    void ResetDisplay();
    void ShowCurrentScanner();
    void ShowListStatus(bool busy);
    void ReportProgress(bool show);

    // Module selection, binding and up to five creation attempts.
    int32_t OpenScannerObject(const ScannerListRecord& record);
    int32_t SelectModuleCandidates(const ScannerListRecord& record);

    // Sends one whole message on the command connection; false on failure.
    bool send(const void* data, size_t length);
    bool send_status(int32_t status);
    bool wait_for_data_connection();

    // Handlers; each returns 0 to go on and non-zero to end the session.
    int32_t OnCreateScannerObject(const ParsedRequest& r);
    // 0, -62 unknown user, -63 wrong password, -64 no Scan right or a
    // scanner unknown here or not shared with the account. Deciphers the
    // wire credentials into *credentials, the account's stored spelling of
    // the name in it; sets the current scanner index.
    int32_t CheckLogin(const ScannerListRecord& record, const uint8_t* credential_bytes,
                       CredentialBlock* credentials);
    int32_t OnReleaseScannerObject();
    int32_t OnReserveScanner();
    int32_t OnReleaseScanner();
    int32_t OnSetScanFrameParameter(ParsedRequest& r);
    int32_t OnScan(const ParsedRequest& r);
    int32_t OnRawRead(const ParsedRequest& r);
    int32_t OnRawReadAsync(const ParsedRequest& r);
    int32_t OnGetScannerCapabilities(const ParsedRequest& r);
    int32_t OnSetStatus(ParsedRequest& r);
    int32_t OnGetStatus(ParsedRequest& r);
    int32_t OnRawWrite(ParsedRequest& r);
    int32_t OnSendCommand(ParsedRequest& r);
    int32_t OnStopIO();
    int32_t OnGetCalibrationModule();

    // Image bytes of a frame by its mode; total unchanged for other modes.
    void set_total_from_frame(const ScanFrameParameters& frame);
    static int32_t now_seconds();

    SharedState& m_state;
    ServerSettings m_settings;
    CLocText m_texts;
    DisplaySink m_display;

    net::CNetSocket m_command;
    net::CNetSocket m_data;
    uint32_t m_client_address = 0;
    // Set once request 2001 has opened the scanner for the client.
    bool m_logged_in = false;
    std::string m_end_reason;

    HMODULE m_module = nullptr;
    DeviceEntries m_entries;
    uint32_t m_scanner_handle = 0;
    ModuleSelection m_selection;

    ScannerListRecord m_session_record{};
    std::string m_session_user;
    int m_current_scanner = -1;

    // Written by the server thread and the module's reader thread.
    std::mutex m_transfer_mutex;
    TransferFigures m_figures;
    // The raw read's reply: status, length and data, reused by the reads
    // of one session.
    std::vector<uint8_t> m_read_reply;
    std::atomic<bool> m_transfer_shown{false};

    std::atomic<bool> m_scanner_open{false};
    // Serve takes a new connection and Stop closes it under this lock, so a
    // stop can never miss a session that is just beginning.
    std::mutex m_session_mutex;
    std::atomic<bool> m_stopping{false};
    std::atomic<uint16_t> m_listening_port{0};
    std::atomic<uint16_t> m_data_port{0};
    std::atomic<uint32_t> m_sessions_ended{0};
};

}  // namespace netshare

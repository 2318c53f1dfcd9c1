/*
 * Accepts one client at a time and works through its requests until a handler, a failed receive or
 * a stop ends the session. Serve passes each connection to run_session, which alternates
 * receive_code and dispatch; dispatch parses the items and calls the handler, whose non-zero
 * result ends the loop. An open request must come first, because the others need a bound module.
 * EndSession then closes the sockets, the scanner and the module in that order. m_session_mutex
 * orders Stop against a new session, m_transfer_mutex guards the transfer figures, and
 * m_state.lock guards the shared users, scanners and ids.
 */
#include "netshare/scan_server.h"

#include <sys/socket.h>
#include <strings.h>

#include <cstring>
#include <ctime>
#include <new>

#include "devices/netclient/net/credentials.h"
#include "interfaces/status.h"
#include "netshare/async_read.h"
#include "netshare/message_log.h"
#include "netshare/password_entry.h"
#include "netshare/scanner_id.h"
#include "netshare/session_log.h"
#include "netshare/socket_source.h"
#include "netshare/text_ids.h"
#include "platform/ui/resources.h"
#include "platform/win/clock.h"
#include "platform/win/library.h"

namespace netshare {
namespace {

constexpr int kCreationAttempts = 5;
constexpr uint32_t kRetryPauseMs = 100;
constexpr uint32_t kAcceptRetryPauseMs = 100;
constexpr uint32_t kEndSessionCommand = 809;

const char* address_or_any(const std::string& address) {
    return address.empty() ? nullptr : address.c_str();
}

// The sizes are compared first, so a name that is only the beginning of the other, such as "scan"
// and "scanner", does not match.
bool equal_ignoring_case(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

}  // namespace

CScanServer::CScanServer(SharedState& state, ServerSettings settings)
    : m_state(state), m_settings(std::move(settings)) {
    async_read::attach(this);
}

// Undoes the constructor's attach before the module is unloaded. release_all follows free_module,
// the same order as in EndSession.
CScanServer::~CScanServer() {
    async_read::attach(nullptr);
    free_module();
    async_read::release_all();
}

void CScanServer::set_display(DisplaySink sink) {
    m_display = std::move(sink);
}

int32_t CScanServer::now_seconds() {
    return static_cast<int32_t>(std::time(nullptr));
}

int32_t CScanServer::Serve() {
    m_command.set_reuse_address(net::ReuseAddress::Yes);
    if (m_command.Listen(SOCK_STREAM, m_settings.net.command_port, address_or_any(m_settings.bind_address)) != 0)
        return status::kNetworkDown;
    // Taken from the socket, not from the settings, because the system may have picked the port.
    // It stays 0 until Listen has succeeded.
    m_listening_port = m_command.local_port();
    while (!m_stopping) {
        // Further clients wait in the listen queue until this one is done.
        const int accepted = m_command.Accept(1);
        {
            // A Stop that came before this block has set m_stopping, and the loop leaves without
            // starting a session. One that comes after it closes the command connection, which
            // ends the session just begun.
            std::lock_guard<std::mutex> guard(m_session_mutex);
            if (m_stopping)
                break;
        }
        if (accepted < 0) {
            // Keeps an accept that fails again and again from turning the loop into a busy spin.
            platform::Sleep(kAcceptRetryPauseMs);
            continue;
        }
        run_session();
    }
    m_command.CloseData();
    m_command.CloseListener();
    m_listening_port = 0;
    return status::kOk;
}

void CScanServer::Stop() {
    std::lock_guard<std::mutex> guard(m_session_mutex);
    // Set before the sockets are closed, so a Serve woken from Accept finds the flag and leaves
    // instead of retrying.
    m_stopping = true;
    m_command.CloseListener();
    // Wakes a session waiting for its next request; it then ends as for a
    // client that went away, releasing the scanner.
    m_command.CloseData();
    // A session may be in wait_for_data_connection, which waits on this listener and not on the
    // command connection.
    m_data.CloseListener();
}

void CScanServer::run_session() {
    m_client_address = m_command.peer_address();
    m_logged_in = false;
    m_end_reason.clear();
    const uint64_t accepted = platform::Clock::now_ms();
    log_message(session_began_line(m_client_address));
    // A client that stops taking a reply may not hold the server either.
    m_command.set_send_timeout(m_settings.transfer_timeout_ms);
    // Receiving is limited by the deadlines set in receive_code and start_request_deadline
    // instead.
    m_command.set_receive_timeout(0);
    for (;;) {
        uint32_t code = 0;
        if (!receive_code(accepted, &code)) {
            end_because_receive_failed();
            break;
        }
        if (dispatch(code) != 0)
            break;
    }
    m_command.set_receive_deadline(0);
    // A session's largest read is not held while the server waits for
    // the next client.
    m_read_reply = {};
    // Stop closes the connection under the session, so the loop has probably noted a closed or
    // failed connection. The real cause replaces that text.
    if (m_stopping)
        m_end_reason = "the server stopped";
    log_message(session_ended_line(m_client_address, (platform::Clock::now_ms() - accepted) / 1000,
                                   m_end_reason.empty() ? "ended by its last request" : m_end_reason));
    if (!m_state.exiting)
        EndSession();
    // Counted after EndSession, so a caller that sees the number grow finds the scanner and module
    // already released, unless the shared state is exiting.
    ++m_sessions_ended;
}

bool CScanServer::receive_code(uint64_t accepted_ms, uint32_t* code) {
    uint8_t bytes[4];
    int32_t length = sizeof bytes;
    if (!m_logged_in) {
        // Counted from the accept and not from now, so sending slowly gains a client no time.
        // Accepted at 1000 with a timeout of 30000, the deadline stays 31000 on every call before
        // the login.
        m_command.set_receive_deadline(accepted_ms + m_settings.login_timeout_ms);
        if (m_command.Receive(bytes, &length) != 0)
            return false;
        *code = net::wire::get_u32_be(bytes);
        return true;
    }
    // Between requests a logged-in client may stay idle as long as it likes.
    m_command.set_receive_deadline(0);
    // The first byte is awaited alone and without a deadline. Its arrival starts the request
    // deadline, which then covers the other three bytes and the items dispatch reads. The bytes 00
    // 00 07 D1 give code 2001.
    length = 1;
    if (m_command.Receive(bytes, &length) != 0)
        return false;
    start_request_deadline();
    length = 3;
    if (m_command.Receive(bytes + 1, &length) != 0)
        return false;
    *code = net::wire::get_u32_be(bytes);
    return true;
}

void CScanServer::start_request_deadline() {
    m_command.set_receive_deadline(platform::Clock::now_ms() + m_settings.request_timeout_ms);
}

void CScanServer::end_because(const std::string& reason) {
    if (m_end_reason.empty())
        m_end_reason = reason;
}

void CScanServer::end_because_receive_failed() {
    switch (m_command.last_receive_end()) {
    case net::ReceiveEnd::TimedOut:
        end_because(m_logged_in ? "the request was not complete within " +
                                      std::to_string(m_settings.request_timeout_ms) + " ms"
                                : "no login within " + std::to_string(m_settings.login_timeout_ms) + " ms");
        return;
    case net::ReceiveEnd::PeerClosed: end_because("the client closed the connection"); return;
    case net::ReceiveEnd::Failed:
    // Complete is met when the last receive succeeded, as after a length over its bound. Dispatch
    // has stored that reason already, so this text does not replace it.
    case net::ReceiveEnd::Complete: end_because("the connection failed"); return;
    }
}

int32_t CScanServer::dispatch(uint32_t code) {
    // Relies on the request codes being consecutive. A code outside the range is handled as a
    // release, which reads a handle and ends the session.
    const bool known = code >= net::wire::CreateScannerObject && code <= net::wire::GetCalibrationModule;
    const uint32_t handled = known ? code : uint32_t{net::wire::ReleaseScannerObject};
    // No module is bound outside an open session: nothing to call.
    if (handled != net::wire::CreateScannerObject && !m_entries.bound()) {
        // No reply is sent; the non-zero result alone ends the session.
        end_because("request " + std::to_string(code) + " before an open");
        return status::kLibraryNotLoaded;
    }
    try {
        ParsedRequest request;
        SocketSource source(m_command);
        const net::wire::ParseResult parsed = read_request_items(handled, source, &request);
        // Noted before end_because_receive_failed runs, since the first reason stands.
        if (parsed == net::wire::ParseResult::TooLong)
            end_because("request " + std::to_string(code) + " announced a length beyond its bound");
        if (parsed != net::wire::ParseResult::Ok) {
            end_because_receive_failed();
            return status::kNetDroppedConnection;
        }
        switch (handled) {
        case net::wire::CreateScannerObject: return OnCreateScannerObject(request);
        case net::wire::ReleaseScannerObject:
            end_because(known ? "the client released the scanner"
                              : "unknown request " + std::to_string(code) + ", taken as a release");
            (void)OnReleaseScannerObject();
            // Returned whatever the handler's result was, because a release ends the session in
            // every case.
            return status::kError;
        case net::wire::ReserveScanner: return OnReserveScanner();
        case net::wire::ReleaseScanner: return OnReleaseScanner();
        case net::wire::SetScanFrameParameter: return OnSetScanFrameParameter(request);
        case net::wire::Scan: return OnScan(request);
        case net::wire::RawRead: return OnRawRead(request);
        case net::wire::RawReadAsync: return OnRawReadAsync(request);
        case net::wire::GetScannerCapabilities: return OnGetScannerCapabilities(request);
        case net::wire::SetStatus: return OnSetStatus(request);
        case net::wire::GetStatus: return OnGetStatus(request);
        case net::wire::RawWrite: return OnRawWrite(request);
        case net::wire::SendCommand: return OnSendCommand(request);
        case net::wire::StopIO: return OnStopIO();
        // The range check above leaves only GetCalibrationModule for this branch.
        default: return OnGetCalibrationModule();
        }
    } catch (const std::bad_alloc&) {
        // The stream may be in the middle of a request at this point, so the next code could not
        // be found. The session ends, but the server goes on to its next client.
        end_because("out of memory for request " + std::to_string(code));
        return status::kNoMemory;
    }
}

void CScanServer::EndSession() {
    m_command.CloseData();
    m_data.CloseListener();
    m_data.CloseData();
    m_data_port = 0;
    if (m_scanner_open)
        CloseScanner();
    free_module();
    // The module's readers are gone with its scanner object and library.
    async_read::release_all();
    m_client_address = 0;
}

void CScanServer::CloseScanner() {
    ResetDisplay();
    ShowListStatus(false);
    ReportProgress(false);
    // Without entry points there is nothing to call; the display has been reset by then in either
    // case.
    if (!m_entries.bound())
        return;
    (void)m_entries.stop_io(m_scanner_handle);
    // Goes out value-initialized with the end command. The scanner object is released last,
    // because the calls before it need its handle, and their results are dropped since the session
    // ends anyway.
    DriverCommandRecord end{};
    (void)m_entries.send_command(m_scanner_handle, kEndSessionCommand, &end);
    (void)m_entries.release_scanner(m_scanner_handle);
    (void)m_entries.release_scanner_object(&m_scanner_handle);
}

void CScanServer::free_module() {
    // The entries point into the library, so they are cleared before it is unloaded. Calling this
    // with no module loaded does no harm, which lets the open path and the destructor call it
    // without asking.
    m_entries = DeviceEntries{};
    if (m_module)
        platform::FreeLibrary(m_module);
    m_module = nullptr;
}

int32_t CScanServer::CheckLogin(const ScannerListRecord& record, const uint8_t* credential_bytes,
                                CredentialBlock* credentials) {
    const std::string id = scanner_id_text(record);
    // Cleared first, so a login that fails early does not keep the index of an earlier client's
    // scanner.
    m_current_scanner = -1;
    if (net::decipher_credentials(credential_bytes, m_settings.net.credential_key, credentials) != 0)
        return status::kInvalidUser;
    const std::string name = field_text(credentials->UserName, sizeof credentials->UserName);
    const std::string password = field_text(credentials->Password, sizeof credentials->Password);
    // The caller's block goes on without the plain password; the local copy serves the check
    // below.
    std::memset(credentials->Password, 0, sizeof credentials->Password);

    // Held to the end of the function, because account points into m_state.users and the scanner
    // list is read as well.
    std::lock_guard<std::mutex> guard(m_state.lock);
    if (m_state.user_file_refused) {
        end_because("no account can log in while the user file is refused");
        return status::kInvalidUser;
    }
    const UserRecord* account = nullptr;
    for (const UserRecord& user : m_state.users) {
        if (equal_ignoring_case(field_text(user.user_name, sizeof user.user_name), name)) {
            account = &user;
            break;
        }
    }
    if (!account)
        return status::kInvalidUser;
    const std::string stored_name = field_text(account->user_name, sizeof account->user_name);
    // The client may have typed the name in another case. "SCANUSER" becomes the stored
    // "ScanUser", and the sharing list is compared with that spelling too.
    set_field(credentials->UserName, sizeof credentials->UserName, stored_name);
    if (!verify_password(account->password, password))
        return status::kInvalidPassword;
    if ((account->permissions & kPermissionScan) == 0)
        return status::kAccessDenied;

    int index = -1;
    for (size_t i = 0; i < m_state.scanners.size(); ++i) {
        const ScannerRecord& scanner = m_state.scanners[i];
        // For a SCSI record the first scanner in the list matches whatever its id is; other
        // connection types need an equal id text.
        if (record.ConnectionType == QV_CONNECTION_SCSI ||
            field_text(scanner.id_text, sizeof scanner.id_text) == id) {
            index = static_cast<int>(i);
            break;
        }
    }
    if (index < 0)
        return status::kAccessDenied;
    // Set before the sharing check, so an account refused for sharing still leaves the index,
    // while an unknown scanner leaves -1.
    m_current_scanner = index;
    // Sharing with everybody still needs a valid account with the Scan right.
    if (m_state.share_all)
        return status::kOk;
    // An empty sharing list admits nobody unless share_all is set.
    for (const std::string& shared : m_state.scanners[static_cast<size_t>(index)].sharing_list)
        if (equal_ignoring_case(shared, stored_name))
            return status::kOk;
    return status::kAccessDenied;
}

int32_t CScanServer::SelectModuleCandidates(const ScannerListRecord& record) {
    free_module();
    const UsbAs1394Ids ids{m_settings.usb_as_1394_vendor_id, m_settings.usb_as_1394_product_id};
    m_module = select_and_load_module(record, ids, &m_selection, nullptr);
    if (!m_module)
        return status::kError;
    // A library that loads but does not bind stays in m_module until the next free_module unloads
    // it.
    if (!bind_device_entries(m_module, &m_entries))
        return status::kLibraryNotLoaded;
    return status::kOk;
}

int32_t CScanServer::OpenScannerObject(const ScannerListRecord& record) {
    m_selection.candidate_position = 0;
    if (SelectModuleCandidates(record) != status::kOk)
        return status::kLibraryNotLoaded;
    // A working copy, because the module gets a non-const pointer and the address fields are
    // cleared below. The caller's record stays intact for the later candidates.
    ScannerListRecord attempt = record;
    int32_t result = status::kLibraryNotLoaded;
    // Each failed attempt releases the object handle and then pauses, the last one included, so
    // five failures take at least 500 ms.
    for (int i = 0; i < kCreationAttempts; ++i) {
        m_scanner_handle = 0;
        result = m_entries.create_scanner_object(&m_scanner_handle, &attempt);
        if (result == status::kOk)
            break;
        (void)m_entries.release_scanner_object(&m_scanner_handle);
        platform::Sleep(kRetryPauseMs);
        // From the third attempt on the record goes without its address.
        if (i >= 1) {
            attempt.UniqueId = 0;
            attempt.ScsiPathId = 0;
            attempt.ScsiLun = 0;
        }
    }
    // Other module files are tried only for a USB record with more than one candidate, and each
    // gets a single creation attempt without a pause.
    if (result != status::kOk && record.ConnectionType == QV_CONNECTION_USB &&
        m_selection.candidate_count > 1) {
        while (m_selection.candidate_position < m_selection.candidate_count) {
            ++m_selection.candidate_position;
            const std::string file = candidate_module_file(record, m_selection.candidate_position);
            free_module();
            m_module = platform::LoadLibraryA(file.c_str());
            // The continue leaves result at the earlier failure, so a file that cannot be loaded
            // or bound is not taken for an open scanner.
            if (!m_module || !bind_device_entries(m_module, &m_entries))
                continue;
            // Brings back the address fields that the retries above cleared.
            attempt = record;
            m_scanner_handle = 0;
            result = m_entries.create_scanner_object(&m_scanner_handle, &attempt);
            if (result == status::kOk)
                break;
            (void)m_entries.release_scanner_object(&m_scanner_handle);
        }
    }
    if (result != status::kOk)
        return result;
    read_calibration_entries(record, &m_selection);
    m_selection.candidate_count = 0;
    m_selection.candidate_position = 0;
    return status::kOk;
}

void CScanServer::ResetDisplay() {
    m_scanner_open = false;
    m_transfer_shown = false;
    m_session_record = ScannerListRecord{};
    // Zeroed, so it is a terminated string even if nothing is written to it. The text is loaded
    // before the lock is taken, which keeps the lock to the assignment.
    char none[64] = {};
    platform::LoadStringA(nullptr, NoScannerString, none, sizeof none);
    std::lock_guard<std::mutex> guard(m_state.lock);
    m_state.session_scanner_id = none;
}

void CScanServer::ShowCurrentScanner() {
    // Type 0 is what ResetDisplay leaves in the record, so there is no scanner to show.
    if (m_session_record.ConnectionType == 0)
        return;
    const std::string id = scanner_id_text(m_session_record);
    std::lock_guard<std::mutex> guard(m_state.lock);
    m_state.session_scanner_id = id;
}

void CScanServer::ShowListStatus(bool busy) {
    // The sink's functions are optional. The index may be -1 when no scanner has been matched.
    if (m_display.list_status)
        m_display.list_status(m_current_scanner, busy);
}

void CScanServer::ReportProgress(bool show) {
    if (!m_display.progress)
        return;
    m_display.progress(progress_texts(show));
}

ProgressTexts CScanServer::progress_texts(bool show) {
    bool selected;
    {
        // This lock is released before m_transfer_mutex is taken below. The two are not nested
        // here, so no locking order arises between them. Figures are shown only if the session's
        // scanner is the one selected in the window.
        std::lock_guard<std::mutex> guard(m_state.lock);
        selected = m_state.session_scanner_id == m_state.selected_scanner_id;
    }
    const DisplayTexts texts{m_texts.text(MainWindowNoUser), m_texts.text(MainWindowBytes),
                             m_texts.text(MainWindowTimeUnit), m_texts.text(MainWindowUnknown)};
    ProgressTexts shown;
    {
        std::lock_guard<std::mutex> guard(m_transfer_mutex);
        shown = compute_progress(selected && show && m_transfer_shown, m_session_user, &m_figures, texts);
    }
    return shown;
}

bool CScanServer::send(const void* data, size_t length) {
    int32_t sent = static_cast<int32_t>(length);
    // Send takes a signed 32-bit length. A longer message is not sent at all and ends up in the
    // same failure path.
    if (length <= INT32_MAX && m_command.Send(data, &sent) == 0)
        return true;
    end_because("a reply could not be sent");
    return false;
}

bool CScanServer::send_status(int32_t value) {
    uint8_t word[4];
    net::wire::put_u32_be(word, static_cast<uint32_t>(value));
    return send(word, sizeof word);
}

bool CScanServer::wait_for_data_connection() {
    const uint64_t deadline = platform::Clock::now_ms() + m_settings.data_connection_wait_ms;
    for (;;) {
        const uint64_t now = platform::Clock::now_ms();
        // Tested before the subtraction below, which would otherwise wrap around in unsigned
        // arithmetic.
        if (now >= deadline)
            return false;
        // Each accept gets only the time that remains, so connections from other addresses do not
        // prolong the wait. Of 10000 ms, one that arrives after 4000 leaves 6000.
        m_data.set_accept_timeout(static_cast<uint32_t>(deadline - now));
        if (m_data.Accept(1) < 0)
            return false;
        // Only the client that logged in may open the data connection.
        if (m_data.peer_address() == m_client_address) {
            m_data.set_send_timeout(m_settings.transfer_timeout_ms);
            return true;
        }
        (void)m_data.CloseData();
    }
}

void CScanServer::set_total_from_frame(const ScanFrameParameters& f) {
    std::lock_guard<std::mutex> guard(m_transfer_mutex);
    switch (f.ColorMode) {
    case 1:
        // Three bytes a pixel: 2550 pixels by 3300 lines give 25,245,000.
        m_figures.total_bytes = f.PixelsPerLine * 3u * f.Lines;
        break;
    case 2:
        // One byte a pixel, with the counts worked out from resolution and size. At 300 by 300
        // with Width 10200 and Length 13200 this is 2550 * 3300 = 8,415,000. Multiplying before
        // dividing keeps the fraction until the end.
        m_figures.total_bytes =
            (uint32_t{f.ResolutionX} * f.Width / 1200u) * (uint32_t{f.ResolutionY} * f.Length / 1200u);
        break;
    case 3:
        // The width divisor is 1200 * 8, which packs eight pixels into a byte. The figures of the
        // case above give 3,060,000 / 9600 = 318 whole bytes a line, and 318 * 3300 = 1,049,400.
        m_figures.total_bytes =
            (uint32_t{f.ResolutionX} * f.Width / 9600u) * (uint32_t{f.ResolutionY} * f.Length / 1200u);
        break;
    default:
        break;
    }
    // Reset for every mode and under the same lock, so the display does not see a new total beside
    // the count of the previous transfer.
    m_figures.delivered_bytes = 0;
}

}  // namespace netshare

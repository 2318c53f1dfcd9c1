// The request handlers of CScanServer: each carries out one request that
// request_parser.cpp has read, through the same entry point of the local
// module, and sends the reply. A result other than 0 ends the session.
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "devices/netclient/net/wire_codec.h"
#include "interfaces/status.h"
#include "netshare/async_read.h"
#include "netshare/message_log.h"
#include "netshare/scan_server.h"
#include "netshare/session_log.h"
#include "netshare/socket_source.h"

namespace netshare {
namespace {

constexpr int32_t kSendFailed = status::kDspBitmap;  // -100: a reply could not be sent
constexpr int32_t kReceiveFailed = status::kNetDroppedConnection;
// Returned by on_async_frame when the data connection does not take a header or a chunk.
constexpr int32_t kDataSendFailed = status::kNetConnectionAborted;

// Many handlers end with this: the module's own result travels to the client as a status, and the
// session ends only when the reply could not be sent.
int32_t sent_or_failed(bool sent) {
    return sent ? status::kOk : kSendFailed;
}

}  // namespace

// Opens a session in fixed steps that the client must follow. The login is checked and the scanner
// opened, which one status answers; the data port is opened, which a second status announces; the
// client connects to it and sends its open record again; a third status and the handle close the
// exchange. Each step returns early on failure, so m_logged_in turns true only when all have
// passed.
int32_t CScanServer::OnCreateScannerObject(const ParsedRequest& r) {
    // A second open in one session starts from a closed scanner.
    if (m_entries.bound()) {
        // The scanner is closed and the module freed before the read buffers go, since
        // OnRawReadAsync hands such a buffer to the module to fill.
        if (m_scanner_open)
            CloseScanner();
        m_data.CloseListener();
        m_data.CloseData();
        free_module();
        async_read::release_all();
    }
    m_logged_in = false;
    CredentialBlock credentials{};
    const int32_t login = CheckLogin(r.record, r.credentials.data(), &credentials);
    const std::string user = field_text(credentials.UserName, sizeof credentials.UserName);
    // Logged before the result is looked at, so refused logins leave a line as well as accepted
    // ones.
    log_message(login_line(m_client_address, user, login));
    if (login != status::kOk) {
        end_because("login refused (" + std::to_string(login) + ")");
        (void)send_status(login);
        return login;
    }
    {
        // The window's thread reads the user with the transfer figures.
        std::lock_guard<std::mutex> guard(m_transfer_mutex);
        m_session_user = user;
    }
    ShowListStatus(true);

    const int32_t opened = OpenScannerObject(r.record);
    // From here on every end of the session closes the scanner again.
    if (opened == status::kOk)
        m_scanner_open = true;
    // The client learns the result of opening first, success or not; only then does a failure end
    // the session.
    if (!send_status(opened))
        return kSendFailed;
    if (opened != status::kOk) {
        end_because("the scanner could not be opened (" + std::to_string(opened) + ")");
        return opened;
    }

    m_data.set_reuse_address(net::ReuseAddress::Yes);
    // No configured address is passed on as null rather than as an empty text.
    const char* address = m_settings.bind_address.empty() ? nullptr : m_settings.bind_address.c_str();
    if (m_data.Listen(SOCK_STREAM, m_settings.net.data_port, address) != 0) {
        end_because("the data port could not be opened");
        return kSendFailed;
    }
    // Taken from the listening socket, not from the settings.
    m_data_port = m_data.local_port();
    // This status must go out before the wait below, because it tells the client that the data
    // port is open.
    if (!send_status(status::kOk))
        return kSendFailed;
    if (!wait_for_data_connection()) {
        end_because("no data connection within " + std::to_string(m_settings.data_connection_wait_ms) + " ms");
        return kSendFailed;
    }

    // A deadline is started before the handler reads from the client again, here as in OnRawRead.
    start_request_deadline();
    SocketSource source(m_command);
    ScannerListRecord again{};
    if (read_open_record(source, &again) != net::wire::ParseResult::Ok) {
        end_because_receive_failed();
        return kReceiveFailed;
    }
    // The record is kept for the session, so it must not carry a pointer to credentials along.
    again.Credentials = nullptr;
    m_session_record = again;
    ShowCurrentScanner();
    m_transfer_shown = false;
    m_scanner_open = true;
    if (!send_status(status::kOk))
        return kSendFailed;
    uint8_t handle[4];
    // The client gets a fixed constant as its handle; m_scanner_handle stays on this side.
    net::wire::put_u32_be(handle, net::wire::kConnectionHandle);
    if (!send(handle, sizeof handle))
        return kSendFailed;
    m_logged_in = true;
    return status::kOk;
}

int32_t CScanServer::OnReleaseScannerObject() {
    // The handle is passed by address, so the module can change it.
    const int32_t result = m_entries.release_scanner_object(&m_scanner_handle);
    ResetDisplay();
    // The outcome of the send is kept until the end, so the display is updated even when the
    // client is gone.
    const bool sent = send_status(result);
    ShowListStatus(false);
    ReportProgress(false);
    return sent_or_failed(sent);
}

int32_t CScanServer::OnReserveScanner() {
    return sent_or_failed(send_status(m_entries.reserve_scanner(m_scanner_handle)));
}

int32_t CScanServer::OnReleaseScanner() {
    const bool sent = send_status(m_entries.release_scanner(m_scanner_handle));
    {
        // The figures are cleared under the lock, which is released before ReportProgress is
        // called; the other handlers keep to the same order.
        std::lock_guard<std::mutex> guard(m_transfer_mutex);
        m_figures.total_bytes = m_figures.delivered_bytes = m_figures.remaining_seconds = 0;
    }
    ReportProgress(true);
    return sent_or_failed(sent);
}

int32_t CScanServer::OnSetScanFrameParameter(ParsedRequest& r) {
    set_total_from_frame(r.frame);
    // The frame points into bytes owned by the request, so the pointer is good only while r lives.
    // Without trailing bytes it is null with length 0.
    r.frame.TrailingData = r.trailing.empty() ? nullptr : r.trailing.data();
    r.frame.TrailingDataLength = static_cast<uint32_t>(r.trailing.size());
    return sent_or_failed(send_status(m_entries.set_scan_frame_parameter(m_scanner_handle, &r.frame)));
}

int32_t CScanServer::OnScan(const ParsedRequest& r) {
    const int32_t result = m_entries.scan(m_scanner_handle, r.flags);
    // Only a preview scan or flags of 0 turn the transfer display on; other flags turn it off,
    // whatever the module returned.
    m_transfer_shown = r.flags == QVD_SCAN_PREVIEW || r.flags == 0;
    {
        std::lock_guard<std::mutex> guard(m_transfer_mutex);
        // A start time of 0 makes the next read take a fresh one, so time spent before the first
        // data does not lower the rate.
        m_figures.start_time = m_figures.last_chunk_time = 0;
        m_figures.delivered_bytes = 0;
    }
    return sent_or_failed(send_status(result));
}

int32_t CScanServer::OnRawRead(const ParsedRequest& r) {
    // The status word, the length word and the data go out in one send, so
    // the reply crosses in as few pieces as the stream allows; the module
    // reads straight into the place behind the two words. The buffer stays
    // for the session's next reads: a read neither allocates nor clears its
    // megabyte.
    constexpr size_t kWords = 8;
    // The buffer only grows: a read of 65536 bytes needs 65544, and a later, smaller read uses the
    // front of it.
    if (m_read_reply.size() < kWords + size_t{r.length})
        m_read_reply.resize(kWords + size_t{r.length});
    uint32_t length = r.length;
    const int32_t result = m_entries.raw_read(m_scanner_handle, m_read_reply.data() + kWords, &length, r.type);
    // The module writes the length back. Capping it at the requested length keeps the send below
    // inside the buffer.
    length = std::min(length, r.length);
    {
        std::lock_guard<std::mutex> guard(m_transfer_mutex);
        // The clock starts anew while nothing has been delivered, and runs on for the later chunks
        // of the same transfer.
        if (m_figures.start_time == 0 || m_figures.delivered_bytes == 0)
            m_figures.start_time = m_figures.last_chunk_time = now_seconds();
    }
    // A failed read sends a status without length or data, and the module's result then ends the
    // session.
    if (result != status::kOk)
        return send_status(result) ? result : kSendFailed;
    net::wire::put_u32_be(m_read_reply.data(), static_cast<uint32_t>(result));
    net::wire::put_u32_be(m_read_reply.data() + 4, length);
    if (!send(m_read_reply.data(), kWords + size_t{length}))
        return kSendFailed;
    start_request_deadline();
    SocketSource source(m_command);
    uint16_t acknowledgement = 0;
    // The client confirms each chunk with two bytes whose value is not looked at. They must be
    // read here, or they would be taken for the start of the next request.
    if (!net::wire::read_u16(source, &acknowledgement)) {
        end_because_receive_failed();
        return kReceiveFailed;
    }
    // Both answers are worked out under the lock and acted on after it is released.
    bool first;
    bool complete;
    {
        std::lock_guard<std::mutex> guard(m_transfer_mutex);
        m_figures.last_chunk_time = now_seconds();
        first = m_figures.delivered_bytes == 0;
        m_figures.delivered_bytes += length;
        // With a total of 1000 and 600 delivered, a chunk of 400 completes the transfer. With a
        // total of 0 every chunk does.
        complete = m_figures.delivered_bytes >= m_figures.total_bytes;
    }
    if (first)
        ReportProgress(false);
    ReportProgress(true);
    if (complete) {
        {
            // The full figure has been reported by now. Going back to 0 makes the next chunk count
            // as the first of a new transfer, with a new start time.
            std::lock_guard<std::mutex> guard(m_transfer_mutex);
            m_figures.delivered_bytes = 0;
        }
        ReportProgress(true);
    }
    return status::kOk;
}

int32_t CScanServer::OnRawReadAsync(const ParsedRequest& r) {
    uint8_t* buffer = async_read::begin(r.chunk);
    // A null buffer is a failure only when bytes were asked for; a chunk of 0 goes on without one.
    if (!buffer && r.chunk > 0)
        return status::kNoMemory;
    const int32_t result = m_entries.raw_read_async(m_scanner_handle, buffer, r.chunk, r.total, r.type,
                                                    &async_read::AsyncReadCallback);
    // The module has stopped any earlier reader before starting this one.
    async_read::release_earlier();
    {
        std::lock_guard<std::mutex> guard(m_transfer_mutex);
        m_figures.total_bytes = r.total;
        m_figures.start_time = 0;
    }
    return sent_or_failed(send_status(result));
}

// Sends one frame of an asynchronous read over the data connection: a header with state and
// length, then the data if there is any. The figures are updated between the two.
int32_t CScanServer::on_async_frame(uint8_t* data, int32_t length, int32_t state) {
    // A negative length would turn huge in the unsigned header field, -1 into 4294967295, so it is
    // sent as 0, as is a length without data.
    if (length < 0 || (length > 0 && data == nullptr))
        length = 0;
    {
        std::lock_guard<std::mutex> guard(m_transfer_mutex);
        // A started state always restarts the clock, even if an earlier transfer left figures
        // behind.
        if (state == QVD_READ_STARTED || m_figures.start_time == 0 || m_figures.delivered_bytes == 0)
            m_figures.start_time = m_figures.last_chunk_time = now_seconds();
    }
    const net::wire::DataFrameHeaderBytes header =
        net::wire::encode_data_frame_header(state, static_cast<uint32_t>(length));
    // Send takes the length through a pointer, hence a variable of its own, set again before the
    // data goes out.
    int32_t sent = static_cast<int32_t>(header.size());
    const bool header_sent = m_data.Send(header.data(), &sent) == 0;
    bool first = false;
    bool complete = false;
    if (header_sent) {
        // No acknowledgement comes back here, so the chunk counts as delivered once its header is
        // out, unlike in OnRawRead.
        std::lock_guard<std::mutex> guard(m_transfer_mutex);
        m_figures.last_chunk_time = now_seconds();
        first = m_figures.delivered_bytes == 0;
        m_figures.delivered_bytes += static_cast<uint32_t>(length);
        complete = m_figures.delivered_bytes >= m_figures.total_bytes;
    }
    if (header_sent) {
        if (first)
            ReportProgress(false);
        ReportProgress(true);
        if (complete) {
            {
                std::lock_guard<std::mutex> guard(m_transfer_mutex);
                m_figures.delivered_bytes = 0;
            }
            ReportProgress(true);
        }
    }
    // A frame without data is complete with its header; after a failed header no data is sent.
    bool data_sent = header_sent;
    if (header_sent && length > 0) {
        // The stream needs no pacing: the whole chunk goes as one send.
        sent = length;
        data_sent = m_data.Send(data, &sent) == 0;
    }
    // Every state other than started and data ends the transfer display, even when the frame could
    // not be sent.
    if (state != QVD_READ_STARTED && state != QVD_READ_DATA)
        m_transfer_shown = false;
    return data_sent ? status::kOk : kDataSendFailed;
}

int32_t CScanServer::OnGetScannerCapabilities(const ParsedRequest& r) {
    ScannerCapabilities caps{};
    // The block has the size the client asked for and lives until this handler returns; for size 0
    // the module gets null.
    std::vector<uint8_t> extra(r.extra_length);
    caps.ExtraDataLength = r.extra_length;
    caps.ExtraData = extra.empty() ? nullptr : extra.data();
    const int32_t result = m_entries.get_scanner_capabilities(m_scanner_handle, &caps);
    {
        std::lock_guard<std::mutex> guard(m_state.lock);
        // Stored for the other threads whatever the result, so after a failure it holds what the
        // module left in the zeroed record.
        m_state.capabilities = caps;
        m_state.capabilities.ExtraData = nullptr;  // the block ends with this request
    }
    if (!send_status(result))
        return kSendFailed;
    // Returning the module's result ends the session here, while OnGetStatus goes on after a
    // failure.
    if (result != status::kOk)
        return result;
    const net::wire::ScannerCapabilitiesBytes bytes = net::wire::encode_scanner_capabilities(caps);
    return sent_or_failed(send(bytes.data(), bytes.size()));
}

int32_t CScanServer::OnSetStatus(ParsedRequest& r) {
    void* value = r.value.empty() ? nullptr : r.value.data();
    return sent_or_failed(send_status(m_entries.set_status(m_scanner_handle, r.status_id, value, r.value_length)));
}

int32_t CScanServer::OnGetStatus(ParsedRequest& r) {
    uint32_t length = r.value_length;
    const int32_t result =
        m_entries.get_status(m_scanner_handle, r.type, r.value.empty() ? nullptr : r.value.data(), &length);
    if (!send_status(result))
        return kSendFailed;
    // The client already has the error as a status and expects no value, so the session continues.
    if (result != status::kOk)
        return status::kOk;
    // The module may announce more than the client sent; the bytes it had no
    // place for go as zeros.
    length = std::min(length, net::wire::kMaxStatusDataLength);
    // If the client sent 4 bytes and the module announces 10, the reply carries those 4 and 6
    // zeros.
    std::vector<uint8_t> value(length, 0);
    if (!r.value.empty())
        std::memcpy(value.data(), r.value.data(), std::min<size_t>(length, r.value.size()));
    net::wire::MessageWriter writer(4 + size_t{length});
    writer.u32(length);
    net::wire::append_status_value(writer, value.data(), length);
    return sent_or_failed(send(writer.data(), writer.size()));
}

int32_t CScanServer::OnRawWrite(ParsedRequest& r) {
    // Goes in as the requested length and is sent back as the module left it.
    uint32_t length = r.length;
    const int32_t result =
        m_entries.raw_write(m_scanner_handle, r.data.empty() ? nullptr : r.data.data(), &length, r.type);
    if (!send_status(result))
        return kSendFailed;
    // The client has been told the module's own error; the value returned here only ends the
    // session.
    if (result != status::kOk)
        return kSendFailed;
    uint8_t word[4];
    net::wire::put_u32_be(word, length);
    return sent_or_failed(send(word, sizeof word));
}

int32_t CScanServer::OnSendCommand(ParsedRequest& r) {
    set_total_from_frame(r.command.frame);
    DriverCommandRecord record = r.command.bind();
    const int32_t result = m_entries.send_command(m_scanner_handle, r.command.code, &record);
    // An error goes back as a bare status. On success no separate status is sent, only the encoded
    // reply.
    if (result != status::kOk)
        return sent_or_failed(send_status(result));
    const std::vector<uint8_t> reply = net::wire::encode_command_reply(record, r.command);
    return sent_or_failed(send(reply.data(), reply.size()));
}

int32_t CScanServer::OnStopIO() {
    return sent_or_failed(send_status(m_entries.stop_io(m_scanner_handle)));
}

int32_t CScanServer::OnGetCalibrationModule() {
    // Answered from the stored selection, without a call into the module.
    const net::wire::CalibrationModuleBytes reply = net::wire::encode_calibration_module_reply(
        static_cast<uint16_t>(m_selection.chip_vendor), m_selection.calibration_module);
    return sent_or_failed(send(reply.data(), reply.size()));
}

}  // namespace netshare

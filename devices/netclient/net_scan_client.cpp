/*
 * Turns device calls into messages on one command socket and blocks until the reply is read, in
 * most cases a status word followed by any data. create_scanner_object comes first: it connects,
 * sends the enciphered credentials, starts the notification thread and yields the handle that
 * later requests carry. release_scanner_object and close end both the connection and the thread.
 * One mutex is held from the first byte sent to the last byte read, which keeps replies matched to
 * requests on the shared stream. Results are 0, a local error code or the server's own status
 * passed through unchanged.
 */
#include "devices/netclient/net_scan_client.h"

#include <cstring>

#include "devices/netclient/net/credentials.h"
#include "devices/netclient/net/wire_codec.h"
#include "platform/win/clock.h"

namespace netclient {
namespace {

using namespace net::wire;

// Stands for a broken exchange whatever its cause, and is one of the two results that make
// create_scanner_object try again.
constexpr int32_t kTransferFailed = -52;
// The other result that earns a second open. Nothing here produces it: it can only come in from a
// called function or as the server's status.
constexpr int32_t kOpenRetried = 7;
// How long the open waits for the notification thread's connection.
constexpr uint64_t kDataConnectWaitMs = 1000;
// How long the release waits for the notification thread to end.
constexpr uint64_t kThreadEndWaitMs = 30000;
// The pause after a release, which lets the sharing program finish closing
// its end before the next open reaches it.
constexpr uint32_t kReleasePauseMs = 2000;

// Reads a reply part by part from the command connection.
class CommandSource : public ByteSource {
public:
    // Holds a reference only, so the socket must outlive the source, and the mutex must stay held
    // while a reply is read through it.
    explicit CommandSource(net::CNetSocket& socket) : m_socket(socket) {}
    bool read(void* out, size_t length) override {
        int32_t n = static_cast<int32_t>(length);
        return m_socket.Receive(out, &n) == 0;
    }

private:
    net::CNetSocket& m_socket;
};

std::vector<uint8_t> header(uint32_t code, uint32_t handle) {
    MessageWriter writer(8);
    writer.u32(code);
    writer.u32(handle);
    return writer.message();
}

// The dotted address at +92, never read past its field.
std::string server_address(const ScannerListRecord& record) {
    return std::string(record.ServerAddress, ::strnlen(record.ServerAddress, sizeof record.ServerAddress));
}

}  // namespace

// Concurrent first calls still get one object, because C++ initialises a local static exactly
// once.
NetScanClient& client() {
    static NetScanClient instance;
    return instance;
}

// length goes in as the byte count and, after a failure, is read back as the error code. It
// therefore means something different before and after the Send call.
int32_t NetScanClient::send(const uint8_t* data, size_t size) {
    int32_t length = static_cast<int32_t>(size);
    const int32_t result = m_command.Send(data, &length);
    return result == 0 ? 0 : length;
}

// Unlike send, this drops the socket's own code and reports each failure as -52.
int32_t NetScanClient::receive(void* out, size_t size) {
    int32_t length = static_cast<int32_t>(size);
    return m_command.Receive(out, &length) == 0 ? 0 : kTransferFailed;
}

int32_t NetScanClient::receive_u32(uint32_t* value) {
    uint8_t word[4];
    if (receive(word, sizeof word) != 0)
        return kTransferFailed;
    *value = get_u32_be(word);
    return 0;
}

void NetScanClient::shut_down() {
    m_command.Shutdown();
}

// Lets a caller close the connection and return the cause in one statement. It does not stop the
// notification thread, so a failure after the thread has started needs more than this.
int32_t NetScanClient::fail(int32_t code) {
    shut_down();
    return code;
}

// Keeps two kinds of failure apart: the return value tells whether the exchange worked, *status
// what the server answered. A refusal with status 5 returns 0 and sets *status to 5, and the
// connection stays up for the caller to decide. On a transport failure *status is left untouched.
// The mutex must already be held.
int32_t NetScanClient::exchange(const std::vector<uint8_t>& message, OnFailure on_failure, int32_t* status) {
    int32_t result = send(message);
    uint32_t word = 0;
    if (result == 0)
        result = receive_u32(&word);
    if (result != 0) {
        if (on_failure == OnFailure::ShutDown)
            shut_down();
        return result;
    }
    *status = static_cast<int32_t>(word);
    return 0;
}

// Takes the mutex itself, which is not recursive, so it must not be called from a method that
// already holds it. Only a transport failure closes the connection; a non-zero status is returned
// with the connection still open.
int32_t NetScanClient::status_request(const std::vector<uint8_t>& message) {
    std::lock_guard<std::mutex> guard(m_mutex);
    int32_t status = 0;
    const int32_t result = exchange(message, OnFailure::ShutDown, &status);
    return result != 0 ? result : status;
}

// Makes at most two attempts, and the second result is returned whatever it is. The lock spans
// both, so no other request can slip in between them.
int32_t NetScanClient::create_scanner_object(uint32_t* handle_out, ScannerListRecord* record) {
    if (handle_out == nullptr || record == nullptr)
        return QVD_BAD_ARGUMENT;
    std::lock_guard<std::mutex> guard(m_mutex);
    const int32_t result = open_once(handle_out, *record);
    if (result != kOpenRetried && result != kTransferFailed)
        return result;
    return open_once(handle_out, *record);
}

// One full attempt, with the mutex held by the caller. The steps are connect, open request with
// credentials, two status words, notification thread, then the record a second time, answered by a
// status and the handle. *handle_out is written only after all of them succeed.
int32_t NetScanClient::open_once(uint32_t* handle_out, const ScannerListRecord& record) {
    // Settings are read again on each attempt, so a retry works with the current values. The
    // timeouts are applied before connecting.
    m_settings = net::read_net_settings();
    m_command.set_connect_timeout(m_settings.connect_timeout_ms);
    m_command.set_receive_timeout(m_settings.reply_timeout_ms);
    m_command.set_send_timeout(m_settings.reply_timeout_ms);
    const std::string address = server_address(record);

    // A notification thread left by an open that was never released goes
    // first: one open scanner per process.
    if (m_notify.running())
        m_notify.stop(kThreadEndWaitMs);

    const int8_t opened = m_command.OpenConnection(address.c_str(), m_settings.command_port, 1000);
    if (opened != 0)
        return opened;

    // A record without credentials still sends a block: the zeroed one is enciphered like any
    // other, so the request keeps its form.
    CredentialBlock credentials{};
    if (record.Credentials != nullptr)
        credentials = *record.Credentials;
    net::CredentialBlockBytes enciphered{};
    const int32_t ciphered = net::encipher_credentials(credentials, m_settings.credential_key, &enciphered);
    std::memset(&credentials, 0, sizeof credentials);
    if (ciphered != 0)
        return fail(ciphered);

    // Drops a callback recorded by an earlier raw_read_async before the new thread can start with
    // it.
    m_notify.clear_callback();
    if (send(encode_open_request(record, enciphered)) != 0)
        return fail(kTransferFailed);
    uint32_t status = 0;
    if (receive_u32(&status) != 0)
        return fail(kTransferFailed);
    if (status != 0)
        return fail(static_cast<int32_t>(status));
    uint32_t listening = 0;  // status 2: the data port is open; not tested
    if (receive_u32(&listening) != 0)
        return fail(kTransferFailed);

    // Started only after both words have arrived, since the second one announces the port this
    // thread connects to.
    if (!m_notify.start(address, m_settings.data_port))
        return fail(QVD_FAILURE);
    m_notify.wait_connected(kDataConnectWaitMs);

    // The same record goes out again, this time alone and without the credential block, once the
    // thread has had its chance to connect.
    const ScannerListRecordBytes again = encode_scanner_list_record(record, RecordChannel::OpenRequest);
    uint32_t handle = 0;
    // Each step runs only while result is 0, so the first failure is kept. If the second status is
    // 5, result becomes 5, the handle is not read and the cleanup below runs.
    int32_t result = send(again.data(), again.size());
    if (result == 0)
        result = receive_u32(&status);
    if (result == 0 && status != 0)
        result = static_cast<int32_t>(status);
    if (result == 0)
        result = receive_u32(&handle);
    // From here on the thread is running, so fail() would not be enough: the thread has to be
    // stopped and its callback cleared too.
    if (result != 0) {
        shut_down();
        m_notify.stop(kThreadEndWaitMs);
        m_notify.clear_callback();
        return result;
    }
    *handle_out = handle;
    m_notify.clear_callback();
    return 0;
}

// Tears down even when the request fails, which is why the exchange is told to keep the
// connection: the shutdown follows in either case. A null handle is sent as 0. The lock is held
// through the thread stop and the pause, so a new open waits until both are over.
int32_t NetScanClient::release_scanner_object(uint32_t* handle) {
    std::lock_guard<std::mutex> guard(m_mutex);
    int32_t status = 0;
    const int32_t result = exchange(header(ReleaseScannerObject, handle != nullptr ? *handle : 0), OnFailure::Keep,
                                    &status);
    shut_down();
    m_notify.stop(kThreadEndWaitMs);
    platform::Sleep(kReleasePauseMs);
    return result != 0 ? result : status;
}

// Ends the connection and thread without telling the server and without the pause that follows a
// release.
void NetScanClient::close() {
    std::lock_guard<std::mutex> guard(m_mutex);
    shut_down();
    m_notify.stop(kThreadEndWaitMs);
}

int32_t NetScanClient::reserve_scanner(uint32_t handle) {
    return status_request(header(ReserveScanner, handle));
}

int32_t NetScanClient::release_scanner(uint32_t handle) {
    return status_request(header(ReleaseScanner, handle));
}

int32_t NetScanClient::stop_io(uint32_t handle) {
    return status_request(header(StopIO, handle));
}

int32_t NetScanClient::scan(uint32_t handle, uint32_t flags) {
    MessageWriter writer(12);
    writer.u32(Scan);
    writer.u32(handle);
    writer.u32(flags);
    return status_request(writer.message());
}

int32_t NetScanClient::set_scan_frame_parameter(uint32_t handle, ScanFrameParameters* frame) {
    if (frame == nullptr)
        return QVD_BAD_ARGUMENT;
    if (frame->TrailingDataLength > 0 && frame->TrailingData == nullptr)
        return QVD_BAD_ARGUMENT;
    // The size is 8 bytes for code and handle, the fixed record, then the trailing block. The
    // block's length travels inside the record, so the block must follow it directly.
    MessageWriter writer(8 + kScanFrameParametersSize + frame->TrailingDataLength);
    writer.u32(SetScanFrameParameter);
    writer.u32(handle);
    const ScanFrameParametersBytes bytes = encode_scan_frame_parameters(*frame);
    writer.bytes(bytes.data(), bytes.size());
    writer.bytes(frame->TrailingData, frame->TrailingDataLength);
    return status_request(writer.message());
}

// *length is the room in buffer on entry and the bytes delivered on success. With 4096 asked and
// 1000 delivered, 1000 bytes are read, the acknowledgement is sent and *length becomes 1000. On
// failure *length keeps its old value, though buffer may already be partly filled. A non-zero
// status closes the connection here, unlike in status_request.
int32_t NetScanClient::raw_read(uint32_t handle, uint8_t* buffer, uint32_t* length, uint32_t type) {
    if (length == nullptr || (buffer == nullptr && *length > 0))
        return QVD_BAD_ARGUMENT;
    std::lock_guard<std::mutex> guard(m_mutex);
    MessageWriter writer(16);
    writer.u32(RawRead);
    writer.u32(handle);
    writer.u32(*length);
    writer.u32(type);
    int32_t status = 0;
    int32_t result = exchange(writer.message(), OnFailure::ShutDown, &status);
    if (result != 0)
        return result;
    if (status != 0)
        return fail(status);
    uint32_t delivered = 0;
    if (receive_u32(&delivered) != 0)
        return fail(kTransferFailed);
    // More than was asked for cannot go into the caller's buffer, and the
    // stream cannot be trusted after it.
    if (delivered > *length)
        return fail(kTransferFailed);
    if (receive(buffer, delivered) != 0)
        return fail(kTransferFailed);
    // Sent only once the whole block has been read; the call does not succeed until it has gone
    // out.
    uint8_t acknowledgement[2];
    put_u16_be(acknowledgement, kRawReadAcknowledgement);
    if (send(acknowledgement, sizeof acknowledgement) != 0)
        return fail(kTransferFailed);
    *length = delivered;
    return 0;
}

int32_t NetScanClient::raw_read_async(uint32_t handle, uint8_t* buffer, uint32_t chunk, uint32_t total,
                                      uint32_t type, RawReadCallback callback) {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Recorded before the request is sent, because data may reach the notification thread as soon
    // as the server acts on it. The buffer must stay valid after this method returns, as the data
    // arrives later.
    m_notify.record(buffer, chunk, callback);
    MessageWriter writer(20);
    writer.u32(RawReadAsync);
    writer.u32(handle);
    writer.u32(total);
    writer.u32(chunk);
    writer.u32(type);
    int32_t status = 0;
    const int32_t result = exchange(writer.message(), OnFailure::ShutDown, &status);
    return result != 0 ? result : status;
}

int32_t NetScanClient::get_scanner_capabilities(uint32_t handle, ScannerCapabilities* caps) {
    if (caps == nullptr)
        return QVD_BAD_ARGUMENT;
    std::lock_guard<std::mutex> guard(m_mutex);
    MessageWriter writer(12);
    writer.u32(GetScannerCapabilities);
    writer.u32(handle);
    // A length without a block is announced as 0, whatever ExtraDataLength holds.
    writer.u32(caps->ExtraData != nullptr ? caps->ExtraDataLength : 0);
    int32_t status = 0;
    const int32_t result = exchange(writer.message(), OnFailure::ShutDown, &status);
    if (result != 0)
        return result;
    if (status != 0)
        return fail(status);
    ScannerCapabilitiesBytes bytes;
    if (receive(bytes.data(), bytes.size()) != 0)
        return fail(kTransferFailed);
    // Decoded into a local record, so *caps stays unchanged until the whole reply has arrived.
    ScannerCapabilities received{};
    decode_scanner_capabilities(bytes.data(), &received);
    // The caller's extra block stays the caller's: the reply carries none.
    received.ExtraData = caps->ExtraData;
    received.ExtraDataLength = caps->ExtraDataLength;
    *caps = received;
    return 0;
}

int32_t NetScanClient::set_status(uint32_t handle, uint32_t id, void* data, uint32_t length) {
    if (data == nullptr && length > 0)
        return QVD_BAD_ARGUMENT;
    MessageWriter writer(16 + length);
    writer.u32(SetStatus);
    writer.u32(handle);
    writer.u32(id);
    writer.u32(length);
    append_status_value(writer, data, length);
    return status_request(writer.message());
}

// The caller's area is input as well as output: its present contents go out with the request, so
// all *length bytes must be initialised. With a capacity of 64, an answer of 4 bytes sets *length
// to 4, while one of 65 closes the connection. A non-zero status ends the call with the connection
// open.
int32_t NetScanClient::get_status(uint32_t handle, uint32_t type, uint8_t* out, uint32_t* length) {
    if (length == nullptr || (out == nullptr && *length > 0))
        return QVD_BAD_ARGUMENT;
    std::lock_guard<std::mutex> guard(m_mutex);
    const uint32_t capacity = *length;
    MessageWriter writer(16 + capacity);
    writer.u32(GetStatus);
    writer.u32(handle);
    writer.u32(type);
    writer.u32(capacity);
    writer.bytes(out, capacity);
    int32_t status = 0;
    const int32_t result = exchange(writer.message(), OnFailure::Keep, &status);
    if (result != 0)
        return result;
    if (status != 0)
        return status;
    uint32_t answered = 0;
    if (receive_u32(&answered) != 0)
        return kTransferFailed;
    // An answer longer than the caller's area leaves the stream unreadable.
    if (answered > capacity)
        return fail(kTransferFailed);
    // The answer is collected here first, so a failed read leaves the caller's area as it was.
    std::vector<uint8_t> bytes(answered);
    if (receive(bytes.data(), answered) != 0)
        return kTransferFailed;
    decode_status_value(bytes.data(), answered, out);
    *length = answered;
    return 0;
}

int32_t NetScanClient::raw_write(uint32_t handle, void* data, uint32_t* length, uint32_t type) {
    if (length == nullptr || (data == nullptr && *length > 0))
        return QVD_BAD_ARGUMENT;
    std::lock_guard<std::mutex> guard(m_mutex);
    MessageWriter writer(16 + *length);
    writer.u32(RawWrite);
    writer.u32(handle);
    writer.u32(*length);
    writer.bytes(data, *length);
    // The type comes after the data, unlike in raw_read, where it directly follows the length. The
    // 16 in the size counts this word and the three before the data.
    writer.u32(type);
    int32_t status = 0;
    const int32_t result = exchange(writer.message(), OnFailure::ShutDown, &status);
    if (result != 0)
        return result;
    if (status != 0)
        return fail(status);
    uint32_t written = 0;
    if (receive_u32(&written) != 0)
        return fail(kTransferFailed);
    *length = written;
    return 0;
}

// Encoding comes before the lock, so a record that cannot be encoded is refused without touching
// the connection. The same record then receives the reply. A non-zero status is returned before
// any reply body is read.
int32_t NetScanClient::send_command(uint32_t handle, uint32_t code, DriverCommandRecord* record) {
    if (record == nullptr)
        return QVD_BAD_ARGUMENT;
    std::vector<uint8_t> message;
    const int32_t encoded = encode_command_request(handle, code, *record, &message);
    if (encoded != 0)
        return encoded;
    std::lock_guard<std::mutex> guard(m_mutex);
    int32_t status = 0;
    const int32_t result = exchange(message, OnFailure::Keep, &status);
    if (result != 0)
        return result;
    if (status != 0)
        return status;
    CommandSource source(m_command);
    return read_command_reply(source, record) == ParseResult::Ok ? 0 : kTransferFailed;
}

// This reply has no status word, only a block of fixed size, so exchange cannot be used. Any
// failure to send or receive closes the connection and returns -52, and *out is written only after
// the full block is in.
int32_t NetScanClient::get_calibration_module(uint32_t handle, uint16_t* out) {
    if (out == nullptr)
        return QVD_BAD_ARGUMENT;
    std::lock_guard<std::mutex> guard(m_mutex);
    if (send(header(GetCalibrationModule, handle)) != 0)
        return fail(kTransferFailed);
    CalibrationModuleBytes reply;
    if (receive(reply.data(), reply.size()) != 0)
        return fail(kTransferFailed);
    decode_calibration_module_reply(reply.data(), out);
    return 0;
}

}  // namespace netclient

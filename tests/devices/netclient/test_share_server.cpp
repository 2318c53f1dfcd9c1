#include "test_share_server.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "devices/netclient/net/wire_codec.h"

namespace net_test {
namespace {

using namespace net::wire;

std::atomic<TestShareServer*> g_current{nullptr};

class SessionSource : public ByteSource {
public:
    explicit SessionSource(net::CNetSocket& socket) : m_socket(socket) {}
    bool read(void* out, size_t length) override {
        int32_t n = static_cast<int32_t>(length);
        return m_socket.Receive(out, &n) == 0;
    }

private:
    net::CNetSocket& m_socket;
};

}  // namespace

TestShareServer::TestShareServer(DeviceProcs procs, ServerOptions options)
    : m_procs(procs), m_options(std::move(options)) {}

TestShareServer::~TestShareServer() {
    stop();
}

bool TestShareServer::start() {
    if (m_command.Listen(1, 0, "127.0.0.1") != 0)
        return false;
    m_data.set_reuse_address(net::ReuseAddress::Yes);
    if (m_data.Listen(1, 0, "127.0.0.1") != 0)
        return false;
    m_command_port = m_command.local_port();
    m_data_port = m_data.local_port();
    m_data.set_accept_timeout(5000);
    g_current = this;
    m_thread = std::thread([this] { serve(); });
    return true;
}

void TestShareServer::stop() {
    if (!m_thread.joinable())
        return;
    m_stopping = true;
    m_command.CloseListener();
    m_command.CloseData();
    m_data.CloseListener();
    m_data.CloseData();
    m_thread.join();
    TestShareServer* self = this;
    g_current.compare_exchange_strong(self, nullptr);
}

std::string TestShareServer::settings() const {
    return "[NetScan]\nCommandPort=" + std::to_string(m_command_port) +
           "\nDataPort=" + std::to_string(m_data_port) + "\nReplyTimeout=10000\n";
}

std::vector<uint32_t> TestShareServer::requests() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_requests;
}

void TestShareServer::forward_frame(uint8_t* data, int32_t length, int32_t state) {
    if (TestShareServer* server = g_current.load())
        server->send_frame(state, data, length > 0 ? static_cast<uint32_t>(length) : 0);
}

bool TestShareServer::send_frame(int32_t state, const uint8_t* data, uint32_t length) {
    std::lock_guard<std::mutex> guard(m_frame_mutex);
    MessageWriter writer(kDataChannelFrameHeaderSize + length);
    const DataFrameHeaderBytes header = encode_data_frame_header(state, length);
    writer.bytes(header.data(), header.size());
    writer.bytes(data, length);
    int32_t n = static_cast<int32_t>(writer.size());
    return m_data.Send(writer.data(), &n) == 0;
}

void TestShareServer::close_data() {
    m_data.CloseData();
}

bool TestShareServer::read(void* out, size_t size) {
    int32_t n = static_cast<int32_t>(size);
    return m_command.Receive(out, &n) == 0;
}

bool TestShareServer::read_u32(uint32_t* value) {
    uint8_t word[4];
    if (!read(word, sizeof word))
        return false;
    *value = get_u32_be(word);
    return true;
}

bool TestShareServer::send(const std::vector<uint8_t>& message) {
    int32_t n = static_cast<int32_t>(message.size());
    return m_command.Send(message.data(), &n) == 0;
}

bool TestShareServer::send_status(int32_t status) {
    MessageWriter writer(4);
    writer.u32(static_cast<uint32_t>(status));
    return send(writer.message());
}

void TestShareServer::serve() {
    while (!m_stopping) {
        if (m_command.Accept(1) < 0)
            break;
        serve_session();
        end_session();
    }
}

void TestShareServer::serve_session() {
    uint8_t open[kOpenRequestSize];
    if (!read(open, sizeof open))
        return;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_requests.push_back(get_u32_be(open));
    }
    ScannerListRecord record{};
    decode_scanner_list_record(open + 4, RecordChannel::OpenRequest, &record);
    CredentialBlock credentials{};
    if (net::decipher_credentials(open + 4 + kScannerListRecordSize, m_options.key, &credentials) != 0)
        return;
    if (::strcasecmp(credentials.UserName, m_options.user.c_str()) != 0) {
        send_status(-62);
        return;
    }
    if (m_options.password != credentials.Password) {
        send_status(-63);
        return;
    }
    record.Credentials = nullptr;
    uint32_t handle = 0;
    const int32_t opened = m_procs.create(&handle, &record);
    if (!send_status(opened) || opened != 0) {
        if (opened != 0) {
            uint32_t none = 0;
            m_procs.release_object(&none);
        }
        return;
    }
    m_opened = true;
    if (!send_status(0))
        return;
    if (m_data.Accept(1) < 0)
        return;
    uint8_t again[kScannerListRecordSize];
    if (!read(again, sizeof again))
        return;
    MessageWriter reply(8);
    reply.u32(0);
    reply.u32(kConnectionHandle);
    if (!send(reply.message()))
        return;
    for (;;) {
        uint32_t code = 0;
        if (!read_u32(&code))
            return;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_requests.push_back(code);
        }
        if (!handle_request(code))
            return;
    }
}

bool TestShareServer::handle_request(uint32_t code) {
    uint32_t handle = 0;
    if (!read_u32(&handle))
        return false;
    switch (code) {
    case ReleaseScannerObject: {
        const int32_t status = m_procs.release_object(&handle);
        m_opened = false;
        send_status(status);
        return false;
    }
    case ReserveScanner:
        return send_status(m_procs.reserve(handle));
    case ReleaseScanner:
        return send_status(m_procs.release(handle));
    case StopIO:
        return send_status(m_procs.stop_io(handle));
    case SetScanFrameParameter: {
        uint8_t bytes[kScanFrameParametersSize];
        if (!read(bytes, sizeof bytes))
            return false;
        ScanFrameParameters frame{};
        decode_scan_frame_parameters(bytes, &frame);
        if (frame.TrailingDataLength > kMaxTrailingBlockLength)
            return false;
        std::vector<uint8_t> trailing(frame.TrailingDataLength);
        if (!read(trailing.data(), trailing.size()))
            return false;
        frame.TrailingData = trailing.empty() ? nullptr : trailing.data();
        return send_status(m_procs.set_frame(handle, &frame));
    }
    case Scan: {
        uint32_t flags = 0;
        return read_u32(&flags) && send_status(m_procs.scan(handle, flags));
    }
    case RawRead: {
        uint32_t length = 0;
        uint32_t type = 0;
        if (!read_u32(&length) || !read_u32(&type) || length > kMaxTransferLength)
            return false;
        // The module reads straight into the reply after its 8-byte head;
        // the reply's buffer is kept for the next read.
        const uint32_t asked = length;
        m_reply.resize(8 + size_t{asked} + m_options.raw_read_overrun);
        const int32_t status = m_procs.raw_read(handle, m_reply.data() + 8, &length, type);
        if (status != 0) {
            send_status(status);
            return false;
        }
        length = std::min(length, asked);
        put_u32_be(m_reply.data(), 0);  // status
        put_u32_be(m_reply.data() + 4, length + m_options.raw_read_overrun);
        std::memset(m_reply.data() + 8 + length, 0, m_options.raw_read_overrun);
        int32_t bytes = static_cast<int32_t>(8 + length + m_options.raw_read_overrun);
        uint8_t acknowledgement[2];
        return m_command.Send(m_reply.data(), &bytes) == 0 && read(acknowledgement, sizeof acknowledgement);
    }
    case RawReadAsync: {
        uint32_t total = 0;
        uint32_t chunk = 0;
        uint32_t type = 0;
        if (!read_u32(&total) || !read_u32(&chunk) || !read_u32(&type) || chunk > kMaxTransferLength)
            return false;
        static std::vector<uint8_t> buffer;
        buffer.assign(chunk, 0);
        return send_status(m_procs.raw_read_async(handle, buffer.data(), chunk, total, type, &forward_frame));
    }
    case GetScannerCapabilities: {
        uint32_t extra = 0;
        if (!read_u32(&extra))
            return false;
        ScannerCapabilities caps{};
        const int32_t status = m_procs.capabilities(handle, &caps);
        if (status != 0) {
            send_status(status);
            return false;
        }
        MessageWriter writer(4 + kScannerCapabilitiesSize);
        writer.u32(0);
        const ScannerCapabilitiesBytes bytes = encode_scanner_capabilities(caps);
        writer.bytes(bytes.data(), bytes.size());
        return send(writer.message());
    }
    case SetStatus: {
        uint32_t id = 0;
        uint32_t length = 0;
        if (!read_u32(&id) || !read_u32(&length) || length > kMaxStatusDataLength)
            return false;
        std::vector<uint8_t> data(length);
        if (!read(data.data(), length))
            return false;
        decode_status_value(data.data(), length, data.data());
        return send_status(m_procs.set_status(handle, id, data.data(), length));
    }
    case GetStatus: {
        uint32_t type = 0;
        uint32_t length = 0;
        if (!read_u32(&type) || !read_u32(&length) || length > kMaxStatusDataLength)
            return false;
        std::vector<uint8_t> data(length);
        if (!read(data.data(), length))
            return false;
        const int32_t status = m_procs.get_status(handle, type, data.data(), &length);
        if (status != 0)
            return send_status(status);
        // A module that claims more than the area held (the fake can): the
        // answer still announces it, padded, so the client's bound is tried.
        if (length > data.size())
            data.resize(length);
        MessageWriter writer(8 + length);
        writer.u32(0);
        writer.u32(length);
        append_status_value(writer, data.data(), length);
        return send(writer.message());
    }
    case RawWrite: {
        uint32_t length = 0;
        if (!read_u32(&length) || length > kMaxTransferLength)
            return false;
        std::vector<uint8_t> data(length);
        uint32_t type = 0;
        if (!read(data.data(), length) || !read_u32(&type))
            return false;
        const int32_t status = m_procs.raw_write(handle, data.data(), &length, type);
        if (status != 0) {
            send_status(status);
            return false;
        }
        MessageWriter writer(8);
        writer.u32(0);
        writer.u32(length);
        return send(writer.message());
    }
    case SendCommand: {
        SessionSource source(m_command);
        CommandRequest request;
        if (read_command_request(source, &request) != ParseResult::Ok)
            return false;
        DriverCommandRecord bound = request.bind();
        const int32_t status = m_procs.send_command(handle, request.code, &bound);
        if (status != 0)
            return send_status(status);
        return send(encode_command_reply(bound, request));
    }
    case GetCalibrationModule: {
        const CalibrationModuleBytes reply =
            encode_calibration_module_reply(m_options.chip_code, m_options.calibration_module.c_str());
        return send(std::vector<uint8_t>(reply.begin(), reply.end()));
    }
    default: {
        // Unknown: treated as a release.
        m_procs.release_object(&handle);
        m_opened = false;
        send_status(QVD_UNSUPPORTED);
        return false;
    }
    }
}

void TestShareServer::end_session() {
    if (m_opened) {
        m_procs.stop_io(0);
        uint32_t none = 0;
        m_procs.release_object(&none);
        m_opened = false;
    }
    m_command.CloseData();
    m_data.CloseData();
    ++m_sessions_ended;
}

}  // namespace net_test

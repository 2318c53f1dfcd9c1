#include "devices/netclient/notification_thread.h"

#include "devices/netclient/net/wire_bytes.h"
#include "devices/netclient/net/wire_messages.h"

namespace netclient {
namespace {

// The server is listening by the time the thread starts; a connection
// that takes longer than this will not come.
constexpr uint32_t kConnectTimeoutMs = 5000;
constexpr uint64_t kEndWaitMs = 5000;

// Reads from the data connection for the frame parser.
class DataSource : public net::wire::ByteSource {
public:
    explicit DataSource(net::CNetSocket& socket) : m_socket(socket) {}
    bool read(void* out, size_t length) override {
        int32_t n = static_cast<int32_t>(length);
        return m_socket.Receive(out, &n) == 0;
    }

private:
    net::CNetSocket& m_socket;
};

}  // namespace

NotificationThread::~NotificationThread() {
    // The thread leaves at once when its connection closes; it must be gone
    // before the members it reads are.
    stop(kEndWaitMs);
}

bool NotificationThread::start(const std::string& address, uint16_t port) {
    m_connect_tried.reset();
    m_stopping = false;
    return m_thread.start([this, address, port](const platform::StopToken&) { run(address, port); });
}

void NotificationThread::wait_connected(uint64_t ms) {
    m_connect_tried.wait(ms);
}

bool NotificationThread::stop(uint64_t ms) {
    m_stopping = true;
    m_data.Shutdown();
    return m_thread.join_for(ms);
}

void NotificationThread::record(uint8_t* buffer, uint32_t capacity, RawReadCallback callback) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_registration = Registration{buffer, capacity, callback};
}

void NotificationThread::clear_callback() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_registration.callback = nullptr;
}

NotificationThread::Registration NotificationThread::registration() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_registration;
}

void NotificationThread::deliver(uint8_t* data, int32_t length, int32_t state) {
    const Registration current = registration();
    if (current.callback != nullptr)
        current.callback(data, length, state);
}

void NotificationThread::run(const std::string& address, uint16_t port) {
    m_data.set_connect_timeout(kConnectTimeoutMs);
    const int8_t opened = m_data.OpenConnection(address.c_str(), port, 1000);
    m_connect_tried.set();
    if (opened == 0 && !m_stopping) {
        DataSource source(m_data);
        for (;;) {
            uint8_t header[net::wire::kDataChannelFrameHeaderSize];
            if (!source.read(header, sizeof header))
                break;
            int32_t state = 0;
            uint32_t length = 0;
            net::wire::decode_data_frame_header(header, &state, &length);
            const Registration current = registration();
            if (current.callback == nullptr || length > current.capacity || current.buffer == nullptr) {
                // Nobody to give it to, or more than the read's buffer holds:
                // the frame is read past so the next one is found, and a
                // waiting read learns its data were lost.
                if (!net::wire::discard(source, length))
                    break;
                if (current.callback != nullptr)
                    current.callback(nullptr, 0, QVD_READ_FAILED);
                continue;
            }
            if (length > 0 && !source.read(current.buffer, length))
                break;
            current.callback(current.buffer, static_cast<int32_t>(length), state);
        }
    }
    // The connection is gone: a read still waiting learns it has ended.
    deliver(nullptr, 0, QVD_READ_FINISHED);
    m_data.Shutdown();
}

}  // namespace netclient

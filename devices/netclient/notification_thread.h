// The data connection of the network client: a thread that connects to the
// server's data port and hands every DataChannelFrame to the callback the
// last asynchronous read recorded, straight from the caller's buffer.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "devices/netclient/net/net_socket.h"
#include "interfaces/device_module.h"
#include "platform/win/event.h"
#include "platform/win/thread.h"

namespace netclient {

class NotificationThread {
public:
    NotificationThread() = default;
    ~NotificationThread();
    NotificationThread(const NotificationThread&) = delete;
    NotificationThread& operator=(const NotificationThread&) = delete;

    // Starts the thread, which connects to address:port; false when a
    // thread is still running from an earlier open.
    bool start(const std::string& address, uint16_t port);
    // Waits up to ms for the thread to have tried its connection.
    void wait_connected(uint64_t ms);
    // Closes the data connection, which ends the thread's read, and waits
    // for the thread up to ms. True when it ended.
    bool stop(uint64_t ms);

    // What frames go to: buffer holds capacity bytes (the read's chunk).
    void record(uint8_t* buffer, uint32_t capacity, RawReadCallback callback);
    void clear_callback();

    bool running() const { return m_thread.running(); }

private:
    struct Registration {
        uint8_t* buffer = nullptr;
        uint32_t capacity = 0;
        RawReadCallback callback = nullptr;
    };

    void run(const std::string& address, uint16_t port);
    Registration registration() const;
    void deliver(uint8_t* data, int32_t length, int32_t state);

    net::CNetSocket m_data;
    // Set before the data connection is shut down, read after it is made:
    // a stop that comes while the thread still connects is not missed.
    std::atomic<bool> m_stopping{false};
    platform::Event m_connect_tried{platform::Event::Reset::Manual};
    mutable std::mutex m_mutex;
    Registration m_registration;
    platform::OwnedThread m_thread;
};

}  // namespace netclient

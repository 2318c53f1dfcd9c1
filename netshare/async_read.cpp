#include "netshare/async_read.h"

#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "interfaces/device_module.h"
#include "netshare/scan_server.h"

namespace netshare::async_read {
namespace {

struct AsyncState {
    std::mutex mutex;
    CScanServer* server = nullptr;
    // Oldest first; the last is the buffer of the newest read.
    std::vector<std::unique_ptr<std::vector<uint8_t>>> buffers;
};

AsyncState& state() {
    static AsyncState s;
    return s;
}

}  // namespace

void attach(CScanServer* server) {
    std::lock_guard<std::mutex> guard(state().mutex);
    state().server = server;
}

uint8_t* begin(uint32_t chunk) {
    try {
        auto buffer = std::make_unique<std::vector<uint8_t>>(chunk);
        uint8_t* data = buffer->data();
        std::lock_guard<std::mutex> guard(state().mutex);
        state().buffers.push_back(std::move(buffer));
        return data;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void release_earlier() {
    std::lock_guard<std::mutex> guard(state().mutex);
    auto& buffers = state().buffers;
    if (buffers.size() > 1)
        buffers.erase(buffers.begin(), buffers.end() - 1);
}

void release_all() {
    std::lock_guard<std::mutex> guard(state().mutex);
    state().buffers.clear();
}

size_t buffers_held() {
    std::lock_guard<std::mutex> guard(state().mutex);
    return state().buffers.size();
}

void AsyncReadCallback(uint8_t* data, int32_t length, int32_t read_state) {
    CScanServer* server;
    {
        std::lock_guard<std::mutex> guard(state().mutex);
        server = state().server;
    }
    if (server)
        (void)server->on_async_frame(data, length, read_state);
    if (read_state == QVD_READ_STARTED || read_state == QVD_READ_DATA)
        return;
    // The read is over. With one buffer held it is this read's; with more,
    // a newer read has begun and the server frees the older ones once the
    // module has stopped this reader.
    std::lock_guard<std::mutex> guard(state().mutex);
    if (state().buffers.size() == 1)
        state().buffers.clear();
}

}  // namespace netshare::async_read

// The command connection as a source of request bytes for the parser. A
// large block a request carries moves the connection's receive deadline
// on by the time it takes at a slow network's pace, so that only a client
// slower than that misses it.
#pragma once

#include <climits>

#include "devices/netclient/net/net_socket.h"
#include "devices/netclient/net/wire_bytes.h"

namespace netshare {

class SocketSource : public net::wire::ByteSource {
public:
    explicit SocketSource(net::CNetSocket& socket) : m_socket(socket) {}
    [[nodiscard]] bool read(void* out, size_t length) override {
        if (length > INT32_MAX)
            return false;
        const uint64_t deadline = m_socket.receive_deadline();
        if (deadline != 0 && length >= kLargeBlock)
            m_socket.set_receive_deadline(deadline + length / kBytesPerMs);
        int32_t wanted = static_cast<int32_t>(length);
        return m_socket.Receive(out, &wanted) == 0;
    }

private:
    static constexpr size_t kLargeBlock = 64 * 1024;
    // About 1 MiB/s.
    static constexpr size_t kBytesPerMs = 1024;
    net::CNetSocket& m_socket;
};

}  // namespace netshare

// The command connection as a source of request bytes for the parser.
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
        int32_t wanted = static_cast<int32_t>(length);
        return m_socket.Receive(out, &wanted) == 0;
    }

private:
    net::CNetSocket& m_socket;
};

}  // namespace netshare

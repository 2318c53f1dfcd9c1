// Fuzzes the network chooser's reading of a datagram that came back to its
// discovery: the first four bytes name the sender, the rest is the
// datagram. Only a record-sized datagram is a reply, and every text of the
// record it gives ends inside its field, the server address being the
// sender's.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "devices/choosers/network/discovery_reply.h"
#include "devices/netclient/net/wire_protocol.h"

namespace {

template <size_t N>
bool ends_inside(const char (&text)[N]) {
    return std::memchr(text, 0, N) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const uint32_t sender = uint32_t{data[0]} << 24 | uint32_t{data[1]} << 16 | uint32_t{data[2]} << 8 | data[3];
    ScannerListRecord record{};
    if (!netchooser::parse_discovery_reply(data + 4, size - 4, sender, &record))
        return 0;
    if (size - 4 != net::wire::kScannerListRecordSize)
        __builtin_trap();
    if (!ends_inside(record.VendorText) || !ends_inside(record.ProductText) || !ends_inside(record.ServerAddress) ||
        !ends_inside(record.ServerHostName) || !ends_inside(record.InstanceTail) || record.Credentials != nullptr)
        __builtin_trap();
    char expected[16];
    std::snprintf(expected, sizeof expected, "%u.%u.%u.%u", data[0], data[1], data[2], data[3]);
    if (std::strcmp(record.ServerAddress, expected) != 0)
        __builtin_trap();
    return 0;
}

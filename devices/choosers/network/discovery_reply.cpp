#include "devices/choosers/network/discovery_reply.h"

#include <arpa/inet.h>

#include <cstring>

#include "devices/netclient/net/wire_records.h"

namespace netchooser {
namespace {

template <size_t N>
void terminate(char (&text)[N]) {
    text[N - 1] = '\0';
}

}  // namespace

bool parse_discovery_reply(const uint8_t* data, size_t full_size, uint32_t sender, ScannerListRecord* record) {
    if (full_size != net::wire::kScannerListRecordSize)
        return false;
    ScannerListRecord decoded{};
    net::wire::decode_scanner_list_record(data, net::wire::RecordChannel::Discovery, &decoded);
    terminate(decoded.VendorText);
    terminate(decoded.ProductText);
    terminate(decoded.ServerHostName);
    terminate(decoded.InstanceTail);
    std::memset(decoded.ServerAddress, 0, sizeof decoded.ServerAddress);
    in_addr from{};
    from.s_addr = htonl(sender);
    ::inet_ntop(AF_INET, &from, decoded.ServerAddress, sizeof decoded.ServerAddress);
    *record = decoded;
    return true;
}

}  // namespace netchooser

// Fuzzes the responder's judgement of a datagram on the discovery port:
// any bytes, of any length, are judged without a fault; only a datagram of
// a request's exact size is ever a request, and the filter taken from it
// holds every byte it came in.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "devices/netclient/net/wire_records.h"
#include "netshare/discovery_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScannerListFilter filter{};
    const netshare::DatagramVerdict verdict = netshare::check_discovery_request(data, size, &filter);
    if (verdict != netshare::DatagramVerdict::Request)
        return 0;
    if (size != net::wire::kScannerListFilterSize)
        __builtin_trap();
    const net::wire::ScannerListFilterBytes again = net::wire::encode_scanner_list_filter(filter);
    if (std::memcmp(again.data(), data, again.size()) != 0)
        __builtin_trap();
    return 0;
}

#include "netshare/discovery_request.h"

#include <cstring>

#include "devices/netclient/net/wire_records.h"

namespace netshare {
namespace {

bool known_connection_type(uint32_t type) {
    return type == 0 || type == QV_CONNECTION_IEEE1394 || type == QV_CONNECTION_USB || type == QV_CONNECTION_SCSI;
}

// A filter text is a C string inside its field; one that runs to the end of
// the field was not written by a chooser.
template <size_t N>
bool terminated(const char (&text)[N]) {
    return std::memchr(text, 0, N) != nullptr;
}

}  // namespace

DatagramVerdict check_discovery_request(const uint8_t* data, size_t full_size, ScannerListFilter* filter) {
    if (full_size != net::wire::kScannerListFilterSize)
        return DatagramVerdict::WrongSize;
    ScannerListFilter decoded{};
    net::wire::decode_scanner_list_filter(data, &decoded);
    if (!known_connection_type(decoded.ConnectionType) || !terminated(decoded.VendorExclude) ||
        !terminated(decoded.ProductExclude))
        return DatagramVerdict::Malformed;
    *filter = decoded;
    return DatagramVerdict::Request;
}

}  // namespace netshare

// The responder's judgement of one datagram on its port, made before any
// work is spent on it: only a request of the protocol's exact size and form
// is answered, so a stray, truncated or oversized datagram (a reply sent
// back at us among them) never draws a reply set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "interfaces/scanner_list.h"

namespace netshare {

enum class DatagramVerdict {
    Request,    // a discovery request; *filter holds it
    WrongSize,  // not exactly one filter long
    Malformed,  // the size is right, the contents are not a filter
};

// data: the bytes received (at least min(full_size, 80) of them); full_size:
// the datagram's length on the wire, even when longer than what was kept.
DatagramVerdict check_discovery_request(const uint8_t* data, size_t full_size, ScannerListFilter* filter);

}  // namespace netshare

// The server's reading of one request from the command connection: after
// the code, every item the request carries, in its order and wire form.
// Every length the client announces is bounded before it sizes a buffer.
// The scan server reads each request through it, and so does the fuzz
// target.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "devices/netclient/net/wire_codec.h"
#include "interfaces/device_module.h"

namespace netshare {

struct ParsedRequest {
    uint32_t code = 0;
    uint32_t handle = 0;                   // every request but 2001
    // 2001
    ScannerListRecord record{};            // credentials null
    std::array<uint8_t, net::wire::kCredentialBlockSize> credentials{};
    // 2005, and the frame of 2013
    ScanFrameParameters frame{};           // trailing pointer null
    std::vector<uint8_t> trailing;
    // 2006
    uint32_t flags = 0;
    // 2007, 2008, 2012
    uint32_t length = 0;                   // 2007 wanted, 2012 data length
    uint32_t total = 0;                    // 2008
    uint32_t chunk = 0;                    // 2008
    uint32_t type = 0;                     // data type; 2011 status type
    std::vector<uint8_t> data;             // 2012
    // 2009
    uint32_t extra_length = 0;
    // 2010, 2011
    uint32_t status_id = 0;
    std::vector<uint8_t> value;            // 2010 in host order; 2011 as sent
    uint32_t value_length = 0;
    // 2013
    net::wire::CommandRequest command;
};

// The bounds of this server, beside the protocol's.
inline constexpr uint32_t kMaxExtraBlockLength = 64u * 1024;

// Reads the items of request code from source (the code itself was read
// by the caller). An unknown code reads like 2002: a handle.
[[nodiscard]] net::wire::ParseResult read_request_items(uint32_t code, net::wire::ByteSource& source,
                                                        ParsedRequest* request);

// The record of request 2001 as it comes again after the data connection.
[[nodiscard]] net::wire::ParseResult read_open_record(net::wire::ByteSource& source, ScannerListRecord* record);

}  // namespace netshare

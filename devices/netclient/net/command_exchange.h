// Request 2013 (a driver command) in both directions. The record travels
// with everything it points to: the three optional cells, the data block,
// the text, the reply buffer and the scan frame with its trailing block.
// The sender lays the whole message out at once; the receiver reads it part
// by part, because each part's length is only known from the parts before.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devices/netclient/net/wire_bytes.h"
#include "devices/netclient/net/wire_records.h"

namespace net::wire {

// Client: the whole request, from the code 2013 to the frame's trailing
// block. QVD_BAD_ARGUMENT when the record lacks its frame, a set length has
// no area behind it, or a text is longer than kMaxCommandTextLength.
[[nodiscard]] int32_t encode_command_request(uint32_t handle, uint32_t code, const DriverCommandRecord& record,
                                             std::vector<uint8_t>* message);

// Server: one received command with storage for every area the record
// pointed to on the client.
struct CommandRequest {
    uint32_t code = 0;
    DriverCommandRecord record{};   // the values; pointers null
    CommandSlots slots;
    uint32_t cells[3] = {};         // +16, +20, +24 when present
    bool block_sent = false;        // +48 set and +44 > 0
    std::vector<uint8_t> block;
    std::string text;               // +80 when present
    std::vector<uint8_t> reply_buffer;  // +96 bytes, zeros to start with
    ScanFrameParameters frame{};
    std::vector<uint8_t> trailing;  // the frame's +88 bytes

    // A record for the local module, pointing into this request's storage.
    DriverCommandRecord bind();
};

enum class ParseResult {
    Ok,
    Truncated,  // the peer stopped sending (or the buffer ended)
    TooLong,    // a length above its bound: nothing was sized from it
};

// Reads a 2013 from the command code on (the code and handle words are the
// caller's). Bounds: block kMaxCommandBlockLength, text
// kMaxCommandTextLength, reply buffer kMaxCommandReplyLength, trailing
// block kMaxTrailingBlockLength.
[[nodiscard]] ParseResult read_command_request(ByteSource& source, CommandRequest* request);

// Server: status 0 and the reply parts, from the record the module left
// (bound to request). Lengths the module raised beyond the areas are cut
// back to them, in the record sent too.
std::vector<uint8_t> encode_command_reply(const DriverCommandRecord& after, const CommandRequest& request);

// Client: reads the reply parts after status 0 and writes them into the
// caller's record and areas. Nothing is written beyond an area the caller
// gave (its length as sent, a text as long as the one sent); a longer part
// is read and dropped, and the record's length says what was stored.
[[nodiscard]] ParseResult read_command_reply(ByteSource& source, DriverCommandRecord* caller);

}  // namespace net::wire

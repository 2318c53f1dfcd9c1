// The finder's reading of one datagram that came back to its discovery: a
// reply when it is exactly one record long; its texts then end inside
// their fields whatever the sender put there (the data source reads them
// as C strings), and its server address becomes the one the answer came
// from, which is the one to connect to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "interfaces/scanner_list.h"

namespace netchooser {

// data: the bytes received (at least min(full_size, 192) of them);
// full_size: the datagram's length on the wire; sender: the IPv4 address it
// came from, in host order. False for anything but a reply; *record is
// then untouched.
bool parse_discovery_reply(const uint8_t* data, size_t full_size, uint32_t sender, ScannerListRecord* record);

}  // namespace netchooser

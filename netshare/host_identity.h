// This machine as discovery replies name it: its host name and the first
// IPv4 address that name resolves to, as dotted text; and whether an
// address is this machine's own.
#pragma once

#include <cstdint>
#include <string>

namespace netshare {

struct HostIdentity {
    std::string address;    // "" when the name does not resolve
    std::string host_name;  // the official name, else the machine's own name
};

HostIdentity this_host();

// Whether address (IPv4, host order) is one of this machine's: a loopback
// address or the address of one of its interfaces.
bool is_this_machine(uint32_t address);

}  // namespace netshare

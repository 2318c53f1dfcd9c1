// This machine as discovery replies name it: its host name and the first
// IPv4 address that name resolves to, as dotted text.
#pragma once

#include <string>

namespace netshare {

struct HostIdentity {
    std::string address;    // "" when the name does not resolve
    std::string host_name;  // the official name, else the machine's own name
};

HostIdentity this_host();

}  // namespace netshare

/*
 * Finds this computer's name and IPv4 address for the replies, and tells whether a given address
 * is its own. The two work separately: this_host asks the name resolver, is_this_machine the
 * network interfaces.
 */
#include "netshare/host_identity.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace netshare {

// Fields that cannot be found stay as they were: when the name does not resolve, the result has
// the plain host name and no new address.
HostIdentity this_host() {
    HostIdentity identity;
    char name[33] = {};
    // The last byte is held back, so the name ends in a zero even if it fills the rest.
    if (::gethostname(name, sizeof name - 1) != 0)
        return identity;
    identity.host_name = name;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr)
        return identity;
    if (found->ai_canonname && found->ai_canonname[0] != 0)
        identity.host_name = found->ai_canonname;
    char dotted[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    if (::inet_ntop(AF_INET, &address->sin_addr, dotted, sizeof dotted))
        identity.address = dotted;
    ::freeaddrinfo(found);
    return identity;
}

bool is_this_machine(uint32_t address) {
    if ((address >> 24) == 127)
        return true;
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0)
        return false;
    bool found = false;
    for (const ifaddrs* i = interfaces; i != nullptr && !found; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET)
            continue;
        found = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr) == address;
    }
    ::freeifaddrs(interfaces);
    return found;
}

}  // namespace netshare

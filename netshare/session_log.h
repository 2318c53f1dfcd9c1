// The lines the scan server logs about its sessions: who connected, how
// the login went (the account name and the code, never the password), and
// when and why the session ended. A peer is named by its address alone, so
// the lines of a client that repeats itself repeat word for word and the
// log's repeat limit can count them.
#pragma once

#include <cstdint>
#include <string>

namespace netshare {

// name quoted, with anything but printable ASCII as \xNN, so that a name a
// client chose cannot forge or break a line.
std::string quoted_name(const std::string& name);
// Dotted IPv4 text of an address in host order.
std::string dotted(uint32_t address);

std::string session_began_line(uint32_t peer);
// result: the login check's code.
std::string login_line(uint32_t peer, const std::string& user, int32_t result);
std::string session_ended_line(uint32_t peer, uint64_t seconds, const std::string& reason);

}  // namespace netshare

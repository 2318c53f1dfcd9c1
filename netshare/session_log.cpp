/*
 * Formats log lines as strings and does no output itself. Addresses arrive in host order and are
 * turned into dotted text, and the user name goes through the quoting before it joins a line. A
 * login code outside the three named refusals is still logged with its number.
 */
#include "netshare/session_log.h"

#include <arpa/inet.h>

#include <cstdio>

#include "interfaces/status.h"

namespace netshare {
namespace {

std::string login_refusal(int32_t result) {
    switch (result) {
    case status::kInvalidUser: return "unknown user";
    case status::kInvalidPassword: return "wrong password";
    case status::kAccessDenied: return "no right to this scanner";
    default: return "refused";
    }
}

}  // namespace

std::string quoted_name(const std::string& name) {
    std::string out = "\"";
    for (const char c : name) {
        // Without the cast a byte such as 0xE9 could be negative as a char and print as FFFFFFE9.
        const auto byte = static_cast<unsigned char>(c);
        // The quote and the backslash are escaped too, so a name can neither close its quotes nor
        // imitate an escape.
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
            out += c;
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        out += escaped;
    }
    return out + "\"";
}

std::string dotted(uint32_t address) {
    in_addr in{};
    in.s_addr = htonl(address);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &in, text, sizeof text);
    return text;
}

std::string session_began_line(uint32_t peer) {
    return "Session from " + dotted(peer) + " began";
}

std::string login_line(uint32_t peer, const std::string& user, int32_t result) {
    const std::string head = "Login from " + dotted(peer) + " as " + quoted_name(user);
    if (result == status::kOk)
        return head + ": accepted";
    return head + ": refused, " + login_refusal(result) + " (" + std::to_string(result) + ")";
}

std::string session_ended_line(uint32_t peer, uint64_t seconds, const std::string& reason) {
    return "Session from " + dotted(peer) + " ended after " + std::to_string(seconds) + " s: " + reason;
}

}  // namespace netshare

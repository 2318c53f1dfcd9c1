#include "devices/netclient/net/net_settings.h"

#include <arpa/inet.h>

#include "platform/win/profile.h"

namespace net {
namespace {

constexpr int kMissing = -32766;

std::string read_text(const char* key, const char* file) {
    char value[256] = {};
    platform::GetPrivateProfileStringA(kNetSettingsSection, key, "", value, sizeof value, file);
    return value;
}

void read_port(const char* key, const char* file, uint16_t* port) {
    const int value = static_cast<int>(platform::GetPrivateProfileIntA(kNetSettingsSection, key, kMissing, file));
    if (value > 0 && value <= 65535)
        *port = static_cast<uint16_t>(value);
}

}  // namespace

NetSettings read_net_settings(const char* file) {
    NetSettings settings;
    const std::string key = read_text("CredentialKey", file);
    if (key.size() == kCredentialKeyLength)
        settings.credential_key = key;
    read_port("CommandPort", file, &settings.command_port);
    read_port("DataPort", file, &settings.data_port);
    read_port("DiscoveryPort", file, &settings.discovery_port);
    const std::string address = read_text("DiscoveryAddress", file);
    in_addr parsed{};
    if (!address.empty() && ::inet_pton(AF_INET, address.c_str(), &parsed) == 1)
        settings.discovery_address = address;
    const int timeout =
        static_cast<int>(platform::GetPrivateProfileIntA(kNetSettingsSection, "DiscoveryTimeout", kMissing, file));
    if (timeout > 0 && timeout <= 65535)
        settings.discovery_timeout_ms = static_cast<uint16_t>(timeout);
    const int reply = static_cast<int>(platform::GetPrivateProfileIntA(kNetSettingsSection, "ReplyTimeout", kMissing, file));
    if (reply >= 0)
        settings.reply_timeout_ms = static_cast<uint32_t>(reply);
    const int connect =
        static_cast<int>(platform::GetPrivateProfileIntA(kNetSettingsSection, "ConnectTimeout", kMissing, file));
    if (connect > 0)
        settings.connect_timeout_ms = static_cast<uint32_t>(connect);
    return settings;
}

}  // namespace net

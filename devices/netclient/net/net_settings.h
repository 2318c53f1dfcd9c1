// Settings of the network path, the same on the client and on the sharing
// program: the credential key both ends must share, the three ports, and
// where discovery goes. Missing keys keep the protocol's values.
#pragma once

#include <cstdint>
#include <string>

#include "devices/netclient/net/credentials.h"
#include "devices/netclient/net/wire_protocol.h"

namespace net {

// In the system folder: [NetScan] CredentialKey, CommandPort, DataPort,
// DiscoveryPort, DiscoveryAddress, DiscoveryTimeout, ReplyTimeout,
// ConnectTimeout.
inline constexpr char kNetSettingsFile[] = "NetScan.ini";
inline constexpr char kNetSettingsSection[] = "NetScan";

struct NetSettings {
    std::string credential_key = kDefaultCredentialKey;
    uint16_t command_port = wire::NETSCAN_COMMAND_PORT;
    uint16_t data_port = wire::NETSCAN_DATA_PORT;
    uint16_t discovery_port = wire::NETSCAN_DISCOVERY_PORT;
    // Dotted IPv4 text; the limited broadcast address unless set.
    std::string discovery_address = "255.255.255.255";
    // How long discovery waits for each further reply, in milliseconds.
    uint16_t discovery_timeout_ms = 500;
    // The longest wait for a reply on the command connection, 0 for none.
    // A request may wait for the scanner to warm up (over a minute), so the
    // bound is generous: it only keeps a vanished server from holding the
    // caller for ever.
    uint32_t reply_timeout_ms = 300000;
    // The longest wait for a connection to be made.
    uint32_t connect_timeout_ms = 5000;
};

// A key that is not exactly 32 characters, a port outside 1..65535 or an
// address that is not dotted IPv4 text is ignored for the default.
NetSettings read_net_settings(const char* file = kNetSettingsFile);

}  // namespace net

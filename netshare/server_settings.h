// Settings of the sharing program. The network ones it shares with the
// network client module (credential key, ports) come from NetScan.ini; its
// own from QVNetworkUI.ini, both in the system folder. Missing or unusable
// values keep the defaults below.
#pragma once

#include <cstdint>
#include <string>

#include "devices/netclient/net/net_settings.h"
#include "netshare/discovery_gate.h"

namespace netshare {

inline constexpr char kSettingsFile[] = "QVNetworkUI.ini";
inline constexpr char kSettingsSection[] = "NetworkUI";

struct ServerSettings {
    net::NetSettings net;
    // Dotted IPv4 text of the local address the server and the responder
    // bind to; empty for every local address.
    std::string bind_address;
    // The folder of User.nud, Scanner.nud and Booking.nud, with a trailing
    // '/'; by default "NetShare/" in the user folder of the account the
    // program runs as.
    std::string data_folder;
    // The log file; by default qvnetworkui.log in the data folder.
    std::string log_file;
    // The account created when User.nud cannot be read, and put on the
    // sharing list of every scanner added; the data source's default.
    std::string default_user = "Hoven";
    std::string default_password = "Hoven";
    // The maker's USB scanner that reports itself as IEEE-1394.
    uint32_t usb_as_1394_vendor_id = 0x1A5E;
    uint32_t usb_as_1394_product_id = 0x1130;
    // How long the client has to open the data connection during an open.
    uint32_t data_connection_wait_ms = 5000;
    // The server serves one client at a time, so no client may hold it
    // without logging in: from the accept, the whole open request must
    // have arrived within this time.
    uint32_t login_timeout_ms = 5000;
    // Once the first byte of a request has arrived, the whole request (and
    // an acknowledgement the server waits for) must arrive within this
    // time, plus a second for each MiB a request carries. Between requests
    // a logged-in session may stay idle: the data source keeps its scanner
    // open while its user works.
    uint32_t request_timeout_ms = 10000;
    // The longest wait for the client to take more of a reply.
    uint32_t transfer_timeout_ms = 30000;
    DiscoveryLimits discovery;
};

// Reads both files of the current system folder.
ServerSettings read_server_settings();

}  // namespace netshare

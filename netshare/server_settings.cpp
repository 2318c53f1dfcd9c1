/*
 * Fills a settings struct that starts with its defaults, reading the program's own keys as text
 * and then checking or converting them. Numbers, the bind address and the account texts replace
 * their defaults only when they pass the check, so a bad entry acts like a missing one. The data
 * folder has to be settled before the log file, whose default path is built from it.
 */
#include "netshare/server_settings.h"

#include <arpa/inet.h>

#include <cstdlib>

#include "platform/win/profile.h"
#include "platform/win/system_folder.h"

namespace netshare {
namespace {

std::string read_text(const char* key) {
    char value[512] = {};
    platform::GetPrivateProfileStringA(kSettingsSection, key, "", value, sizeof value, kSettingsFile);
    return value;
}

// A hexadecimal id, with or without "0x"; false when the text is not one.
bool parse_hex(const std::string& text, uint32_t* value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text.c_str(), &end, 16);
    // The whole text must be used up: "1A5E" and "0x1A5E" both give 0x1A5E, while "1A5G" stops at
    // the G and is refused.
    if (end == nullptr || *end != 0 || parsed > 0xFFFFFFFFul)
        return false;
    *value = static_cast<uint32_t>(parsed);
    return true;
}

void read_ms(const char* key, uint32_t* value) {
    const std::string text = read_text(key);
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // Text such as "5000ms", zero, a negative number or more than 3600000 leaves the caller's
    // value as it was.
    if (!text.empty() && end && *end == 0 && parsed > 0 && parsed <= 3600000)
        *value = static_cast<uint32_t>(parsed);
}

// Account texts must fit their 32-byte fields.
void read_account_text(const char* key, std::string* value) {
    const std::string text = read_text(key);
    if (!text.empty() && text.size() <= 31)
        *value = text;
}

}  // namespace

ServerSettings read_server_settings() {
    ServerSettings s;
    s.net = net::read_net_settings();
    const std::string address = read_text("BindAddress");
    in_addr parsed{};
    if (!address.empty() && ::inet_pton(AF_INET, address.c_str(), &parsed) == 1)
        s.bind_address = address;
    s.data_folder = read_text("DataFolder");
    if (s.data_folder.empty())
        s.data_folder = platform::user_folder() + "NetShare/";
    // The folder cannot be empty here, which back() relies on.
    if (s.data_folder.back() != '/')
        s.data_folder += '/';
    s.log_file = read_text("LogFile");
    if (s.log_file.empty())
        s.log_file = s.data_folder + "qvnetworkui.log";
    read_account_text("DefaultUser", &s.default_user);
    read_account_text("DefaultPassword", &s.default_password);
    (void)parse_hex(read_text("UsbAs1394VendorId"), &s.usb_as_1394_vendor_id);
    (void)parse_hex(read_text("UsbAs1394ProductId"), &s.usb_as_1394_product_id);
    read_ms("DataConnectionWait", &s.data_connection_wait_ms);
    read_ms("TransferTimeout", &s.transfer_timeout_ms);
    read_ms("LoginTimeout", &s.login_timeout_ms);
    read_ms("RequestTimeout", &s.request_timeout_ms);
    read_ms("DropReportInterval", &s.discovery.report_interval_ms);
    return s;
}

}  // namespace netshare

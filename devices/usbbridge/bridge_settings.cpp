#include "devices/usbbridge/bridge_settings.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/win/ini_document.h"

#include "platform/win/profile.h"
#include "platform/win/profile_cache.h"
#include "platform/win/system_folder.h"

namespace bridge {
namespace {

int read_int(const char* key, int fallback) {
    return static_cast<int>(platform::GetPrivateProfileIntA(kSettingsSection, key, fallback,
                                                            settings_path().c_str()));
}

uint32_t read_timeout(const char* key, uint32_t fallback, uint32_t floor) {
    const int value = read_int(key, static_cast<int>(fallback));
    return std::max<uint32_t>(value < 0 ? 0u : static_cast<uint32_t>(value), floor);
}

std::string read_text(const char* key, const std::string& fallback) {
    char value[261] = {};
    platform::GetPrivateProfileStringA(kSettingsSection, key, fallback.c_str(), value, 260,
                                       settings_path().c_str());
    return value;
}

}  // namespace

std::string settings_path() { return platform::GetWindowsDirectory() + kSettingsFile; }

BridgeSettings read_bridge_settings() {
    BridgeSettings s;
    s.timeouts.reset_ms = read_timeout("WaitResetTimeOut", 20000, 200);
    s.timeouts.idle_ms = read_timeout("WaitIdleTimeOut", 20000, 0);
    s.timeouts.usb_enable_ms = read_timeout("WaitUSBEnableTimeOut", 25000, 0);
    s.timeouts.status_ms = read_timeout("WaitStatusTimeOut", 1000, 1000);
    s.timeouts.calibrate_ms = read_timeout("CalibrateTimeOut", 30000, 0);
    s.command_log = read_int("WriteCommandToFile", 0) == 1;
    s.debug_mode = read_int("DebugMode", 0) == 1;
    // Dumps and the log are the user's files, never the shipped folder's.
    const std::string user = platform::user_folder();
    s.dump_directory = read_text("DumpDirectory", user);
    if (s.dump_directory.empty())
        s.dump_directory = user;
    if (s.dump_directory.back() != '\\' && s.dump_directory.back() != '/')
        s.dump_directory += '\\';
    s.log_file = read_text("LogFile", "");
    if (s.log_file.empty())
        s.log_file = user + QV_BRIDGE_MODEL_CODE ".TXT";
    s.port_address = read_int("PortAddr", 999);
    return s;
}

namespace {

TransferOverrides transfer_overrides_of(const platform::ini::IniDocument& doc) {
    TransferOverrides o;
    // The profile functions' rules: a sign and leading digits, the default
    // for a missing or empty value.
    const auto number = [&doc](const char* key, int fallback) {
        const std::optional<std::string> value = doc.value(kSettingsSection, key);
        if (!value)
            return fallback;
        const char* text = value->c_str();
        while (*text == ' ' || *text == '\t')
            ++text;
        if (*text == 0)
            return fallback;
        return static_cast<int>(std::strtol(text, nullptr, 10));
    };
    const int length = number("ReadLength", 0);
    o.read_length = length > 0 ? static_cast<uint32_t>(length) : 0;
    o.dump_image = number("DumpImage", 0) != 0;
    o.dump_shading = number("DumpShading", 0) != 0;
    o.flat_gamma = number("AssignFlatGamma", 0) != 0;
    o.gamma[0] = static_cast<uint16_t>(number("GammaR", 0));
    o.gamma[1] = static_cast<uint16_t>(number("GammaG", 127));
    o.gamma[2] = static_cast<uint16_t>(number("GammaB", 255));
    return o;
}

}  // namespace

TransferOverrides read_transfer_overrides(const std::string& path) {
    TransferOverrides o;
    // Read at every READ, so the process's parsed copy of the file is used:
    // it is parsed again only when the file changed on disk.
    (void)platform::profile_cache::read(path, [&o](const platform::ini::IniDocument& doc) {
        o = transfer_overrides_of(doc);
    });
    return o;
}

const TransferOverrides& TransferOverridesCache::get(const std::string& path) {
    if (path != m_path) {
        m_path = path;
        m_user_path = platform::user_side_of(path);
        m_valid = false;
        m_looked = false;
    }
    if (m_valid && m_looked)
        return m_value;
    m_looked = m_pins > 0;
    // Taken before the read, so a change that lands during it is seen at
    // the next call.
    const platform::FileSignature shipped = platform::signature_of(m_path);
    const platform::FileSignature user =
        m_user_path == m_path ? shipped : platform::signature_of(m_user_path);
    if (m_valid && shipped == m_shipped && user == m_user)
        return m_value;
    m_value = read_transfer_overrides(path);
    m_shipped = shipped;
    m_user = user;
    m_valid = true;
    return m_value;
}

void TransferOverridesCache::pin() {
    if (m_pins++ == 0)
        m_looked = false;
}

void TransferOverridesCache::unpin() {
    if (m_pins > 0 && --m_pins == 0)
        m_looked = false;
}

int written_port_address(int port_address) {
    return port_address == 1 || port_address == 3 ? port_address : 2;
}

void write_port_settings(int port_address) {
    const std::string path = settings_path();
    const std::string value = std::to_string(written_port_address(port_address));
    platform::WritePrivateProfileStringA(kSettingsSection, "PortType", "0", path.c_str());
    platform::WritePrivateProfileStringA(kSettingsSection, "PortAddr", value.c_str(), path.c_str());
}

}  // namespace bridge

/*
 * Finds the folder that holds the colour profiles and builds the search pattern from it. On
 * platform kind 3 only the ini file is asked; otherwise the registry comes first, then the ini
 * file with the system's color folder as fallback. Nothing is kept, so each call reads the
 * settings again.
 */
#include "support/colorprofile/profile_folder.h"

#include <cstdio>
#include <cstdlib>

#include "platform/win/profile.h"
#include "platform/win/registry.h"
#include "platform/win/system_folder.h"
#include "platform/win/system_info.h"

namespace colorprofile {
namespace {

constexpr const char* kIniFile = "kpcms.ini";
constexpr const char* kSection = "ICC Profiles";
constexpr const char* kIniKey = "DefaultPath";
constexpr DWORD kMaxFolder = 256;

std::string ini_folder(const std::string& fallback) {
    char buffer[kMaxFolder + 4] = {};
    platform::GetPrivateProfileStringA(kSection, kIniKey, fallback.c_str(), buffer, sizeof buffer, kIniFile);
    return buffer;
}

bool registry_folder(std::string* folder) {
    HKEY key = nullptr;
    if (platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\LORVANE\\ICC Profiles", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    char buffer[kMaxFolder + 1] = {};
    // One byte less than the zeroed buffer, so a value stored without a terminator still ends in
    // one. A longer value makes the query fail, and the caller turns to the ini file.
    DWORD size = kMaxFolder;
    DWORD type = 0;
    const LONG read = platform::RegQueryValueExA(key, "Default Path", nullptr, &type,
                                                 reinterpret_cast<BYTE*>(buffer), &size);
    platform::RegCloseKey(key);
    if (read != ERROR_SUCCESS)
        return false;
    *folder = buffer;
    return true;
}

}  // namespace

int platform_kind() {
    const DWORD version = platform::GetVersion();
    if (version == 0)
        return 2;
    // The high bit marks a system outside the NT family. The low byte is the major version and the
    // next the minor: 3 and 10 give "3.10", below 3.5, so kind 3; 4 and 0 give kind 2.
    if (version & 0x80000000u) {
        char text[32];
        std::snprintf(text, sizeof text, "%d.%d", static_cast<int>(version & 0xFF),
                      static_cast<int>((version >> 8) & 0xFF));
        return std::atof(text) < 3.5 ? 3 : 2;
    }
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!platform::GetVersionExA(&info))
        return 1;
    if (info.dwPlatformId == 2)
        return 1;
    return info.dwPlatformId == 1 ? 2 : 3;
}

std::string profile_folder() {
    if (platform_kind() == 3)
        return ini_folder("");
    std::string folder;
    if (registry_folder(&folder))
        return folder;
    char system[1024];
    const UINT n = platform::GetSystemDirectoryA(system, sizeof system);
    // For a buffer that is too small the call returns the size needed, so n must also be below the
    // buffer's size.
    const std::string base = n > 0 && n < sizeof system ? system : "";
    return ini_folder(base + "\\color");
}

std::string profile_pattern() { return profile_folder() + "\\*.icm"; }

}  // namespace colorprofile

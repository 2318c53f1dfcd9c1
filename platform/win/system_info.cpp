#include "platform/win/system_info.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

#include "platform/win/fd_io.h"
#include "platform/win/unique_handle.h"

namespace platform {
namespace {

OSVERSIONINFOA default_version() {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    info.dwMajorVersion = 5;
    info.dwMinorVersion = 0;
    info.dwBuildNumber = 2195;
    info.dwPlatformId = VER_PLATFORM_WIN32_NT;
    return info;
}

struct SystemState {
    std::mutex mutex;
    OSVERSIONINFOA version = default_version();
    std::vector<std::string> debug_lines;
};

SystemState& system_state() {
    static SystemState s;
    return s;
}

OSVERSIONINFOA current_version() {
    SystemState& s = system_state();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.version;
}

std::string read_command_line() {
    UniqueFd fd(::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return {};
    std::string data;
    (void)read_to_end(fd.get(), data);  // a read error keeps what came before it
    while (!data.empty() && data.back() == '\0')
        data.pop_back();
    for (char& c : data) {
        if (c == '\0')
            c = ' ';
    }
    return data;
}

}  // namespace

DWORD GetVersion() {
    const OSVERSIONINFOA info = current_version();
    DWORD version = (info.dwMajorVersion & 0xFF) | ((info.dwMinorVersion & 0xFF) << 8);
    if (info.dwPlatformId == VER_PLATFORM_WIN32_NT)
        version |= (info.dwBuildNumber & 0x7FFF) << 16;
    else
        version |= 0x80000000u;
    return version;
}

BOOL GetVersionExA(OSVERSIONINFOA* info) {
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA))
        return FALSE;
    const DWORD caller_size = info->dwOSVersionInfoSize;
    *info = current_version();
    info->dwOSVersionInfoSize = caller_size;
    return TRUE;
}

void set_version_override(const OSVERSIONINFOA* info) {
    SystemState& s = system_state();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.version = info ? *info : default_version();
    s.version.szCSDVersion[sizeof s.version.szCSDVersion - 1] = '\0';
}

LPCSTR GetCommandLineA() {
    static const std::string line = read_command_line();
    return line.c_str();
}

void OutputDebugStringA(LPCSTR text) {
    if (!text)
        return;
    SystemState& s = system_state();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.debug_lines.emplace_back(text);
}

std::vector<std::string> debug_output() {
    SystemState& s = system_state();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.debug_lines;
}

void clear_debug_output() {
    SystemState& s = system_state();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.debug_lines.clear();
}

}  // namespace platform

#include "platform/usbbridge/device_names.h"

#include "platform/win/system_info.h"

namespace usbbridge {

std::string device_name(int digit) {
    std::string name = "\\\\.\\PV8630000";
    name.back() = static_cast<char>('0' + digit % 10);
    return name;
}

std::string bulk_in_pipe_name(const std::string& device, bool win98) {
    return device + (win98 ? "\\0\\0\\0\\1" : "\\PIPE01");
}

std::string bulk_out_pipe_name(const std::string& device, bool win98) {
    return device + (win98 ? "\\0\\0\\0\\0" : "\\PIPE00");
}

bool running_on_win98() {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!platform::GetVersionExA(&info))
        return false;
    return info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && info.dwMinorVersion != 0;
}

}  // namespace usbbridge

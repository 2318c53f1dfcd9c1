/*
 * Keeps a text log of the exchanges: start empties the file and decides whether logging is on, and
 * entry, which rate also goes through, formats its bytes with log_text and appends them.
 */
#include "devices/usbbridge/command_log.h"

#include <cstdio>

#include "platform/win/files.h"
#include "platform/win/unique_handle.h"

namespace bridge {

uint32_t transfer_rate(uint32_t bytes, uint64_t elapsed_ms) {
    const uint64_t ms = elapsed_ms == 0 ? 1 : elapsed_ms;
    // The division comes first and drops the fraction: 65536 bytes in 10 ms give 6553 * 1000 /
    // 1024 = 6399, and fewer bytes than milliseconds give 0.
    return static_cast<uint32_t>(((bytes / ms) * 1000) >> 10);
}

std::string log_text(const std::string& text, const uint8_t* bytes, uint32_t count) {
    std::string out = text;
    for (uint32_t i = 0; bytes && i < count; ++i) {
        if (i > 0 && i % 16 == 0)
            out += "\r\n";
        // A space, two hex digits and the terminator fill the four bytes exactly.
        char group[4];
        std::snprintf(group, sizeof group, " %02x", bytes[i]);
        out += group;
    }
    return out;
}

void CommandLog::start(bool enabled, const std::string& path) {
    // Logging is off until the file has been created, so a failed start leaves entry and rate
    // doing nothing.
    m_enabled = false;
    m_path = path;
    if (!enabled)
        return;
    const platform::UniqueKernelHandle file(platform::CreateFileA(
        path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return;
    m_enabled = true;
}

void CommandLog::entry(const std::string& text, const uint8_t* bytes, uint32_t count) {
    if (!m_enabled)
        return;
    const platform::UniqueKernelHandle file(platform::CreateFileA(
        m_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return;
    const std::string line = log_text(text, bytes, count);
    DWORD written = 0;
    if (platform::SetFilePointer(file.get(), 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER)
        (void)platform::WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void CommandLog::rate(const char* label, uint32_t bytes, uint64_t elapsed_ms) {
    if (!m_enabled)
        return;
    entry("\r\n" + std::string(label) + " rate = " + std::to_string(transfer_rate(bytes, elapsed_ms)) +
          " K/S");
}

}  // namespace bridge

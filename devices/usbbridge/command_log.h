// The command log: with WriteCommandToFile on, every byte exchanged with
// the scanner and every handshake step that needed a retry, as text. Each
// entry opens the file, appends and closes it again; an entry that cannot
// be written is skipped and changes nothing else.
#pragma once

#include <cstdint>
#include <string>

namespace bridge {

class CommandLog {
public:
    // Creates the file empty; the log stays off when that fails.
    void start(bool enabled, const std::string& path);
    bool enabled() const { return m_enabled; }

    // The text, then each byte as " %02x" with "\r\n" before every 17th,
    // 33rd, ... byte.
    void entry(const std::string& text, const uint8_t* bytes = nullptr, uint32_t count = 0);
    // "\r\n<label> rate = %d K/S" for bytes moved in elapsed_ms.
    void rate(const char* label, uint32_t bytes, uint64_t elapsed_ms);

private:
    bool m_enabled = false;
    std::string m_path;
};

// KB per second in integers: bytes per millisecond (0 ms counted as 1),
// times 1000, divided by 1024.
uint32_t transfer_rate(uint32_t bytes, uint64_t elapsed_ms);
// The entry's text as written.
std::string log_text(const std::string& text, const uint8_t* bytes, uint32_t count);

}  // namespace bridge

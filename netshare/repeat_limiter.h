// Keeps a flood of one line out of the log: the first few of one text
// within a window pass, the rest are counted, and the count goes out with
// the text once the window has passed. An attack that repeats itself (a
// password guessed two hundred times) stays visible in a few lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace netshare {

class RepeatLimiter {
public:
    RepeatLimiter(uint32_t burst = 3, uint64_t window_ms = 60000, size_t remembered = 64);

    // The lines to log now for text offered at now_ms: the counts of texts
    // whose window has passed, then text itself unless it is held back.
    std::vector<std::string> offer(const std::string& text, uint64_t now_ms);
    // The counts still held, all of them (at the end of the log).
    std::vector<std::string> flush();

private:
    struct Seen {
        std::string text;
        uint64_t since_ms;
        uint32_t passed;
        uint32_t held;
    };
    void summarise(const Seen& seen, std::vector<std::string>* out) const;

    uint32_t m_burst;
    uint64_t m_window_ms;
    size_t m_remembered;
    std::vector<Seen> m_seen;
};

}  // namespace netshare

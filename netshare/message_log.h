// Where the sharing program's messages go while it has no windows: the
// texts it would show in a message box, what it refused and why, and its
// sessions. The program points it at its log file; by default nothing is
// kept. A text repeated many times in a short while is counted instead of
// written each time (repeat_limiter.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/win/unique_handle.h"

namespace netshare {

using MessageSink = std::function<void(const std::string& text)>;

// Replaces the sink; an empty one drops messages.
void set_message_sink(MessageSink sink);
void log_message(const std::string& text);
// Writes out the counts of repeated texts still held back.
void flush_repeated_messages();
// "1 datagram", "3 datagrams": a count for a line of the log.
std::string counted(uint64_t count, const std::string& noun);
// A message box's caption and text as one line.
void show_message(const std::string& caption, const std::string& text);

// Appends timestamped lines to a file (created owner-only), one write per
// line, so that threads never interleave within a line.
class LogFile {
public:
    explicit LogFile(const std::string& path);
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool is_open() const { return m_fd.valid(); }
    void write_line(const std::string& text) const;

private:
    platform::UniqueFd m_fd;
};

}  // namespace netshare

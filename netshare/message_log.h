// Where the sharing program's messages go while it has no windows: the
// texts it would show in a message box, and the refusal of a damaged data
// file. The program points it at its log file; by default nothing is kept.
#pragma once

#include <functional>
#include <string>

#include "platform/win/unique_handle.h"

namespace netshare {

using MessageSink = std::function<void(const std::string& text)>;

// Replaces the sink; an empty one drops messages.
void set_message_sink(MessageSink sink);
void log_message(const std::string& text);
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

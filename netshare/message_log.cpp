#include "netshare/message_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <mutex>
#include <vector>

#include "netshare/repeat_limiter.h"
#include "platform/win/clock.h"

namespace netshare {
namespace {

struct SinkHolder {
    std::mutex mutex;
    MessageSink sink;
    RepeatLimiter repeats;
};

SinkHolder& holder() {
    static SinkHolder h;
    return h;
}

void write_lines(const std::vector<std::string>& lines, const MessageSink& sink) {
    if (!sink)
        return;
    for (const std::string& line : lines)
        sink(line);
}

}  // namespace

void set_message_sink(MessageSink sink) {
    std::lock_guard<std::mutex> guard(holder().mutex);
    holder().sink = std::move(sink);
    // A new sink starts with nothing held back from the last one.
    holder().repeats = RepeatLimiter();
}

// Lines go out under the lock, so the counts of a text and the lines of
// other threads keep their order. No sink logs.
void log_message(const std::string& text) {
    std::lock_guard<std::mutex> guard(holder().mutex);
    write_lines(holder().repeats.offer(text, platform::Clock::now_ms()), holder().sink);
}

void flush_repeated_messages() {
    std::lock_guard<std::mutex> guard(holder().mutex);
    write_lines(holder().repeats.flush(), holder().sink);
}

std::string counted(uint64_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

void show_message(const std::string& caption, const std::string& text) {
    log_message(caption.empty() ? text : caption + ": " + text);
}

LogFile::LogFile(const std::string& path)
    : m_fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600)) {}

void LogFile::write_line(const std::string& text) const {
    if (!m_fd.valid())
        return;
    char stamp[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &local);
    const std::string line = stamp + text + "\n";
    [[maybe_unused]] const ssize_t written = ::write(m_fd.get(), line.data(), line.size());
}

}  // namespace netshare

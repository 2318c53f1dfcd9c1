#include "netshare/message_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <mutex>

namespace netshare {
namespace {

struct SinkHolder {
    std::mutex mutex;
    MessageSink sink;
};

SinkHolder& holder() {
    static SinkHolder h;
    return h;
}

}  // namespace

void set_message_sink(MessageSink sink) {
    std::lock_guard<std::mutex> guard(holder().mutex);
    holder().sink = std::move(sink);
}

void log_message(const std::string& text) {
    MessageSink sink;
    {
        std::lock_guard<std::mutex> guard(holder().mutex);
        sink = holder().sink;
    }
    if (sink)
        sink(text);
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

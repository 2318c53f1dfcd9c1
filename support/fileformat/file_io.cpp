#include "support/fileformat/file_io.h"

#include <unistd.h>

#include <atomic>

#include "platform/win/fd_io.h"
#include "support/fileformat/busy_cursor.h"

namespace fileformat {
namespace {

std::atomic<WriteFunction> g_write_function{nullptr};

ssize_t low_level_write(int fd, const void* data, size_t bytes) {
    WriteFunction function = g_write_function.load(std::memory_order_relaxed);
    if (function)
        return function(fd, data, bytes);
    return ::write(fd, data, bytes);
}

}  // namespace

void set_write_function(WriteFunction function) {
    g_write_function.store(function);
}

size_t write_with_progress(int fd, const void* data, size_t bytes) {
    busy_cursor::step();
    return platform::write_fully(low_level_write, fd, data, bytes).done;
}

bool write_at(int fd, uint64_t offset, const void* data, size_t bytes) {
    return seek_to(fd, offset) && write_with_progress(fd, data, bytes) == bytes;
}

bool read_exact(int fd, void* data, size_t bytes) {
    const platform::FdTransfer read = platform::read_fully(fd, data, bytes);
    return read.error == 0 && read.done == bytes;
}

bool seek_to(int fd, uint64_t offset) {
    if (offset > static_cast<uint64_t>(INT64_MAX))
        return false;
    return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

bool seek_by(int fd, int64_t delta) {
    return ::lseek(fd, static_cast<off_t>(delta), SEEK_CUR) >= 0;
}

bool seek_to_end(int fd) {
    return ::lseek(fd, 0, SEEK_END) >= 0;
}

int64_t position(int fd) {
    return ::lseek(fd, 0, SEEK_CUR);
}

}  // namespace fileformat

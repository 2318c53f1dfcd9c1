#include "source/jobs/file_turn/raw_io.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace file_turn {

bool write_all(int fd, const uint8_t* data, size_t bytes) {
    while (bytes > 0) {
        const ssize_t done = ::write(fd, data, bytes);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        bytes -= static_cast<size_t>(done);
    }
    return true;
}

bool write_rows(int fd, const uint8_t* data, size_t stride, size_t row_bytes, int rows) {
    if (stride == row_bytes)
        return write_all(fd, data, row_bytes * static_cast<size_t>(rows));
    constexpr int kBatch = 256;
    iovec pieces[kBatch];
    for (int first = 0; first < rows; first += kBatch) {
        const int count = std::min(kBatch, rows - first);
        for (int i = 0; i < count; ++i)
            pieces[i] = iovec{const_cast<uint8_t*>(data + static_cast<size_t>(first + i) * stride), row_bytes};
        ssize_t done = ::writev(fd, pieces, count);
        if (done < 0 && errno != EINTR)
            return false;
        // What a short write left is written row by row.
        size_t written = done > 0 ? static_cast<size_t>(done) : 0;
        for (int i = 0; i < count; ++i) {
            const size_t skip = std::min(written, row_bytes);
            written -= skip;
            if (skip < row_bytes && !write_all(fd, static_cast<const uint8_t*>(pieces[i].iov_base) + skip, row_bytes - skip))
                return false;
        }
    }
    return true;
}

bool read_all_at(int fd, uint8_t* data, size_t bytes, off_t offset) {
    while (bytes > 0) {
        const ssize_t done = ::pread(fd, data, bytes, offset);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        bytes -= static_cast<size_t>(done);
        offset += done;
    }
    return true;
}

}  // namespace file_turn

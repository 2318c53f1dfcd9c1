/*
 * Writes rows at the descriptor's current position and leaves out the padding between them. Rows
 * without padding go out in one piece; others are gathered by writev in batches of up to 256.
 */
#include "source/jobs/file_turn/raw_io.h"

#include <sys/uio.h>

#include <algorithm>
#include <cerrno>

#include "platform/win/fd_io.h"

namespace file_turn {

bool write_rows(int fd, const uint8_t* data, size_t stride, size_t row_bytes, int rows) {
    if (stride == row_bytes)
        return platform::write_fully(fd, data, row_bytes * static_cast<size_t>(rows)).error == 0;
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
        // With rows of 100 bytes and 250 bytes written, two rows are skipped, the third resumes at
        // its byte 50 and the later ones go out whole. An interrupted writev counts as 0 bytes, so
        // its whole batch is written here.
        for (int i = 0; i < count; ++i) {
            const size_t skip = std::min(written, row_bytes);
            written -= skip;
            if (skip == row_bytes)
                continue;
            const auto* rest = static_cast<const uint8_t*>(pieces[i].iov_base) + skip;
            if (platform::write_fully(fd, rest, row_bytes - skip).error != 0)
                return false;
        }
    }
    return true;
}

}  // namespace file_turn

#include "platform/win/fd_io.h"

#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// Runs step(done) until bytes have moved. A step that returns 0 ends the
// transfer with zero_error: the end of a file for a read, a full disk for a
// write.
template <typename Step>
FdTransfer transfer(size_t bytes, int zero_error, Step step) {
    FdTransfer result;
    while (result.done < bytes) {
        const ssize_t n = step(result.done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.error = errno != 0 ? errno : EIO;
            return result;
        }
        if (n == 0) {
            result.error = zero_error;
            return result;
        }
        result.done += static_cast<size_t>(n);
    }
    return result;
}

// Hands each piece read from the file position to the end of the file to
// take. False on a read error (errno set) or when take refuses a piece.
template <typename Take>
bool read_pieces(int fd, Take take) {
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!take(chunk, static_cast<size_t>(n)))
            return false;
    }
}

template <typename Container>
bool append_to_end(int fd, Container& contents) {
    return read_pieces(fd, [&](const uint8_t* piece, size_t size) {
        contents.insert(contents.end(), piece, piece + size);
        return true;
    });
}

}  // namespace

FdTransfer read_fully(int fd, void* data, size_t bytes) {
    auto* out = static_cast<uint8_t*>(data);
    return transfer(bytes, 0, [&](size_t done) { return ::read(fd, out + done, bytes - done); });
}

FdTransfer read_fully_at(int fd, void* data, size_t bytes, off_t offset) {
    auto* out = static_cast<uint8_t*>(data);
    return transfer(bytes, 0, [&](size_t done) {
        return ::pread(fd, out + done, bytes - done, offset + static_cast<off_t>(done));
    });
}

FdTransfer write_fully(int fd, const void* data, size_t bytes) { return write_fully(::write, fd, data, bytes); }

FdTransfer write_fully(WriteCall write, int fd, const void* data, size_t bytes) {
    const auto* in = static_cast<const uint8_t*>(data);
    return transfer(bytes, ENOSPC, [&](size_t done) { return write(fd, in + done, bytes - done); });
}

bool read_to_end(int fd, std::string& contents) { return append_to_end(fd, contents); }

bool read_to_end(int fd, std::vector<uint8_t>& contents) { return append_to_end(fd, contents); }

bool copy_to_end(int in, int out) {
    return read_pieces(in, [out](const uint8_t* piece, size_t size) {
        const FdTransfer written = write_fully(out, piece, size);
        errno = written.error;
        return written.error == 0;
    });
}

}  // namespace platform

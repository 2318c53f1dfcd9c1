// Whole-buffer reads and writes on a descriptor: the loops that retry after
// a signal and carry on after a partial count, kept in one place so that
// every file, pipe and device user gets the same rules.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// What a whole-buffer transfer did: the bytes moved, and the errno that
// stopped it short. error is 0 when every byte moved, or when a read met
// the end of the file first (done then says how far it got).
struct FdTransfer {
    size_t done = 0;
    int error = 0;
};

// The system's write call, or a stand-in with its contract (tests of a full
// disk put one in place).
using WriteCall = ssize_t (*)(int fd, const void* data, size_t bytes);

// Reads until bytes have come or the file ends.
FdTransfer read_fully(int fd, void* data, size_t bytes);
// The same from offset, leaving the file position alone.
FdTransfer read_fully_at(int fd, void* data, size_t bytes, off_t offset);
// Writes every byte. A write that makes no progress means the disk is full:
// it stops the transfer with ENOSPC.
FdTransfer write_fully(int fd, const void* data, size_t bytes);
FdTransfer write_fully(WriteCall write, int fd, const void* data, size_t bytes);

// Appends everything from the file position to the end of the file. False
// on a read error, with errno set; what came before the error is kept.
bool read_to_end(int fd, std::string& contents);
bool read_to_end(int fd, std::vector<uint8_t>& contents);

// Copies from in's position to its end onto out. False with errno set.
bool copy_to_end(int in, int out);

}  // namespace platform

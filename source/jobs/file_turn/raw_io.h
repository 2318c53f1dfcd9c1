// Whole reads and writes of a file turn's descriptors, retried over short
// transfers and interruptions, and the owner of its file handles.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "platform/win/files.h"
#include "platform/win/unique_handle.h"

namespace file_turn {

bool write_all(int fd, const uint8_t* data, size_t bytes);
// rows rows of row_bytes bytes each, stride bytes apart in memory.
bool write_rows(int fd, const uint8_t* data, size_t stride, size_t row_bytes, int rows);
bool read_all_at(int fd, uint8_t* data, size_t bytes, off_t offset);

struct FileHandleTraits {
    using Handle = HANDLE;
    static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE file) { platform::CloseHandle(file); }
};
using UniqueFile = platform::UniqueHandle<FileHandleTraits>;

}  // namespace file_turn

// Every export of the image-file writer. Nothing thrown inside crosses it.
#include "interfaces/file_format.h"

#include "platform/win/export_guard.h"
#include "support/fileformat/session_table.h"
#include "support/fileformat/status.h"

namespace {

template <typename Body>
int32_t guarded(Body&& body) noexcept {
    return platform::guarded(body, fileformat::status::kNoMemory, fileformat::status::kWriteFailed);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t FileFormat(int32_t command,
                                                                     int32_t file, void* record) {
    return guarded([&] { return fileformat::file_format_command(command, file, record); });
}

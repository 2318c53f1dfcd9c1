// AfeUsbScannerDevice::SaveDebugDump: raw calibration data into the user
// folder's temp/ folder. Neither the folder nor the file is followed when it
// is a link, so a planted link cannot redirect the write elsewhere.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "engine/calibrating_device.h"
#include "platform/win/fd_io.h"
#include "platform/win/system_folder.h"
#include "platform/win/unique_handle.h"

namespace engine {

void AfeUsbScannerDevice::SaveDebugDump(const void* buffer, size_t length, const char* name) {
    if (buffer == nullptr || name == nullptr || std::strpbrk(name, "/\\") != nullptr)
        return;
    const std::string folder = platform::user_folder() + "temp";
    (void)::mkdir(folder.c_str(), 0700);
    const platform::UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.valid())
        return;
    const platform::UniqueFd fd(
        ::openat(dir.get(), name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd.valid())
        return;
    (void)platform::write_fully(fd.get(), buffer, length);  // a dump cut short is still worth its bytes
}

}  // namespace engine

// AfeUsbScannerDevice::SaveDebugDump: raw calibration data into the system
// folder's temp/ folder. Neither the folder nor the file is followed when it
// is a link, so a planted link cannot redirect the write elsewhere.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "engine/calibrating_device.h"
#include "engine/library_loader.h"

namespace engine {

void AfeUsbScannerDevice::SaveDebugDump(const void* buffer, size_t length, const char* name) {
    if (buffer == nullptr || name == nullptr || std::strpbrk(name, "/\\") != nullptr)
        return;
    const std::string folder = system_folder() + "temp";
    (void)::mkdir(folder.c_str(), 0755);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return;
    const int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    ::close(dir);
    if (fd < 0)
        return;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, bytes + done, length - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

}  // namespace engine

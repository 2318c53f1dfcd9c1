#include "netshare/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win/atomic_replace.h"
#include "platform/win/fd_io.h"
#include "platform/win/unique_handle.h"

namespace netshare {

bool replace_file(const std::string& path, const std::vector<uint8_t>& contents) {
    return platform::replace_file(path, contents.data(), contents.size(), S_IRUSR | S_IWUSR,
                                  platform::Durability::ContentsAndName);
}

FileRead read_file_if_there(const std::string& path, std::vector<uint8_t>* contents) {
    platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid())
        return errno == ENOENT ? FileRead::Missing : FileRead::Unreadable;
    std::vector<uint8_t> bytes;
    if (!platform::read_to_end(fd.get(), bytes))
        return FileRead::Unreadable;
    *contents = std::move(bytes);
    return FileRead::Read;
}

bool read_file(const std::string& path, std::vector<uint8_t>* contents) {
    return read_file_if_there(path, contents) == FileRead::Read;
}

}  // namespace netshare

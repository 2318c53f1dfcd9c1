#include "netshare/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/fd_io.h"
#include "platform/win/unique_handle.h"

namespace netshare {
namespace {

std::string folder_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

}  // namespace

bool replace_file(const std::string& path, const std::vector<uint8_t>& contents) {
    std::string temporary = path + ".XXXXXX";
    platform::UniqueFd fd(::mkstemp(&temporary[0]));
    if (!fd.valid())
        return false;
    const bool written = ::fchmod(fd.get(), S_IRUSR | S_IWUSR) == 0 &&
                         platform::write_fully(fd.get(), contents.data(), contents.size()).error == 0 && ::fsync(fd.get()) == 0;
    const bool closed = ::close(fd.release()) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    platform::UniqueFd folder(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid())
        (void)::fsync(folder.get());
    return true;
}

bool read_file(const std::string& path, std::vector<uint8_t>* contents) {
    platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid())
        return false;
    std::vector<uint8_t> bytes;
    if (!platform::read_to_end(fd.get(), bytes))
        return false;
    *contents = std::move(bytes);
    return true;
}

}  // namespace netshare

#include "platform/win/atomic_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win/fd_io.h"

namespace platform {
namespace {

std::string folder_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

}  // namespace

bool ReplacementFile::create(const std::string& target, mode_t mode) {
    discard();
    std::string temporary = target + ".XXXXXX";
    UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid())
        return false;
    m_target = target;
    m_temporary = std::move(temporary);
    m_fd = std::move(fd);
    if (::fchmod(m_fd.get(), mode) == 0)
        return true;
    const int error = errno;
    discard();
    errno = error;
    return false;
}

bool ReplacementFile::commit(Durability durability) {
    if (!m_fd.valid()) {
        errno = EBADF;
        return false;
    }
    const bool flushed = durability == Durability::None || ::fsync(m_fd.get()) == 0;
    // A close can report a write the disk refused late.
    const bool closed = ::close(m_fd.release()) == 0;
    if (!flushed || !closed || ::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        const int error = errno;
        discard();
        errno = error;
        return false;
    }
    m_temporary.clear();
    if (durability == Durability::ContentsAndName) {
        UniqueFd folder(::open(folder_of(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.valid())
            (void)::fsync(folder.get());
    }
    return true;
}

void ReplacementFile::discard() {
    m_fd.reset();
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
}

bool replace_file(const std::string& target, const void* data, size_t size, mode_t mode, Durability durability) {
    ReplacementFile file;
    if (!file.create(target, mode))
        return false;
    const FdTransfer written = write_fully(file.fd(), data, size);
    if (written.error != 0) {
        file.discard();
        errno = written.error;
        return false;
    }
    return file.commit(durability);
}

}  // namespace platform

#include "platform/win/named_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win/system_folder.h"

namespace platform {
namespace {

bool is_permission_error(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// The folder is shared by every user: made sticky and writable by all
// (1777, as /tmp) so anyone can add a lock file and no one can remove
// another user's.
int make_lock_folder(const std::string& folder) {
    const std::string bare = folder.substr(0, folder.size() - 1);
    struct stat st {};
    if (::lstat(bare.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (::mkdir(bare.c_str(), 0777) != 0)
        return errno == EEXIST ? 0 : errno;
    // mkdir's mode passes through the umask; the sticky bit needs chmod.
    return ::chmod(bare.c_str(), 01777) == 0 ? 0 : errno;
}

// Read-only is enough for flock, so a file another user created serves
// everyone. The plain open comes first: in a sticky shared folder the
// kernel may refuse O_CREAT on another user's file.
int open_lock_file(const std::string& path) {
    const int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(path.c_str(), flags);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        const int made = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0644);
        if (made >= 0 || errno != EEXIST)
            return made;
    }
    return -1;
}

}  // namespace

NamedLock::NamedLock(std::string name) : m_name(std::move(name)) {}

int NamedLock::fail(const std::string& path, int error) {
    m_failed_path = path;
    m_failed_errno = error;
    return is_permission_error(error) ? kDenied : kFailed;
}

int NamedLock::acquire() {
    if (m_fd.valid())
        return kAcquired;
    if (m_name.empty() || m_name.find_first_of("/\\") != std::string::npos ||
        m_name.find("..") != std::string::npos)
        return fail(m_name, EINVAL);
    const std::string folder = lock_folder();
    const int made = make_lock_folder(folder);
    if (made != 0)
        return fail(folder, made);
    const std::string path = folder + m_name + ".lock";
    UniqueFd fd(open_lock_file(path));
    if (!fd.valid())
        return fail(is_permission_error(errno) ? folder : path, errno);
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? kHeldElsewhere : fail(path, errno);
    m_fd = std::move(fd);
    return kAcquired;
}

void NamedLock::release() {
    if (m_fd.valid())
        ::flock(m_fd.get(), LOCK_UN);
    m_fd.reset();
}

}  // namespace platform

#include "platform/win/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/win/fd_io.h"
#include "platform/win/kernel_object.h"
#include "platform/win/last_error.h"
#include "platform/win/paths.h"
#include "platform/win/system_folder.h"
#include "platform/win/unique_handle.h"

namespace platform {
namespace {

class FileObject : public kernel::KernelObject {
public:
    explicit FileObject(UniqueFd fd) : m_fd(std::move(fd)) {}
    kernel::HandleKind kind() const override { return kernel::HandleKind::File; }
    int fd() const { return m_fd.get(); }

private:
    UniqueFd m_fd;  // closing it drops the flock too
};

std::shared_ptr<FileObject> file_of(HANDLE handle) {
    auto file = kernel::find_as<FileObject>(handle, kernel::HandleKind::File);
    if (!file)
        SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

DWORD missing_error(const std::string& path) {
    const std::string folder = folder_of(path);
    if (!folder.empty() && ::access(folder.c_str(), F_OK) != 0)
        return ERROR_PATH_NOT_FOUND;
    return ERROR_FILE_NOT_FOUND;
}

}  // namespace

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD share, void* security, DWORD creation,
                   DWORD flags, HANDLE template_file) {
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const std::string resolved = resolve_path(path);
    int open_flags = O_CLOEXEC;
    const bool reads = access & GENERIC_READ;
    const bool writes = access & GENERIC_WRITE;
    open_flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    switch (creation) {
    case CREATE_NEW:
        open_flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
        open_flags |= O_CREAT;
        break;
    case OPEN_EXISTING:
    case TRUNCATE_EXISTING:
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const bool existed = ::access(resolved.c_str(), F_OK) == 0;
    UniqueFd fd(::open(resolved.c_str(), open_flags, 0644));
    if (!fd.valid()) {
        const int error = errno;
        SetLastError(error == ENOENT ? missing_error(resolved) : error_from_errno(error));
        return INVALID_HANDLE_VALUE;
    }
    // Every open of ours takes a lock: share mode 0 an exclusive one, any
    // other a shared one, so exclusive opens conflict with all others.
    const int lock = share == 0 ? LOCK_EX : LOCK_SH;
    if (::flock(fd.get(), lock | LOCK_NB) != 0) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    // Truncate only now: another holder's file must not be cut before the
    // lock says it is free.
    if ((creation == CREATE_ALWAYS || creation == TRUNCATE_EXISTING) &&
        ::ftruncate(fd.get(), 0) != 0) {
        SetLastError(error_from_errno(errno));
        return INVALID_HANDLE_VALUE;
    }
    const HANDLE handle = kernel::insert(std::make_shared<FileObject>(std::move(fd)));
    SetLastError(existed && (creation == CREATE_ALWAYS || creation == OPEN_ALWAYS)
                     ? ERROR_ALREADY_EXISTS
                     : ERROR_SUCCESS);
    return handle;
}

BOOL ReadFile(HANDLE handle, void* buffer, DWORD bytes, DWORD* done, void* overlapped) {
    if (done)
        *done = 0;
    auto file = file_of(handle);
    if (!file)
        return FALSE;
    const FdTransfer read = read_fully(file->fd(), buffer, bytes);
    if (done)
        *done = static_cast<DWORD>(read.done);
    if (read.error != 0) {
        SetLastError(error_from_errno(read.error));
        return FALSE;
    }
    return TRUE;
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD bytes, DWORD* done, void* overlapped) {
    if (done)
        *done = 0;
    auto file = file_of(handle);
    if (!file)
        return FALSE;
    const FdTransfer written = write_fully(file->fd(), buffer, bytes);
    if (done)
        *done = static_cast<DWORD>(written.done);
    if (written.error != 0) {
        SetLastError(error_from_errno(written.error));
        return FALSE;
    }
    return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* high, DWORD method) {
    auto file = file_of(handle);
    if (!file)
        return INVALID_SET_FILE_POINTER;
    int64_t offset = distance;
    if (high)
        offset = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*high)) << 32) |
                                      static_cast<uint32_t>(distance));
    const int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR
                       : method == FILE_END ? SEEK_END : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    const off_t position = ::lseek(file->fd(), static_cast<off_t>(offset), whence);
    if (position < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (high)
        *high = static_cast<LONG>(static_cast<uint64_t>(position) >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(static_cast<uint64_t>(position) & 0xFFFFFFFFu);
}

BOOL SetEndOfFile(HANDLE handle) {
    auto file = file_of(handle);
    if (!file)
        return FALSE;
    const off_t position = ::lseek(file->fd(), 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(file->fd(), position) != 0) {
        SetLastError(error_from_errno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle) {
    auto file = file_of(handle);
    if (!file)
        return FALSE;
    if (::fsync(file->fd()) != 0) {
        SetLastError(error_from_errno(errno));
        return FALSE;
    }
    return TRUE;
}

DWORD GetFileSize(HANDLE handle, DWORD* high) {
    auto file = file_of(handle);
    if (!file)
        return INVALID_FILE_SIZE;
    struct stat st {};
    if (::fstat(file->fd(), &st) != 0) {
        SetLastError(error_from_errno(errno));
        return INVALID_FILE_SIZE;
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (high)
        *high = static_cast<DWORD>(size >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL CloseHandle(HANDLE handle) {
    if (!kernel::remove(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

int file_descriptor_of(HANDLE handle) {
    auto file = kernel::find_as<FileObject>(handle, kernel::HandleKind::File);
    return file ? file->fd() : -1;
}

FILE* fopen_path(const std::string& path, const char* mode) {
    if (!mode)
        return nullptr;
    std::string binary_mode;
    for (const char* p = mode; *p; ++p) {
        if (*p != 'b' && *p != 't' && *p != 'e')
            binary_mode += *p;
    }
    binary_mode += "be";
    return std::fopen(resolve_path(path).c_str(), binary_mode.c_str());
}

int open_work_file(const std::string& name, int flags) {
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." ||
        name == "..") {
        errno = EINVAL;
        return -1;
    }
    const int made = make_user_folder();
    if (made != 0) {
        errno = made;
        return -1;
    }
    return ::open((user_folder_path() + name).c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
}

}  // namespace platform

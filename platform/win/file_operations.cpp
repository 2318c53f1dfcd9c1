#include "platform/win/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/win/atomic_replace.h"
#include "platform/win/fd_io.h"
#include "platform/win/last_error.h"
#include "platform/win/paths.h"
#include "platform/win/unique_handle.h"

namespace platform {
namespace {

BOOL fail_with_errno() {
    SetLastError(error_from_errno(errno));
    return FALSE;
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

BOOL DeleteFileA(LPCSTR path) {
    if (!path)
        return fail_with_errno();
    const std::string resolved = resolve_path(path);
    struct stat st {};
    if (::lstat(resolved.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return ::unlink(resolved.c_str()) == 0 ? TRUE : fail_with_errno();
}

BOOL CopyFileA(LPCSTR source, LPCSTR target, BOOL fail_if_exists) {
    if (!source || !target) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string from = resolve_path(source);
    const std::string to = resolve_path(target);
    UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.valid())
        return fail_with_errno();
    if (fail_if_exists && exists(to)) {
        SetLastError(ERROR_FILE_EXISTS);
        return FALSE;
    }
    struct stat st {};
    if (::fstat(in.get(), &st) != 0)
        return fail_with_errno();
    // A reader of the target sees the old file or the whole new one.
    ReplacementFile out;
    if (!out.create(to, st.st_mode & 0777) || !copy_to_end(in.get(), out.fd()) ||
        !out.commit(Durability::Contents))
        return fail_with_errno();
    return TRUE;
}

BOOL MoveFileA(LPCSTR source, LPCSTR target) { return MoveFileExA(source, target, 0); }

BOOL MoveFileExA(LPCSTR source, LPCSTR target, DWORD flags) {
    if (!source || !target) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string from = resolve_path(source);
    const std::string to = resolve_path(target);
    if (flags & MOVEFILE_REPLACE_EXISTING)
        return ::rename(from.c_str(), to.c_str()) == 0 ? TRUE : fail_with_errno();
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return TRUE;
    if (errno == EEXIST) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (errno != EINVAL && errno != ENOSYS)
        return fail_with_errno();
    // File systems without no-replace renames: check, then rename.
    if (exists(to)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? TRUE : fail_with_errno();
}

BOOL CreateDirectoryA(LPCSTR path, void* security) {
    if (!path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (::mkdir(resolve_path(path).c_str(), 0755) == 0)
        return TRUE;
    if (errno == EEXIST) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (errno == ENOENT) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return fail_with_errno();
}

BOOL RemoveDirectoryA(LPCSTR path) {
    if (!path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return ::rmdir(resolve_path(path).c_str()) == 0 ? TRUE : fail_with_errno();
}

DWORD GetFileAttributesA(LPCSTR path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    struct stat st {};
    if (::stat(resolve_path(path).c_str(), &st) != 0) {
        SetLastError(error_from_errno(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (!(st.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

}  // namespace platform

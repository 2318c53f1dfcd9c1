// Files on descriptors under the Win32 names. Paths take either separator
// and are resolved ignoring case. Share mode 0 is enforced among this
// layer's own opens with flock, so an exclusive open tells whether another
// writer still holds the file. CloseHandle also closes the event, thread
// and mutex handles of sync.h and thread.h.
#pragma once

#include <cstdio>
#include <string>

#include "platform/win/last_error.h"
#include "platform/win/types.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu

#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u

#define MOVEFILE_REPLACE_EXISTING 0x00000001u

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
static_assert(sizeof(WIN32_FIND_DATAA) == 320, "WIN32_FIND_DATAA is 320 bytes");

namespace platform {

// INVALID_HANDLE_VALUE on failure, with GetLastError: ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND, ERROR_FILE_EXISTS (CREATE_NEW), ERROR_ACCESS_DENIED
// or ERROR_SHARING_VIOLATION. CREATE_ALWAYS and OPEN_ALWAYS on an existing
// file succeed with ERROR_ALREADY_EXISTS. A file is truncated only after
// its lock is held.
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD share, void* security, DWORD creation,
                   DWORD flags, HANDLE template_file);
// Reads until bytes or end of file; *done gets the count.
BOOL ReadFile(HANDLE file, void* buffer, DWORD bytes, DWORD* done, void* overlapped);
// Writes all bytes or fails (ERROR_DISK_FULL on a full disk); *done gets
// the count written.
BOOL WriteFile(HANDLE file, const void* buffer, DWORD bytes, DWORD* done, void* overlapped);
// INVALID_SET_FILE_POINTER on failure. With high non-null the distance is
// 64-bit and *high receives the upper half of the new position.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* high, DWORD method);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
DWORD GetFileSize(HANDLE file, DWORD* high);
// Closes a file, event, thread or mutex handle; FALSE for an unknown one.
BOOL CloseHandle(HANDLE handle);

BOOL DeleteFileA(LPCSTR path);
// Copies through a temporary beside the target, then renames it into place.
BOOL CopyFileA(LPCSTR source, LPCSTR target, BOOL fail_if_exists);
// An atomic rename that fails when the target exists.
BOOL MoveFileA(LPCSTR source, LPCSTR target);
// MOVEFILE_REPLACE_EXISTING replaces the target atomically.
BOOL MoveFileExA(LPCSTR source, LPCSTR target, DWORD flags);
BOOL CreateDirectoryA(LPCSTR path, void* security);
BOOL RemoveDirectoryA(LPCSTR path);
DWORD GetFileAttributesA(LPCSTR path);

// Names in the pattern's folder matching its last component ('*' and '?',
// ignoring case; "*.icm" also takes ".icc"), in name order, without "." and
// "..". INVALID_HANDLE_VALUE (ERROR_FILE_NOT_FOUND) when none match.
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);
// FALSE with ERROR_NO_MORE_FILES after the last.
BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE find);

// fopen on the normalised, case-resolved path, always binary, close-on-exec.
FILE* fopen_path(const std::string& path, const char* mode);

// Opens a work file named name (no folder part) in the user folder with
// O_NOFOLLOW and O_CLOEXEC added to flags, mode 0600: work files hold the
// user's images. -1 (errno EINVAL) when name holds a separator or "..";
// -1 with the folder's errno when the user folder cannot be made.
int open_work_file(const std::string& name, int flags);

// Handle → descriptor, for the layers that map or stat an open file.
// -1 when the handle is not a file.
int file_descriptor_of(HANDLE file);

}  // namespace platform

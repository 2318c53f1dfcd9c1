// Ini profile functions with the Windows rules: names ignore case, a key is
// the text before '=' with its blanks, values are trimmed, and a file is
// rewritten through a temporary and a rename. A file named without a folder
// lives in the system folder; the Profile forms use its win.ini. Each file
// is parsed once per process and again when it changes on disk; writes in
// a burst reach the disk together (profile_cache.h keeps the copies).
#pragma once

#include <cstddef>
#include <string>

#include "platform/win/ini_document.h"
#include "platform/win/types.h"

namespace platform {

// Copies the value (or def) into out, at most size - 1 characters and a NUL,
// and returns the count copied. A null section lists the section names, a
// null key the section's key names: each NUL-terminated, with one more NUL
// at the end (a truncated list returns size - 2).
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, char* out, DWORD size,
                               LPCSTR file);
// A sign and leading digits ("12x" is 12, "x" is 0); def when the key is
// missing or empty.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT def, LPCSTR file);
// Creates what is missing and replaces in place; a null value deletes the
// key, a null key the whole section.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// The pieces of the reads above, for a reader that keeps one parse of a
// file: the file a name stands for, loaded under the profile lock; a raw
// value as the reads return it; and its number as GetPrivateProfileIntA
// gives it (the caller handles an empty text).
ini::LoadResult load_profile_document(LPCSTR file, ini::IniDocument& doc);
std::string profile_value_text(const std::string& raw);
UINT profile_value_int(const std::string& text);

// The same on win.ini in the system folder.
DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, char* out, DWORD size);
UINT GetProfileIntA(LPCSTR section, LPCSTR key, INT def);
BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value);

// Writes made while a burst is open change this process's copy only (its
// reads see them at once) and reach the disk when the outermost burst
// ends, each changed file in one rewrite. A crash loses the open burst,
// never the file, which holds the previous burst whole. Mark an operation
// that writes many keys; a write outside any burst is on disk at return.
class ProfileWriteBurst {
public:
    ProfileWriteBurst();
    ~ProfileWriteBurst();
    ProfileWriteBurst(const ProfileWriteBurst&) = delete;
    ProfileWriteBurst& operator=(const ProfileWriteBurst&) = delete;
};

// Writes every changed file now, inside a burst too: for the points where
// another process may read them next. FALSE when one could not be written;
// its changes stay for the next flush. A normal exit flushes as well.
BOOL FlushProfileWrites();

// Rewrites of profile files this process has made, for the tests.
size_t profile_file_saves();

}  // namespace platform

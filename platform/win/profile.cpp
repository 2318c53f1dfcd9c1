#include "platform/win/profile.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/ini_document.h"
#include "platform/win/last_error.h"
#include "platform/win/paths.h"
#include "platform/win/profile_cache.h"
#include "platform/win/system_folder.h"

namespace platform {
namespace {

// A bare file name names a file of the system folder, as Win32 puts it in
// the Windows directory. Such a file is read from the user's copy when there
// is one and always written to that copy, so a shipped file seeds the
// user's own.
std::string profile_path(LPCSTR file) {
    const std::string name = file ? file : "win.ini";
    if (name.find_first_of("/\\") == std::string::npos)
        return resolve_path(GetWindowsDirectory() + name);
    return resolve_path(name);
}

DWORD copy_string(const std::string& text, char* out, DWORD size) {
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<DWORD>(n);
}

// Names, each NUL-terminated, then one more NUL. When they do not fit the
// list is cut, still double-NUL-terminated, and size - 2 returned.
DWORD copy_list(const std::vector<std::string>& names, char* out, DWORD size) {
    if (size < 2) {
        out[0] = '\0';
        return 0;
    }
    size_t pos = 0;  // stays <= size - 1: each name copied left room for the last NUL
    for (const std::string& name : names) {
        if (pos + name.size() + 1 > size - 1) {
            const size_t room = pos < size - 2 ? size - 2 - pos : 0;
            std::memcpy(out + pos, name.data(), room < name.size() ? room : name.size());
            out[size - 2] = '\0';
            out[size - 1] = '\0';
            return size - 2;
        }
        std::memcpy(out + pos, name.c_str(), name.size() + 1);
        pos += name.size() + 1;
    }
    out[pos] = '\0';
    if (pos == 0)
        out[1] = '\0';
    return static_cast<DWORD>(pos);
}

}  // namespace

ini::LoadResult load_profile_document(LPCSTR file, ini::IniDocument& doc) {
    return profile_cache::read(profile_path(file), [&doc](const ini::IniDocument& cached) { doc = cached; });
}

std::string profile_value_text(const std::string& raw) {
    const size_t begin = raw.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    const size_t end = raw.find_last_not_of(" \t");
    return raw.substr(begin, end - begin + 1);
}

UINT profile_value_int(const std::string& text) {
    size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // Unsigned arithmetic wraps like the 32-bit original instead of
    // overflowing.
    UINT value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
        value = value * 10u + static_cast<UINT>(text[pos] - '0');
    return negative ? 0u - value : value;
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, char* out, DWORD size,
                               LPCSTR file) {
    if (!out || size == 0)
        return 0;
    DWORD copied = 0;
    profile_cache::read(profile_path(file), [&](const ini::IniDocument& doc) {
        if (!section) {
            copied = copy_list(doc.section_names(), out, size);
            return;
        }
        if (!key) {
            copied = doc.has_section(section) ? copy_list(doc.key_names(section), out, size) : copy_list({}, out, size);
            return;
        }
        const auto value = doc.value(section, key);
        copied = copy_string(value ? profile_value_text(*value) : std::string(def ? def : ""), out, size);
    });
    return copied;
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT def, LPCSTR file) {
    if (!section || !key)
        return static_cast<UINT>(def);
    std::optional<std::string> value;
    profile_cache::read(profile_path(file), [&](const ini::IniDocument& doc) { value = doc.value(section, key); });
    if (!value)
        return static_cast<UINT>(def);
    const std::string text = profile_value_text(*value);
    if (text.empty())
        return static_cast<UINT>(def);
    return profile_value_int(text);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    if (!section) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A line break, a '=' in a key or a ']' in a section name would write
    // lines that read back as other keys or sections.
    const std::string section_name = section;
    if (section_name.empty() || ini::has_line_break(section_name) ||
        section_name.find(']') != std::string::npos ||
        (key && (ini::has_line_break(key) || std::strchr(key, '=') || !*key)) ||
        (value && ini::has_line_break(value))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    profile_cache::Change change;
    change.section = section_name;
    if (key)
        change.key = std::string(key);
    if (key && value)
        change.value = std::string(value);
    switch (profile_cache::write(profile_path(file), change)) {
    case profile_cache::WriteResult::Done:
    case profile_cache::WriteResult::Unchanged:
        return TRUE;
    case profile_cache::WriteResult::NoUserFolder:
    case profile_cache::WriteResult::Unreadable:
    case profile_cache::WriteResult::Unwritable:
        break;
    }
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, char* out, DWORD size) {
    return GetPrivateProfileStringA(section, key, def, out, size, "win.ini");
}

UINT GetProfileIntA(LPCSTR section, LPCSTR key, INT def) {
    return GetPrivateProfileIntA(section, key, def, "win.ini");
}

BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value) {
    return WritePrivateProfileStringA(section, key, value, "win.ini");
}

ProfileWriteBurst::ProfileWriteBurst() { profile_cache::begin_burst(); }

ProfileWriteBurst::~ProfileWriteBurst() { profile_cache::end_burst(); }

BOOL FlushProfileWrites() {
    if (profile_cache::flush())
        return TRUE;
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

size_t profile_file_saves() { return profile_cache::saves(); }

}  // namespace platform

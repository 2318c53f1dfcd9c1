#include "platform/win/profile.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/ini_document.h"
#include "platform/win/last_error.h"
#include "platform/win/paths.h"
#include "platform/win/system_folder.h"

namespace platform {
namespace {

// One lock for every profile file: reads and rewrites from several threads
// must not interleave a load with another thread's rename.
std::mutex& profile_mutex() {
    static std::mutex m;
    return m;
}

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

std::string profile_read_path(LPCSTR file) { return read_side_of(profile_path(file)); }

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
    const std::string path = profile_read_path(file);
    std::lock_guard<std::mutex> guard(profile_mutex());
    return doc.load(path);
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
    ini::IniDocument doc;
    load_profile_document(file, doc);
    if (!section)
        return copy_list(doc.section_names(), out, size);
    if (!key) {
        if (!doc.has_section(section))
            return copy_list({}, out, size);
        return copy_list(doc.key_names(section), out, size);
    }
    const auto value = doc.value(section, key);
    if (!value)
        return copy_string(def ? def : "", out, size);
    return copy_string(profile_value_text(*value), out, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT def, LPCSTR file) {
    if (!section || !key)
        return static_cast<UINT>(def);
    ini::IniDocument doc;
    load_profile_document(file, doc);
    const auto value = doc.value(section, key);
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
    std::lock_guard<std::mutex> guard(profile_mutex());
    const std::string path = write_side_of(profile_path(file));
    if (path.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    ini::IniDocument doc;
    const ini::LoadResult loaded = doc.load(profile_read_path(file));
    if (loaded == ini::LoadResult::Failed) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    bool changed = true;
    if (!key)
        changed = doc.erase_section(section_name);
    else if (!value)
        changed = doc.erase_key(section_name, key);
    else
        doc.set_value(section_name, key, value);
    if (!changed)
        return TRUE;
    if (!doc.save(path)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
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

}  // namespace platform

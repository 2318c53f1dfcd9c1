#include "platform/win/registry.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/file_signature.h"
#include "platform/win/ini_document.h"
#include "platform/win/paths.h"
#include "platform/win/system_folder.h"

namespace platform {
namespace {

// Open keys are small ids, far from the predefined roots' 0x8000000x.
constexpr uintptr_t kFirstKeyId = 0x10000;

struct Store {
    std::mutex mutex;
    std::map<uintptr_t, std::string> open_keys;  // id → full key path
    uintptr_t next_id = kFirstKeyId;
    // The file as last parsed, reused while the file is unchanged, so that
    // readers that open many keys do not parse it for every call.
    ini::IniDocument cached;
    std::string cached_path;
    FileSignature cached_signature;
    bool cache_valid = false;
    size_t loads = 0;
    // Inside a write batch, changes stay in the cached document and are
    // saved once, when the outermost batch ends.
    int batch_depth = 0;
    bool batch_dirty = false;
    size_t saves = 0;
};

Store& store() {
    static Store s;
    return s;
}

// The store is read from the user's copy when there is one, else from the
// copy shipped in the system folder; save_document always writes the user's.
std::string registry_file() { return read_side_of(resolve_path(GetWindowsDirectory() + "registry.ini")); }

// Brings the cached document up to the file, parsing it again only when
// the file changed since it was parsed. The signature is taken before the
// parse, so a change that lands during it is seen at the next call. Caller
// holds the store's mutex.
ini::LoadResult refresh_cache(Store& s, const std::string& file) {
    if (s.batch_depth > 0 && s.cache_valid && s.cached_path == file)
        return ini::LoadResult::Loaded;
    const FileSignature sig = signature_of(file);
    if (s.cache_valid && s.cached_path == file && s.cached_signature == sig)
        return sig.exists ? ini::LoadResult::Loaded : ini::LoadResult::Missing;
    s.cache_valid = false;
    ++s.loads;
    const ini::LoadResult result = s.cached.load(file);
    if (result == ini::LoadResult::Failed) {
        s.cached = ini::IniDocument();
        return result;
    }
    s.cached_path = file;
    s.cached_signature = sig;
    s.cache_valid = true;
    return result;
}

// The document a call that changes the file edits: inside a batch the
// cached document itself, else a copy of it in scratch. Null when the file
// cannot be read.
ini::IniDocument* edit_document(Store& s, const std::string& file, ini::IniDocument& scratch) {
    if (refresh_cache(s, file) == ini::LoadResult::Failed)
        return nullptr;
    if (s.batch_depth > 0)
        return &s.cached;
    scratch = s.cached;
    return &scratch;
}

// The document for a call that only reads: the cache itself; empty when
// the file cannot be read.
const ini::IniDocument& read_document(Store& s, const std::string& file) {
    refresh_cache(s, file);
    return s.cached;
}

// Saves a changed document, which then stands for the file it was saved
// as; a failed save leaves the next call to parse the file again.
bool save_document(Store& s, ini::IniDocument& doc, const std::string& file) {
    if (s.batch_depth > 0 && &doc == &s.cached) {
        s.batch_dirty = true;
        return true;
    }
    s.cache_valid = false;
    ++s.saves;
    const std::string target = write_side_of(file);
    if (target.empty() || !doc.save(target))
        return false;
    s.cached = std::move(doc);
    s.cached_path = target;
    s.cached_signature = signature_of(target);
    s.cache_valid = s.cached_signature.exists;
    return true;
}

std::optional<std::string> root_name(HKEY key) {
    if (key == HKEY_CLASSES_ROOT)
        return std::string("HKEY_CLASSES_ROOT");
    if (key == HKEY_CURRENT_USER)
        return std::string("HKEY_CURRENT_USER");
    if (key == HKEY_LOCAL_MACHINE)
        return std::string("HKEY_LOCAL_MACHINE");
    if (key == HKEY_USERS)
        return std::string("HKEY_USERS");
    return std::nullopt;
}

// Caller holds the store's mutex.
std::optional<std::string> key_path(Store& s, HKEY key) {
    if (auto root = root_name(key))
        return root;
    auto it = s.open_keys.find(reinterpret_cast<uintptr_t>(key));
    if (it == s.open_keys.end())
        return std::nullopt;
    return it->second;
}

// Splits a sub-key at backslashes, dropping empty parts. False when a part
// holds a control character, which would break the store's line structure.
bool split_sub_key(LPCSTR sub_key, std::vector<std::string>& parts) {
    parts.clear();
    if (!sub_key)
        return true;
    std::string part;
    for (const char* p = sub_key;; ++p) {
        if (*p == '\\' || *p == '\0') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
            if (*p == '\0')
                return true;
            continue;
        }
        if (static_cast<unsigned char>(*p) < 0x20)
            return false;
        part += *p;
    }
}

// The spelling a path already has in the store, part by part, so that a key
// opened in another case still lists and deletes as one key.
std::string canonical_child(const ini::IniDocument& doc, const std::string& parent,
                            const std::string& part) {
    const std::string path = parent + "\\" + part;
    if (auto stored = doc.stored_section_name(path))
        return *stored;
    return path;
}

bool is_child_of(const std::string& name, const std::string& parent) {
    if (name.size() <= parent.size() + 1 || name[parent.size()] != '\\')
        return false;
    if (!equals_ignore_case(name.substr(0, parent.size()), parent))
        return false;
    return name.find('\\', parent.size() + 1) == std::string::npos;
}

std::vector<std::string> children(const ini::IniDocument& doc, const std::string& parent) {
    std::vector<std::string> names;
    for (const std::string& section : doc.section_names()) {
        if (is_child_of(section, parent))
            names.push_back(section.substr(parent.size() + 1));
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                return std::tolower(static_cast<unsigned char>(x)) <
                       std::tolower(static_cast<unsigned char>(y));
            });
    });
    return names;
}

// The shell-folder keys are answered from the documents folder, so "Personal"
// exists without being written.
bool is_shell_folders_key(const std::string& path) {
    const size_t slash = path.rfind('\\');
    if (slash == std::string::npos)
        return false;
    const std::string last = path.substr(slash + 1);
    return equals_ignore_case(last, "Shell Folders") || equals_ignore_case(last, "User Shell Folders");
}

char hex_digit(unsigned value) { return "0123456789ABCDEF"[value & 0xF]; }

std::string percent(unsigned char c) {
    return std::string{'%', hex_digit(c >> 4), hex_digit(c)};
}

// Value names and text data are percent-escaped where a raw character would
// change how the line reads back.
std::string encode_name(const std::string& name) {
    if (name.empty())
        return "@";
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool edge_blank = (c == ' ' || c == '\t') && (i == 0 || i + 1 == name.size());
        const bool lead = i == 0 && (c == '@' || c == '[' || c == ';');
        if (c == '%' || c == '=' || c < 0x20 || c == 0x7F || edge_blank || lead)
            out += percent(c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

std::string encode_text(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '%' || c < 0x20 || c == 0x7F)
            out += percent(c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string decode_text(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
            hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string encode_hex(const BYTE* data, DWORD size) {
    std::string out;
    for (DWORD i = 0; i < size; ++i) {
        out += hex_digit(data[i] >> 4);
        out += hex_digit(data[i]);
    }
    return out;
}

bool decode_hex(const std::string& text, std::vector<BYTE>& out) {
    if (text.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = hex_value(text[i]);
        const int lo = hex_value(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<BYTE>(hi * 16 + lo));
    }
    return true;
}

// "type:data", type as a number; text types carry escaped text, the rest hex.
std::string encode_value(DWORD type, const std::vector<BYTE>& data) {
    std::string out = std::to_string(type) + ":";
    if (type == REG_SZ || type == REG_EXPAND_SZ)
        return out + encode_text(std::string(data.begin(), data.end()));
    return out + encode_hex(data.data(), static_cast<DWORD>(data.size()));
}

bool decode_value(const std::string& raw, DWORD& type, std::vector<BYTE>& data) {
    const size_t colon = raw.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    type = 0;
    for (size_t i = 0; i < colon; ++i) {
        if (raw[i] < '0' || raw[i] > '9')
            return false;
        type = type * 10 + static_cast<DWORD>(raw[i] - '0');
    }
    const std::string body = raw.substr(colon + 1);
    data.clear();
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        const std::string text = decode_text(body);
        data.assign(text.begin(), text.end());
        data.push_back(0);
        return true;
    }
    return decode_hex(body, data);
}

HKEY register_key(Store& s, const std::string& path) {
    const uintptr_t id = s.next_id;
    s.next_id += 4;
    s.open_keys[id] = path;
    return reinterpret_cast<HKEY>(id);
}

}  // namespace

LONG RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR key_class, DWORD options,
                     REGSAM access, const void* security, HKEY* result, DWORD* disposition) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    const auto base = key_path(s, key);
    if (!base)
        return ERROR_INVALID_HANDLE;
    std::vector<std::string> parts;
    if (!split_sub_key(sub_key, parts))
        return ERROR_INVALID_PARAMETER;

    const std::string file = registry_file();
    if (refresh_cache(s, file) == ini::LoadResult::Failed)
        return ERROR_ACCESS_DENIED;
    // Opening a key that exists reads the cached document; only a new key
    // takes a copy to change and save.
    std::string path = *base;
    bool exists = true;
    for (const std::string& part : parts) {
        path = canonical_child(s.cached, path, part);
        exists = exists && s.cached.has_section(path);
    }
    const bool created = !exists;
    if (created) {
        ini::IniDocument scratch;
        ini::IniDocument* doc = edit_document(s, file, scratch);
        if (!doc)
            return ERROR_ACCESS_DENIED;
        path = *base;
        for (const std::string& part : parts) {
            path = canonical_child(*doc, path, part);
            if (!doc->has_section(path))
                doc->add_section(path);
        }
        if (!save_document(s, *doc, file))
            return ERROR_ACCESS_DENIED;
    }
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = register_key(s, path);
    return ERROR_SUCCESS;
}

LONG RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD options, REGSAM access, HKEY* result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    const auto base = key_path(s, key);
    if (!base)
        return ERROR_INVALID_HANDLE;
    std::vector<std::string> parts;
    if (!split_sub_key(sub_key, parts))
        return ERROR_INVALID_PARAMETER;
    if (refresh_cache(s, registry_file()) == ini::LoadResult::Failed)
        return ERROR_ACCESS_DENIED;
    const ini::IniDocument& doc = s.cached;
    std::string path = *base;
    for (const std::string& part : parts)
        path = canonical_child(doc, path, part);
    if (!parts.empty() && !doc.has_section(path) && !is_shell_folders_key(path))
        return ERROR_FILE_NOT_FOUND;
    *result = register_key(s, path);
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR value_name, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* data_size) {
    if (data && !data_size)
        return ERROR_INVALID_PARAMETER;
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    const auto path = key_path(s, key);
    if (!path)
        return ERROR_INVALID_HANDLE;
    const ini::IniDocument& doc = read_document(s, registry_file());
    const std::string name = value_name ? value_name : "";

    DWORD stored_type = REG_NONE;
    std::vector<BYTE> bytes;
    const auto raw = doc.value(*path, encode_name(name));
    if (raw) {
        if (!decode_value(*raw, stored_type, bytes))
            return ERROR_FILE_NOT_FOUND;
    } else if (is_shell_folders_key(*path) && equals_ignore_case(name, "Personal")) {
        std::string folder = documents_folder();
        if (folder.size() > 1 && has_trailing_separator(folder))
            folder.pop_back();
        stored_type = REG_SZ;
        bytes.assign(folder.begin(), folder.end());
        bytes.push_back(0);
    } else {
        return ERROR_FILE_NOT_FOUND;
    }

    if (type)
        *type = stored_type;
    const DWORD needed = static_cast<DWORD>(bytes.size());
    if (!data_size)
        return ERROR_SUCCESS;
    if (!data) {
        *data_size = needed;
        return ERROR_SUCCESS;
    }
    if (*data_size < needed) {
        *data_size = needed;
        return ERROR_MORE_DATA;
    }
    if (needed)
        std::memcpy(data, bytes.data(), needed);
    *data_size = needed;
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR value_name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD data_size) {
    if (!data && data_size != 0)
        return ERROR_INVALID_PARAMETER;
    std::vector<BYTE> bytes;
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        // The text runs to its NUL or to data_size, whichever comes first.
        DWORD length = 0;
        while (length < data_size && data[length] != 0)
            ++length;
        bytes.assign(data, data + length);
        break;
    }
    case REG_DWORD:
        // Fewer than four bytes would have the reader overrun the caller's data.
        if (data_size < 4)
            return ERROR_INVALID_PARAMETER;
        bytes.assign(data, data + 4);
        break;
    default:
        if (data_size)
            bytes.assign(data, data + data_size);
        break;
    }
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    const auto path = key_path(s, key);
    if (!path)
        return ERROR_INVALID_HANDLE;
    ini::IniDocument scratch;
    const std::string file = registry_file();
    ini::IniDocument* doc = edit_document(s, file, scratch);
    if (!doc)
        return ERROR_ACCESS_DENIED;
    doc->set_value(*path, encode_name(value_name ? value_name : ""), encode_value(type, bytes));
    return save_document(s, *doc, file) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD name_size) {
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    const auto path = key_path(s, key);
    if (!path)
        return ERROR_INVALID_HANDLE;
    const ini::IniDocument& doc = read_document(s, registry_file());
    const std::vector<std::string> names = children(doc, *path);
    if (index >= names.size())
        return ERROR_NO_MORE_ITEMS;
    const std::string& child = names[index];
    if (!name || name_size <= child.size())
        return ERROR_MORE_DATA;
    std::memcpy(name, child.c_str(), child.size() + 1);
    return ERROR_SUCCESS;
}

LONG RegDeleteKeyA(HKEY key, LPCSTR sub_key) {
    std::vector<std::string> parts;
    if (!sub_key || !split_sub_key(sub_key, parts) || parts.empty())
        return ERROR_INVALID_PARAMETER;
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    const auto base = key_path(s, key);
    if (!base)
        return ERROR_INVALID_HANDLE;
    ini::IniDocument scratch;
    const std::string file = registry_file();
    ini::IniDocument* doc = edit_document(s, file, scratch);
    if (!doc)
        return ERROR_ACCESS_DENIED;
    std::string path = *base;
    for (const std::string& part : parts)
        path = canonical_child(*doc, path, part);
    if (!doc->has_section(path))
        return ERROR_FILE_NOT_FOUND;
    if (!children(*doc, path).empty())
        return ERROR_ACCESS_DENIED;
    doc->erase_section(path);
    return save_document(s, *doc, file) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RegDeleteValueA(HKEY key, LPCSTR value_name) {
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    const auto path = key_path(s, key);
    if (!path)
        return ERROR_INVALID_HANDLE;
    ini::IniDocument scratch;
    const std::string file = registry_file();
    ini::IniDocument* doc = edit_document(s, file, scratch);
    if (!doc)
        return ERROR_ACCESS_DENIED;
    if (!doc->erase_key(*path, encode_name(value_name ? value_name : "")))
        return ERROR_FILE_NOT_FOUND;
    return save_document(s, *doc, file) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RegCloseKey(HKEY key) {
    if (root_name(key))
        return ERROR_SUCCESS;
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.open_keys.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS
                                                                : ERROR_INVALID_HANDLE;
}

RegistryWriteBatch::RegistryWriteBatch() {
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    ++s.batch_depth;
}

RegistryWriteBatch::~RegistryWriteBatch() {
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (--s.batch_depth > 0 || !s.batch_dirty)
        return;
    s.batch_dirty = false;
    // The batch's changes are in the cached document; a failed save leaves
    // the file as it was before the batch, and the next call reads it.
    ini::IniDocument doc = std::move(s.cached);
    const std::string file = s.cached_path;
    s.cache_valid = false;
    static_cast<void>(save_document(s, doc, file));
}

size_t registry_file_saves() {
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.saves;
}

size_t registry_file_loads() {
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.loads;
}

size_t registry_open_key_count() {
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.open_keys.size();
}

}  // namespace platform

// The registry as a file-backed store: registry.ini in the system folder,
// one section per key ("HKEY_LOCAL_MACHINE\Software\..."), one line per
// value. Key and value names ignore case; keys keep the case they were
// created with. Calls return Win32 error codes.
#pragma once

#include "platform/win/types.h"

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003u)

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u

#define REG_OPTION_NON_VOLATILE 0u
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu

namespace platform {

// Opens sub_key under key, creating it and its parents when missing.
// disposition (may be null) receives REG_CREATED_NEW_KEY or
// REG_OPENED_EXISTING_KEY.
LONG RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR key_class, DWORD options,
                     REGSAM access, const void* security, HKEY* result, DWORD* disposition);
// ERROR_FILE_NOT_FOUND when the key does not exist. A null or empty sub_key
// opens key itself again.
LONG RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD options, REGSAM access, HKEY* result);
// With data null, reports the size in *data_size. A buffer too small gives
// ERROR_MORE_DATA and the size needed. REG_SZ sizes count the NUL.
LONG RegQueryValueExA(HKEY key, LPCSTR value_name, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* data_size);
// REG_SZ, REG_EXPAND_SZ, REG_DWORD (4 bytes) and REG_BINARY.
LONG RegSetValueExA(HKEY key, LPCSTR value_name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD data_size);
// The index-th direct sub-key's name; ERROR_NO_MORE_ITEMS past the end,
// ERROR_MORE_DATA when name_size is too small.
LONG RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD name_size);
// Deletes sub_key and its values. A key that still has sub-keys is refused
// with ERROR_ACCESS_DENIED.
LONG RegDeleteKeyA(HKEY key, LPCSTR sub_key);
// Deletes one value; ERROR_FILE_NOT_FOUND when it does not exist.
LONG RegDeleteValueA(HKEY key, LPCSTR value_name);
LONG RegCloseKey(HKEY key);

// Test hook: keys open now (predefined roots not counted).
size_t registry_open_key_count();
// Test hook: times the store has parsed registry.ini. The store keeps the
// parsed file while the file is unchanged.
size_t registry_file_loads();
size_t registry_file_saves();

// While one lives (on any thread), the store's writes change its parsed
// file and save it once, when the outermost batch ends, instead of at every
// call: for writers of many values at once. Reads in between see the
// changes; the file itself is not read again until the batch ends.
class RegistryWriteBatch {
public:
    RegistryWriteBatch();
    ~RegistryWriteBatch();
    RegistryWriteBatch(const RegistryWriteBatch&) = delete;
    RegistryWriteBatch& operator=(const RegistryWriteBatch&) = delete;
};

}  // namespace platform

#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win/temp_system_folder.h"

namespace {

TEST(Registry, CreateSetQueryRoundTrip) {
    platform::TempSystemFolder folder;
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(platform::RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Nelo\\Ventora", 0, nullptr,
                                        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                        &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);

    const char text[] = "C:\\Color\\  ";
    const DWORD number = 0x1A2B3C4D;
    const BYTE blob[] = {0x00, 0x0A, 0xFF, 0x25, 0x3D};
    EXPECT_EQ(platform::RegSetValueExA(key, "Default Path", 0, REG_SZ,
                                       reinterpret_cast<const BYTE*>(text), sizeof text),
              ERROR_SUCCESS);
    EXPECT_EQ(platform::RegSetValueExA(key, "NegativeSettings", 0, REG_DWORD,
                                       reinterpret_cast<const BYTE*>(&number), 4),
              ERROR_SUCCESS);
    EXPECT_EQ(platform::RegSetValueExA(key, "a=b", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    EXPECT_EQ(platform::RegCloseKey(key), ERROR_SUCCESS);

    ASSERT_EQ(platform::RegCreateKeyExA(HKEY_LOCAL_MACHINE, "software\\NELO\\ventora", 0, nullptr, 0,
                                        KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

    DWORD type = 0;
    char out[32];
    DWORD size = sizeof out;
    ASSERT_EQ(platform::RegQueryValueExA(key, "DEFAULT PATH", nullptr, &type,
                                         reinterpret_cast<BYTE*>(out), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, sizeof text);
    EXPECT_STREQ(out, text);

    DWORD read_number = 0;
    size = sizeof read_number;
    ASSERT_EQ(platform::RegQueryValueExA(key, "NegativeSettings", nullptr, &type,
                                         reinterpret_cast<BYTE*>(&read_number), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(read_number, number);

    BYTE read_blob[8] = {};
    size = 2;
    EXPECT_EQ(platform::RegQueryValueExA(key, "a=b", nullptr, &type, read_blob, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof blob);
    size = sizeof read_blob;
    ASSERT_EQ(platform::RegQueryValueExA(key, "a=b", nullptr, &type, read_blob, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(0, std::memcmp(read_blob, blob, sizeof blob));

    size = 0;
    EXPECT_EQ(platform::RegQueryValueExA(key, "Absent", nullptr, &type, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(platform::RegSetValueExA(key, "Short", 0, REG_DWORD, blob, 2), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(platform::RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(platform::RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST(Registry, OpenEnumerateAndDelete) {
    platform::TempSystemFolder folder;
    HKEY key = nullptr;
    EXPECT_EQ(platform::RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nelo", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    for (const char* name : {"Software\\Nelo\\Zeta", "Software\\Nelo\\alpha", "Software\\Nelo\\Mid\\Deep"}) {
        HKEY created = nullptr;
        ASSERT_EQ(platform::RegCreateKeyExA(HKEY_CURRENT_USER, name, 0, nullptr, 0, KEY_ALL_ACCESS,
                                            nullptr, &created, nullptr),
                  ERROR_SUCCESS);
        platform::RegCloseKey(created);
    }
    ASSERT_EQ(platform::RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\nelo", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    char name[16];
    std::string names;
    DWORD index = 0;
    while (platform::RegEnumKeyA(key, index, name, sizeof name) == ERROR_SUCCESS) {
        names += std::string(name) + ",";
        ++index;
    }
    EXPECT_EQ(names, "alpha,Mid,Zeta,");
    EXPECT_EQ(platform::RegEnumKeyA(key, 3, name, sizeof name), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(platform::RegEnumKeyA(key, 0, name, 3), ERROR_MORE_DATA);

    EXPECT_EQ(platform::RegDeleteKeyA(key, "Mid"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(platform::RegDeleteKeyA(key, "Mid\\Deep"), ERROR_SUCCESS);
    EXPECT_EQ(platform::RegDeleteKeyA(key, "mid"), ERROR_SUCCESS);
    EXPECT_EQ(platform::RegDeleteKeyA(key, "Mid"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(platform::RegEnumKeyA(key, 2, name, sizeof name), ERROR_NO_MORE_ITEMS);
    // The machine root is a separate tree.
    HKEY other = nullptr;
    EXPECT_EQ(platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Nelo", 0, KEY_READ, &other),
              ERROR_FILE_NOT_FOUND);
    platform::RegCloseKey(key);
}

TEST(Registry, PersonalFolderIsAnsweredFromTheDocumentsFolder) {
    platform::TempSystemFolder folder;
    const char* saved = std::getenv("XDG_DOCUMENTS_DIR");
    const std::string saved_value = saved ? saved : "";
    ::setenv("XDG_DOCUMENTS_DIR", "/home/tester/Papers", 1);
    HKEY key = nullptr;
    ASSERT_EQ(platform::RegOpenKeyExA(HKEY_CURRENT_USER,
                                      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                      0, KEY_READ, &key),
              ERROR_SUCCESS);
    char out[64];
    DWORD size = sizeof out;
    DWORD type = 0;
    EXPECT_EQ(platform::RegQueryValueExA(key, "Personal", nullptr, &type, reinterpret_cast<BYTE*>(out), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(out, "/home/tester/Papers");
    platform::RegCloseKey(key);
    if (saved)
        ::setenv("XDG_DOCUMENTS_DIR", saved_value.c_str(), 1);
    else
        ::unsetenv("XDG_DOCUMENTS_DIR");
}

}  // namespace

namespace {

DWORD query_dword(const char* sub_key, const char* name) {
    HKEY key = nullptr;
    if (platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, sub_key, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0xFFFFFFFFu;
    DWORD value = 0xFFFFFFFFu;
    DWORD size = sizeof value;
    if (platform::RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
        ERROR_SUCCESS)
        value = 0xFFFFFFFFu;
    platform::RegCloseKey(key);
    return value;
}

// Readers that open many keys read the parsed file while it is unchanged,
// and see a change made behind the store's back at once.
TEST(RegistryCache, UnchangedFileIsNotParsedAgain) {
    platform::TempSystemFolder folder;
    HKEY key = nullptr;
    ASSERT_EQ(platform::RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Cache", 0, nullptr, 0, KEY_ALL_ACCESS,
                                        nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD seven = 7;
    ASSERT_EQ(platform::RegSetValueExA(key, "Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), 4),
              ERROR_SUCCESS);
    platform::RegCloseKey(key);
    ASSERT_EQ(query_dword("Software\\Cache", "Value"), 7u);
    const size_t loads = platform::registry_file_loads();
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(query_dword("Software\\Cache", "Value"), 7u);
    HKEY again = nullptr;
    ASSERT_EQ(platform::RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Cache", 0, nullptr, 0, KEY_ALL_ACCESS,
                                        nullptr, &again, nullptr),
              ERROR_SUCCESS);
    platform::RegCloseKey(again);
    EXPECT_EQ(platform::registry_file_loads(), loads);

    // Another process's store rewrites the file (a new file renamed into
    // place, as every store saves): the next read parses it.
    std::ofstream(folder.user_path() + "registry.new") << "[HKEY_LOCAL_MACHINE\\Software\\Cache]\nValue=4:09000000\n";
    ASSERT_EQ(std::rename((folder.user_path() + "registry.new").c_str(), (folder.user_path() + "registry.ini").c_str()),
              0);
    EXPECT_EQ(query_dword("Software\\Cache", "Value"), 9u);
    EXPECT_EQ(platform::registry_file_loads(), loads + 1);
    // And a file that goes away takes its keys with it.
    ASSERT_EQ(std::remove((folder.user_path() + "registry.ini").c_str()), 0);
    EXPECT_EQ(query_dword("Software\\Cache", "Value"), 0xFFFFFFFFu);
}

// A new system folder is another file, whatever the old one held.
TEST(RegistryCache, AnotherFolderIsAnotherFile) {
    {
        platform::TempSystemFolder first;
        ASSERT_TRUE(first.write_file("registry.ini", "[HKEY_LOCAL_MACHINE\\Software\\Cache]\nValue=4:05000000\n"));
        EXPECT_EQ(query_dword("Software\\Cache", "Value"), 5u);
    }
    platform::TempSystemFolder second;
    EXPECT_EQ(query_dword("Software\\Cache", "Value"), 0xFFFFFFFFu);
}

}  // namespace

namespace {

// A batch of writes is saved once at its end; reads inside it see them.
TEST(RegistryCache, WriteBatchesSaveOnce) {
    platform::TempSystemFolder folder;
    const size_t saves = platform::registry_file_saves();
    {
        platform::RegistryWriteBatch batch;
        HKEY key = nullptr;
        ASSERT_EQ(platform::RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Batch\\Inner", 0, nullptr, 0,
                                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        for (DWORD i = 0; i < 50; ++i) {
            const std::string name = "Value" + std::to_string(i);
            ASSERT_EQ(platform::RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4),
                      ERROR_SUCCESS);
        }
        platform::RegCloseKey(key);
        EXPECT_EQ(query_dword("Software\\Batch\\Inner", "Value49"), 49u);
        EXPECT_EQ(platform::registry_file_saves(), saves);
    }
    EXPECT_EQ(platform::registry_file_saves(), saves + 1);
    EXPECT_EQ(query_dword("Software\\Batch\\Inner", "Value7"), 7u);
    std::ifstream file(folder.user_path() + "registry.ini");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Value49=4:31000000"), std::string::npos);
}

// A store shipped in the system folder answers until the user changes a
// value; the change lands in the user's copy, which keeps the shipped keys.
TEST(RegistryFolders, ShippedStoreSeedsTheUsersCopy) {
    platform::TempSystemFolder folder;
    const std::string shipped = "[HKEY_LOCAL_MACHINE\\Software\\Cache]\nValue=4:05000000\nOther=4:06000000\n";
    ASSERT_TRUE(folder.write_file("registry.ini", shipped));
    EXPECT_EQ(query_dword("Software\\Cache", "Value"), 5u);
    HKEY key = nullptr;
    ASSERT_EQ(platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Cache", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    const DWORD eight = 8;
    ASSERT_EQ(platform::RegSetValueExA(key, "Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&eight), 4),
              ERROR_SUCCESS);
    platform::RegCloseKey(key);
    EXPECT_EQ(query_dword("Software\\Cache", "Value"), 8u);
    EXPECT_EQ(query_dword("Software\\Cache", "Other"), 6u);
    std::ifstream system_copy(folder.path() + "registry.ini");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(system_copy)), std::istreambuf_iterator<char>()), shipped);
    std::ifstream user_copy(folder.user_path() + "registry.ini");
    const std::string text((std::istreambuf_iterator<char>(user_copy)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Value=4:08000000"), std::string::npos) << text;
    EXPECT_NE(text.find("Other=4:06000000"), std::string::npos) << text;
}

}  // namespace

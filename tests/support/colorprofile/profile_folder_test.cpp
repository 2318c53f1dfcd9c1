// The profile folder for each platform kind the version gives.
#include "support/colorprofile/profile_folder.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/win/profile.h"
#include "platform/win/registry.h"
#include "platform/win/system_info.h"
#include "platform/win/temp_system_folder.h"

namespace {

OSVERSIONINFOA version(DWORD major, DWORD minor, DWORD platform_id) {
    OSVERSIONINFOA v{};
    v.dwOSVersionInfoSize = sizeof v;
    v.dwMajorVersion = major;
    v.dwMinorVersion = minor;
    v.dwBuildNumber = 950;
    v.dwPlatformId = platform_id;
    return v;
}

class ProfileFolder : public testing::Test {
protected:
    void TearDown() override { platform::set_version_override(nullptr); }
    void set_registry(const char* path) {
        HKEY key = nullptr;
        ASSERT_EQ(platform::RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\LORVANE\\ICC Profiles", 0, nullptr, 0,
                                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(platform::RegSetValueExA(key, "Default Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                                           static_cast<DWORD>(std::strlen(path) + 1)),
                  ERROR_SUCCESS);
        platform::RegCloseKey(key);
    }
    platform::TempSystemFolder m_folder;
};

TEST_F(ProfileFolder, KindsFromTheVersion) {
    struct Case {
        const char* name;
        OSVERSIONINFOA v;
        int kind;
    };
    const Case cases[] = {
        {"NT", version(5, 0, 2), 1},
        {"Windows 95", version(4, 0, 1), 2},
        {"Win32s", version(3, 10, 0), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::set_version_override(&c.v);
        EXPECT_EQ(colorprofile::platform_kind(), c.kind);
    }
}

TEST_F(ProfileFolder, EachKindReadsItsOwnPlace) {
    const std::string system = m_folder.path();
    // Nothing set: kinds 1 and 2 fall back to the colour folder, kind 3 to
    // nothing.
    EXPECT_EQ(colorprofile::profile_folder(), system + "\\color");
    const OSVERSIONINFOA win32s = version(3, 10, 0);
    platform::set_version_override(&win32s);
    EXPECT_EQ(colorprofile::profile_folder(), "");
    EXPECT_EQ(colorprofile::profile_pattern(), "\\*.icm");

    ASSERT_TRUE(platform::WritePrivateProfileStringA("ICC Profiles", "DefaultPath", "D:\\ini profiles", "kpcms.ini"));
    set_registry("E:\\registry profiles");
    EXPECT_EQ(colorprofile::profile_folder(), "D:\\ini profiles");  // kind 3: the ini file alone
    const OSVERSIONINFOA win95 = version(4, 0, 1);
    platform::set_version_override(&win95);
    EXPECT_EQ(colorprofile::profile_folder(), "E:\\registry profiles");
    platform::set_version_override(nullptr);
    EXPECT_EQ(colorprofile::profile_pattern(), "E:\\registry profiles\\*.icm");
    HKEY key = nullptr;
    ASSERT_EQ(platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\LORVANE\\ICC Profiles", 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    platform::RegDeleteValueA(key, "Default Path");
    platform::RegCloseKey(key);
    EXPECT_EQ(colorprofile::profile_folder(), "D:\\ini profiles");  // NT without the value: the ini file
}

}  // namespace

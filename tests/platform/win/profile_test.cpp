#include "platform/win/profile.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/system_folder.h"
#include "platform/win/temp_system_folder.h"
#include "tests/platform/win/file_text.h"

namespace {

using platform_test::read_file;

const char kIni[] =
    "; settings\r\n"
    "[NeloScanner]\r\n"
    "LLMODULE =QVScsi.dll\r\n"
    "Depth =  24  \r\n"
    "Count=12x\r\n"
    "Minus=-7\r\n"
    "Word=x\r\n"
    "Empty=\r\n"
    "\r\n"
    "[Other]\n"
    "Key=second\n";

struct ReadCase {
    const char* section;
    const char* key;
    const char* expected;
};

TEST(PrivateProfileString, ReadsByTheWindowsRules) {
    platform::TempSystemFolder folder;
    ASSERT_TRUE(folder.write_file("Nelo.ini", kIni));
    const std::string file = folder.path() + "Nelo.ini";
    const ReadCase cases[] = {
        {"NeloScanner", "LLMODULE ", "QVScsi.dll"},  // the key keeps its blank
        {"NeloScanner", "LLMODULE", "<def>"},        // so the bare name misses
        {"neloscanner", "llmodule ", "QVScsi.dll"},  // names ignore case
        {"NeloScanner", "Depth ", "24"},             // values are trimmed
        {"NeloScanner", "Empty", ""},
        {"Other", "Key", "second"},                  // LF lines read like CRLF
        {"Missing", "Key", "<def>"},
        {"NeloScanner", "Missing", "<def>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.section << "] '" << c.key << "'");
        char out[64];
        const DWORD n = platform::GetPrivateProfileStringA(c.section, c.key, "<def>", out,
                                                           sizeof out, file.c_str());
        EXPECT_STREQ(out, c.expected);
        EXPECT_EQ(n, std::string(c.expected).size());
    }
}

TEST(PrivateProfileString, MissingFileGivesTheDefault) {
    platform::TempSystemFolder folder;
    char out[16] = "junk";
    EXPECT_EQ(platform::GetPrivateProfileStringA("A", "B", "dflt", out, sizeof out,
                                                 (folder.path() + "none.ini").c_str()),
              4u);
    EXPECT_STREQ(out, "dflt");
}

TEST(PrivateProfileString, CopiesAtMostSizeMinusOne) {
    platform::TempSystemFolder folder;
    ASSERT_TRUE(folder.write_file("t.ini", "[S]\nK=abcdefghij\n"));
    char out[8];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(platform::GetPrivateProfileStringA("S", "K", "", out, 5, (folder.path() + "t.ini").c_str()),
              4u);
    EXPECT_STREQ(out, "abcd");
    EXPECT_EQ(out[5], '#');  // nothing written past size
}

TEST(PrivateProfileString, BareNameAndOtherCaseAndBackslashesResolve) {
    platform::TempSystemFolder folder;
    ASSERT_TRUE(folder.write_file("Sub/Nelo.INI", "[S]\nK=v\n"));
    char out[8];
    platform::GetPrivateProfileStringA("S", "K", "", out, sizeof out,
                                       (folder.path() + "sub\\nelo.ini").c_str());
    EXPECT_STREQ(out, "v");
    ASSERT_TRUE(folder.write_file("Bare.ini", "[S]\nK=w\n"));
    platform::GetPrivateProfileStringA("S", "K", "", out, sizeof out, "bare.ini");
    EXPECT_STREQ(out, "w");
}

TEST(PrivateProfileString, EnumeratesSectionsAndKeys) {
    platform::TempSystemFolder folder;
    ASSERT_TRUE(folder.write_file("e.ini", "[First]\nA=1\nBb=2\n[Second]\nC=3\n"));
    const std::string file = folder.path() + "e.ini";
    char out[32];
    DWORD n = platform::GetPrivateProfileStringA(nullptr, nullptr, "", out, sizeof out, file.c_str());
    EXPECT_EQ(std::string(out, n + 1), std::string("First\0Second\0", 14));
    EXPECT_EQ(out[n], '\0');
    n = platform::GetPrivateProfileStringA("first", nullptr, "", out, sizeof out, file.c_str());
    EXPECT_EQ(std::string(out, n + 1), std::string("A\0Bb\0", 6));
    // A list too long for the buffer is cut and still ends in two NULs.
    n = platform::GetPrivateProfileStringA(nullptr, nullptr, "", out, 9, file.c_str());
    EXPECT_EQ(n, 7u);
    EXPECT_EQ(std::string(out, 9), std::string("First\0S\0\0", 9));
}

struct IntCase {
    const char* key;
    UINT expected;
};

TEST(PrivateProfileInt, ParsesSignAndLeadingDigits) {
    platform::TempSystemFolder folder;
    ASSERT_TRUE(folder.write_file("Nelo.ini", kIni));
    const std::string file = folder.path() + "Nelo.ini";
    const IntCase cases[] = {
        {"Depth ", 24},
        {"Count", 12},
        {"Minus", static_cast<UINT>(-7)},
        {"Word", 0},
        {"Empty", static_cast<UINT>(-32766)},
        {"Missing", static_cast<UINT>(-32766)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(platform::GetPrivateProfileIntA("NeloScanner", c.key, -32766, file.c_str()),
                  c.expected);
    }
}

TEST(WritePrivateProfileString, ReplacesInPlaceAndKeepsOrder) {
    platform::TempSystemFolder folder;
    ASSERT_TRUE(folder.write_file("w.ini", "; top\n[S]\nA=1\nB=2\n\n[T]\nC=3\n"));
    const std::string file = folder.path() + "w.ini";
    EXPECT_TRUE(platform::WritePrivateProfileStringA("s", "a", "9", file.c_str()));
    EXPECT_TRUE(platform::WritePrivateProfileStringA("S", "New", "n", file.c_str()));
    EXPECT_TRUE(platform::WritePrivateProfileStringA("U", "D", "4", file.c_str()));
    EXPECT_EQ(read_file(folder.user_path() + "w.ini"), "; top\n[S]\na=9\nB=2\nNew=n\n\n[T]\nC=3\n\n[U]\nD=4\n");
}

TEST(WritePrivateProfileString, NullValueDeletesKeyAndNullKeyTheSection) {
    platform::TempSystemFolder folder;
    ASSERT_TRUE(folder.write_file("d.ini", "[S]\r\nA=1\r\nB=2\r\n[T]\r\nC=3\r\n"));
    const std::string file = folder.path() + "d.ini";
    EXPECT_TRUE(platform::WritePrivateProfileStringA("S", "A", nullptr, file.c_str()));
    EXPECT_TRUE(platform::WritePrivateProfileStringA("T", nullptr, nullptr, file.c_str()));
    // The file keeps its CRLF line ends.
    EXPECT_EQ(read_file(folder.user_path() + "d.ini"), "[S]\r\nB=2\r\n");
}

TEST(WritePrivateProfileString, CreatesTheFileAndRefusesLineBreaks) {
    platform::TempSystemFolder folder;
    const std::string file = folder.path() + "fresh.ini";
    const std::string written = folder.user_path() + "fresh.ini";
    EXPECT_TRUE(platform::WritePrivateProfileStringA("S", "K", "v", file.c_str()));
    EXPECT_EQ(read_file(written), "[S]\nK=v\n");
    EXPECT_FALSE(platform::WritePrivateProfileStringA("S", "K", "v\n[Evil]", file.c_str()));
    EXPECT_FALSE(platform::WritePrivateProfileStringA("S", "K=2", "v", file.c_str()));
    EXPECT_EQ(read_file(written), "[S]\nK=v\n");
}

TEST(ProfileString, UsesTheUsersWinIni) {
    platform::TempSystemFolder folder;
    EXPECT_TRUE(platform::WriteProfileStringA("dururazi", "ipm_path", "/x/y"));
    EXPECT_EQ(read_file(folder.user_path() + "win.ini"), "[dururazi]\nipm_path=/x/y\n");
    EXPECT_EQ(::access((folder.path() + "win.ini").c_str(), F_OK), -1);
    char out[16];
    platform::GetProfileStringA("DURURAZI", "IPM_PATH", "<None>", out, sizeof out);
    EXPECT_STREQ(out, "/x/y");
    EXPECT_EQ(platform::GetProfileIntA("dururazi", "absent", 5), 5u);
}

// A file of the system folder is shipped: the user's copy is read when
// there is one, every write lands in the user's copy, and the first write
// starts from the shipped file so its other keys survive.
TEST(ProfileFolders, ShippedFileSeedsTheUsersCopyAndIsNeverWritten) {
    platform::TempSystemFolder folder;
    const std::string shipped = "[Setting]\nScanType=6971\nViewUnit=1032\n";
    ASSERT_TRUE(folder.write_file("Tessaro50.ini", shipped));
    const std::string file = folder.path() + "Tessaro50.ini";
    char out[16];
    platform::GetPrivateProfileStringA("Setting", "ScanType", "", out, sizeof out, file.c_str());
    EXPECT_STREQ(out, "6971");

    EXPECT_TRUE(platform::WritePrivateProfileStringA("Setting", "ScanType", "6970", file.c_str()));
    EXPECT_EQ(read_file(file), shipped);
    EXPECT_EQ(read_file(folder.user_path() + "Tessaro50.ini"), "[Setting]\nScanType=6970\nViewUnit=1032\n");
    EXPECT_EQ(platform::GetPrivateProfileIntA("Setting", "ScanType", 0, file.c_str()), 6970u);
    EXPECT_EQ(platform::GetPrivateProfileIntA("Setting", "ViewUnit", 0, file.c_str()), 1032u);

    // Deleting a key the shipped file holds hides it from this user only.
    EXPECT_TRUE(platform::WritePrivateProfileStringA("Setting", "ViewUnit", nullptr, file.c_str()));
    EXPECT_EQ(platform::GetPrivateProfileIntA("Setting", "ViewUnit", -32766, file.c_str()), static_cast<UINT>(-32766));
    EXPECT_EQ(read_file(file), shipped);
}

TEST(ProfileFolders, FilesOutsideTheSystemFolderAreWrittenInPlace) {
    platform::TempSystemFolder folder;
    const std::string file = folder.user_path() + "../job-list.twn";
    EXPECT_TRUE(platform::WritePrivateProfileStringA("Job", "Count", "2", file.c_str()));
    EXPECT_EQ(read_file(file), "[Job]\nCount=2\n");
    EXPECT_EQ(platform::GetPrivateProfileIntA("Job", "Count", 0, file.c_str()), 2u);
}

TEST(ProfileFolders, AUserFolderThatCannotBeMadeFailsTheWriteAndWritesNothing) {
    platform::TempSystemFolder folder;
    ASSERT_TRUE(folder.write_file("win.ini", "[S]\nK=1\n"));
    std::ofstream(folder.user_path() + "blocker") << "a file where a folder should be";
    platform::set_user_folder_override(folder.user_path() + "blocker/ventora/");
    EXPECT_FALSE(platform::WriteProfileStringA("S", "K", "2"));
    char out[8];
    platform::GetProfileStringA("S", "K", "", out, sizeof out);
    EXPECT_STREQ(out, "1");  // the shipped file still answers reads
    EXPECT_EQ(read_file(folder.path() + "win.ini"), "[S]\nK=1\n");
    platform::set_user_folder_override(folder.user_path());
}

}  // namespace

#include "platform/win/temp_system_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using platform::TempSystemFolder;

void write_directly(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

std::vector<std::string> sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<std::string>& reported() {
    static std::vector<std::string> messages;
    return messages;
}

// Takes the breaches reported while it lives, in place of failing the test:
// the tests below make breaches on purpose.
class CapturedBreaches {
public:
    CapturedBreaches() {
        reported().clear();
        m_previous =
            TempSystemFolder::set_breach_reporter([](const std::string& message) { reported().push_back(message); });
    }
    ~CapturedBreaches() { TempSystemFolder::set_breach_reporter(m_previous); }

private:
    TempSystemFolder::BreachReporter m_previous = nullptr;
};

TEST(SystemFolderSeal, InstallationByTheHelperIsNoBreach) {
    TempSystemFolder folder;
    ASSERT_TRUE(folder.write_file("SimScanner.ini", "[Devices]\nCount=1\n"));
    ASSERT_TRUE(folder.write_file("color/sRGB.icm", "profile"));
    ASSERT_TRUE(folder.copy_in(folder.path() + "SimScanner.ini", "Copy.ini"));
    // Rewriting during setup is still setup.
    ASSERT_TRUE(folder.write_file("SimScanner.ini", "[Devices]\nCount=2\n"));
    write_directly(folder.user_path() + "Tessaro50.ini", "[Prefs]\n");
    write_directly(folder.scratch_path() + "out.tif", "II*");
    folder.seal();
    EXPECT_TRUE(folder.breaches().empty()) << ::testing::PrintToString(folder.breaches());
}

// Each way a shipped file can be touched behind the helper's back, before
// and after the seal, is named; as root the write bits stop none of them.
TEST(SystemFolderSeal, EveryChangeOutsideTheHelperIsNamed) {
    CapturedBreaches captured;
    TempSystemFolder folder;
    ASSERT_TRUE(folder.write_file("NeloModules.ini", "[Modules]\nA=1\n"));
    ASSERT_TRUE(folder.write_file("SimScanner.ini", "[Devices]\nCount=1\n"));
    ASSERT_TRUE(folder.write_file("color/sRGB.icm", "profile"));
    write_directly(folder.path() + "Early.ini", "before the seal");
    folder.seal();
    // Same size, written at once: only the contents tell.
    write_directly(folder.path() + "NeloModules.ini", "[Modules]\nA=2\n");
    ASSERT_EQ(::unlink((folder.path() + "color/sRGB.icm").c_str()), 0);
    write_directly(folder.path() + "Tessaro50.ini", "[Prefs]\n");
    ASSERT_EQ(::mkdir((folder.path() + "work").c_str(), 0700), 0);
    EXPECT_TRUE(folder.write_file("SimScanner.ini", "[Devices]\nCount=3\n"));
    // Early.ini was there when sealed, so it became part of the installation.
    EXPECT_EQ(sorted(folder.breaches()),
              (std::vector<std::string>{"changed NeloModules.ini", "created Tessaro50.ini", "created work",
                                        "removed color/sRGB.icm", "wrote SimScanner.ini after sealing"}));
}

TEST(SystemFolderSeal, UnsealedFolderStillCatchesWritesBehindTheHelper) {
    CapturedBreaches captured;
    TempSystemFolder folder;
    ASSERT_TRUE(folder.write_file("SimScanner.ini", "[Devices]\n"));
    write_directly(folder.path() + "Tessaro50.ini", "[Prefs]\n");
    EXPECT_EQ(folder.breaches(), std::vector<std::string>{"created Tessaro50.ini"});
    ::unlink((folder.path() + "Tessaro50.ini").c_str());
    EXPECT_TRUE(folder.breaches().empty());
}

TEST(SystemFolderSeal, SealDropsEveryWriteBit) {
    TempSystemFolder folder;
    ASSERT_TRUE(folder.write_file("color/sRGB.icm", "profile"));
    folder.seal();
    for (const std::string name : {"", "color", "color/sRGB.icm"}) {
        struct stat st {};
        ASSERT_EQ(::stat((folder.path() + name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0222, 0u) << name;
    }
    // The user's and the scratch folder stay writable.
    std::ofstream(folder.user_path() + "win.ini") << "[x]\n";
    std::ofstream(folder.scratch_path() + "out") << "x";
    EXPECT_EQ(::access((folder.user_path() + "win.ini").c_str(), F_OK), 0);
    EXPECT_EQ(::access((folder.scratch_path() + "out").c_str(), F_OK), 0);
}

TEST(SystemFolderSeal, DeclaredShippedChangesAreAccepted) {
    CapturedBreaches captured;
    TempSystemFolder folder;
    ASSERT_TRUE(folder.write_file("SimScanner.ini", "[Devices]\nCount=1\n"));
    folder.seal();
    folder.allow_shipped_changes("the simulator's faults are rewritten between scans");
    EXPECT_TRUE(folder.write_file("SimScanner.ini", "[Devices]\nCount=2\nFault=busy\n"));
    EXPECT_TRUE(folder.breaches().empty()) << ::testing::PrintToString(folder.breaches());
    struct stat st {};
    ASSERT_EQ(::stat((folder.path() + "SimScanner.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    // The helper alone is excused, nothing else.
    write_directly(folder.path() + "Tessaro50.ini", "[Prefs]\n");
    EXPECT_EQ(folder.breaches(), std::vector<std::string>{"created Tessaro50.ini"});
}

TEST(SystemFolderSeal, BreachIsReportedWhenTheFolderGoes) {
    std::string folder_path;
    CapturedBreaches captured;
    {
        TempSystemFolder folder;
        folder_path = folder.path();
        folder.seal();
        write_directly(folder.path() + "registry.ini", "[HKCU]\n");
    }
    {
        TempSystemFolder clean;
        clean.seal();
    }
    ASSERT_EQ(reported().size(), 1u);
    EXPECT_NE(reported()[0].find(folder_path), std::string::npos) << reported()[0];
    EXPECT_NE(reported()[0].find("created registry.ini"), std::string::npos) << reported()[0];
    // The folder went all the same, write bits or not.
    EXPECT_NE(::access(folder_path.c_str(), F_OK), 0);
}

}  // namespace

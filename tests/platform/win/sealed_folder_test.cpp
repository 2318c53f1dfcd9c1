#include "tests/sealed_folder.h"

#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win/temp_system_folder.h"

namespace {

namespace fs = std::filesystem;

class SealedFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = fs::temp_directory_path().string() + "/sealed_folder_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern + "/";
        std::ofstream(m_folder + "SimScanner.ini") << "[Devices]\nCount=1\n";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    std::string m_folder;
};

TEST_F(SealedFolderTest, AWriteAfterSealingFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            tests_support::SealedFolder seal;
            seal.seal(m_folder);
            // From under the mount, where there is one, so that the write
            // lands even for root and only the check is left to find it.
            ::umount2(m_folder.c_str(), MNT_DETACH);
            std::ofstream(m_folder + "Tessaro50.ini") << "[Setting]\n";
        },
        "created Tessaro50.ini");
}

TEST_F(SealedFolderTest, WritesFailInsideTheMountAndChangesAreAccepted) {
    tests_support::SealedFolder seal;
    seal.seal(m_folder);
    if (seal.mounted_read_only()) {
        const int fd = ::open((m_folder + "win.ini").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        const int error = errno;
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(error, EROFS);
    } else {
        std::fprintf(stderr, "no private mount namespace here: only the check guards the folder\n");
    }
    seal.change("the simulator's device is made to hang",
                [&] { std::ofstream(m_folder + "SimScanner.ini") << "[Devices]\nCount=1\nHang=1\n"; });
    seal.release();
    // Released: the folder is the test's to remove again.
    std::ofstream(m_folder + "after.txt") << "x";
    EXPECT_TRUE(fs::exists(m_folder + "after.txt"));
}

// The test programs route a TempSystemFolder's breach to a failure of the
// test that is running.
TEST(SystemFolderSealReport, ABreachFailsTheRunningTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            platform::TempSystemFolder folder;
            folder.seal();
            std::ofstream(folder.path() + "registry.ini") << "[HKCU]\n";
        },
        "created registry.ini");
}

}  // namespace

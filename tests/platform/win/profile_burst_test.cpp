// The profile functions' copy of each file: reads that follow the disk,
// writes held for a burst and written once, and a file that a process
// killed at any moment leaves whole.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/win/profile.h"
#include "platform/win/temp_system_folder.h"
#include "tests/platform/win/file_text.h"

namespace {

using platform_test::read_file;

// Replaces a file as another process would: a new file renamed over it.
void replace_from_outside(const std::string& path, const std::string& contents) {
    const std::string temporary = path + ".outside";
    std::ofstream(temporary, std::ios::binary) << contents;
    ASSERT_EQ(std::rename(temporary.c_str(), path.c_str()), 0);
}

int read_int(const char* section, const char* key, const std::string& file) {
    return static_cast<int>(platform::GetPrivateProfileIntA(section, key, -1, file.c_str()));
}

TEST(ProfileBurst, WritesAreReadAtOnceAndReachTheDiskTogetherAtTheEnd) {
    platform::TempSystemFolder folder;
    ASSERT_TRUE(folder.write_file("Tessaro50.ini", "[Setting]\nScanType=6971\n"));
    const std::string file = folder.path() + "Tessaro50.ini";
    const std::string written = folder.user_path() + "Tessaro50.ini";
    const size_t saves = platform::profile_file_saves();
    {
        platform::ProfileWriteBurst outer;
        {
            platform::ProfileWriteBurst inner;
            for (int i = 0; i < 40; ++i)
                EXPECT_TRUE(platform::WritePrivateProfileStringA("Job", ("Key" + std::to_string(i)).c_str(),
                                                                 std::to_string(i * 3).c_str(), file.c_str()));
            EXPECT_TRUE(platform::WritePrivateProfileStringA("Setting", "ScanType", nullptr, file.c_str()));
        }
        EXPECT_EQ(read_int("Job", "Key7", file), 21);
        EXPECT_EQ(read_int("Setting", "ScanType", file), -1);
        char keys[8] = {};
        EXPECT_EQ(platform::GetPrivateProfileStringA("Setting", nullptr, "", keys, sizeof keys, file.c_str()), 0u);
        // Nothing is on disk before the outermost burst ends.
        EXPECT_FALSE(std::ifstream(written).good());
        EXPECT_EQ(platform::profile_file_saves(), saves);
    }
    EXPECT_EQ(platform::profile_file_saves(), saves + 1);
    const std::string on_disk = read_file(written);
    EXPECT_EQ(on_disk.rfind("[Setting]\n\n[Job]\nKey0=0\nKey1=3\n", 0), 0u) << on_disk;
    EXPECT_NE(on_disk.find("Key39=117\n"), std::string::npos) << on_disk;
    // Outside a burst a write is on disk when it returns, as before.
    EXPECT_TRUE(platform::WritePrivateProfileStringA("Job", "Key0", "zero", file.c_str()));
    EXPECT_NE(read_file(written).find("Key0=zero\n"), std::string::npos);
    EXPECT_EQ(platform::profile_file_saves(), saves + 2);
}

TEST(ProfileBurst, ReadsFollowTheFileWhenAnotherProcessRewritesIt) {
    platform::TempSystemFolder folder;
    const std::string file = folder.user_path() + "../shared.ini";
    replace_from_outside(file, "[S]\nA=1\nB=1\n");
    EXPECT_EQ(read_int("S", "A", file), 1);
    replace_from_outside(file, "[S]\nA=2\nB=1\n");
    EXPECT_EQ(read_int("S", "A", file), 2);

    // Inside a burst the other process's change and this one's both hold,
    // and both are in the file at the end.
    {
        platform::ProfileWriteBurst burst;
        EXPECT_TRUE(platform::WritePrivateProfileStringA("S", "B", "mine", file.c_str()));
        replace_from_outside(file, "[S]\nA=4\nB=1\n[T]\nC=theirs\n");
        EXPECT_EQ(read_int("S", "A", file), 4);
        char out[16] = {};
        platform::GetPrivateProfileStringA("S", "B", "", out, sizeof out, file.c_str());
        EXPECT_STREQ(out, "mine");
    }
    EXPECT_EQ(read_file(file), "[S]\nA=4\nB=mine\n[T]\nC=theirs\n");
}

TEST(ProfileBurst, FlushWritesInsideABurstAndTheBurstEndHasNothingLeft) {
    platform::TempSystemFolder folder;
    const std::string file = folder.path() + "Tessaro50.ini";
    const std::string written = folder.user_path() + "Tessaro50.ini";
    const size_t saves = platform::profile_file_saves();
    {
        platform::ProfileWriteBurst burst;
        EXPECT_TRUE(platform::WritePrivateProfileStringA("S", "K", "1", file.c_str()));
        EXPECT_TRUE(platform::FlushProfileWrites());
        EXPECT_EQ(read_file(written), "[S]\nK=1\n");
        EXPECT_TRUE(platform::FlushProfileWrites());  // nothing changed since
    }
    EXPECT_EQ(platform::profile_file_saves(), saves + 1);
}

// Burst n sets every key of the section to n. The file must always hold
// one whole burst: every key there, all with the same value.
void write_bursts_for_ever(const std::string& file) {
    for (int n = 1;; ++n) {
        platform::ProfileWriteBurst burst;
        for (int key = 0; key < 25; ++key)
            platform::WritePrivateProfileStringA("Burst", ("Key" + std::to_string(key)).c_str(),
                                                 std::to_string(n).c_str(), file.c_str());
    }
}

void expect_one_whole_burst(const std::string& path, int at_least) {
    const std::string text = read_file(path);
    std::istringstream lines(text);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    ASSERT_EQ(line, "[Burst]");
    std::string value;
    for (int key = 0; key < 25; ++key) {
        ASSERT_TRUE(std::getline(lines, line)) << text;
        const std::string prefix = "Key" + std::to_string(key) + "=";
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << text;
        if (key == 0)
            value = line.substr(prefix.size());
        EXPECT_EQ(line.substr(prefix.size()), value) << text;
    }
    EXPECT_FALSE(std::getline(lines, line)) << text;
    EXPECT_GE(std::stoi(value), at_least);
}

TEST(ProfileBurst, AProcessKilledAnywhereLeavesTheFileWithOneWholeBurst) {
    platform::TempSystemFolder folder;
    const std::string file = folder.path() + "Tessaro50.ini";
    const std::string written = folder.user_path() + "Tessaro50.ini";

    // Killed in the middle of a burst: the burst before it is the file.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        {
            platform::ProfileWriteBurst first;
            for (int key = 0; key < 25; ++key)
                platform::WritePrivateProfileStringA("Burst", ("Key" + std::to_string(key)).c_str(), "1",
                                                     file.c_str());
        }
        platform::ProfileWriteBurst second;
        for (int key = 0; key < 12; ++key)
            platform::WritePrivateProfileStringA("Burst", ("Key" + std::to_string(key)).c_str(), "2", file.c_str());
        ::raise(SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    expect_one_whole_burst(written, 1);
    EXPECT_EQ(read_int("Burst", "Key3", file), 1);

    // Killed at moments it cannot choose, mid-write included.
    for (int delay_ms : {3, 17, 40, 71}) {
        SCOPED_TRACE(delay_ms);
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            write_bursts_for_ever(file);
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        ::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        expect_one_whole_burst(written, 1);
    }
}

// A process that ends normally with a burst still open writes it out.
TEST(ProfileBurst, ANormalExitWritesWhatAnOpenBurstHeld) {
    platform::TempSystemFolder folder;
    const std::string file = folder.path() + "Tessaro50.ini";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        static const auto* never_ended = new platform::ProfileWriteBurst;
        (void)never_ended;
        platform::WritePrivateProfileStringA("Setting", "ScanType", "6970", file.c_str());
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(read_file(folder.user_path() + "Tessaro50.ini"), "[Setting]\nScanType=6970\n");
}

}  // namespace

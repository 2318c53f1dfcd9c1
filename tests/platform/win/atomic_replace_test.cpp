#include "platform/win/atomic_replace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/win/fd_io.h"
#include "platform/win/temp_system_folder.h"

namespace {

std::string contents_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> names_in(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

mode_t mode_of(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST(ReplaceFile, TheTargetHoldsTheOldOrTheWholeNewContents) {
    const platform::Durability durabilities[] = {platform::Durability::None, platform::Durability::Contents,
                                                 platform::Durability::ContentsAndName};
    for (const platform::Durability durability : durabilities) {
        SCOPED_TRACE(static_cast<int>(durability));
        platform::TempSystemFolder folder;
        ASSERT_TRUE(folder.write_scratch_file("users.dat", "old accounts"));
        const std::string target = folder.scratch_path() + "users.dat";

        platform::ReplacementFile file;
        ASSERT_TRUE(file.create(target, 0640));
        ASSERT_EQ(platform::write_fully(file.fd(), "new", 3).error, 0);
        // Until the commit, readers still see the old file; the new one
        // waits beside it.
        EXPECT_EQ(contents_of(target), "old accounts");
        EXPECT_EQ(names_in(folder.scratch_path()).size(), 2u);
        ASSERT_TRUE(file.commit(durability));
        EXPECT_EQ(contents_of(target), "new");
        EXPECT_EQ(mode_of(target), 0640u);
        EXPECT_EQ(names_in(folder.scratch_path()), std::set<std::string>{"users.dat"});
    }
}

TEST(ReplaceFile, AnAbandonedReplacementLeavesTheTargetAndNoTemporary) {
    platform::TempSystemFolder folder;
    ASSERT_TRUE(folder.write_scratch_file("job.ini", "[Job]\n"));
    const std::string target = folder.scratch_path() + "job.ini";
    {
        platform::ReplacementFile file;
        ASSERT_TRUE(file.create(target, 0644));
        ASSERT_EQ(platform::write_fully(file.fd(), "half", 4).error, 0);
    }
    EXPECT_EQ(contents_of(target), "[Job]\n");
    EXPECT_EQ(names_in(folder.scratch_path()), std::set<std::string>{"job.ini"});

    platform::ReplacementFile twice;
    ASSERT_TRUE(twice.create(target, 0644));
    twice.discard();
    EXPECT_FALSE(twice.commit(platform::Durability::Contents));
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(contents_of(target), "[Job]\n");
}

TEST(ReplaceFile, FailuresKeepTheirErrnoAndTheTarget) {
    platform::TempSystemFolder folder;
    // No temporary can be made in a folder that does not exist.
    EXPECT_FALSE(platform::replace_file(folder.scratch_path() + "missing/a.dat", "x", 1, 0600,
                                        platform::Durability::Contents));
    EXPECT_EQ(errno, ENOENT);

    // A folder in the target's place refuses the rename; the temporary goes.
    ASSERT_EQ(::mkdir((folder.scratch_path() + "taken").c_str(), 0755), 0);
    EXPECT_FALSE(platform::replace_file(folder.scratch_path() + "taken", "x", 1, 0600, platform::Durability::None));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(names_in(folder.scratch_path()), std::set<std::string>{"taken"});

    ASSERT_TRUE(platform::replace_file(folder.scratch_path() + "fresh.dat", "whole", 5, 0600,
                                       platform::Durability::ContentsAndName));
    EXPECT_EQ(contents_of(folder.scratch_path() + "fresh.dat"), "whole");
    EXPECT_EQ(mode_of(folder.scratch_path() + "fresh.dat"), 0600u);
}

}  // namespace

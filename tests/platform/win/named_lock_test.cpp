#include "platform/win/named_lock.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/win/system_folder.h"
#include "platform/win/temp_system_folder.h"

namespace {

TEST(NamedLock, TwoObjectsInOneProcessConflict) {
    platform::TempSystemFolder folder;
    platform::NamedLock first("QVScsi0");
    platform::NamedLock second("qvscsi0_other");
    platform::NamedLock rival("QVScsi0");
    EXPECT_EQ(first.acquire(), platform::NamedLock::kAcquired);
    EXPECT_EQ(first.acquire(), platform::NamedLock::kAcquired);
    EXPECT_EQ(rival.acquire(), platform::NamedLock::kHeldElsewhere);
    EXPECT_EQ(second.acquire(), platform::NamedLock::kAcquired);
    first.release();
    EXPECT_FALSE(first.held());
    EXPECT_EQ(rival.acquire(), platform::NamedLock::kAcquired);
    EXPECT_EQ(first.acquire(), platform::NamedLock::kHeldElsewhere);
}

TEST(NamedLock, RefusesNamesOutsideTheLockFolder) {
    platform::TempSystemFolder folder;
    for (const char* name : {"../escape", "a/b", "a\\b", ""}) {
        SCOPED_TRACE(name);
        platform::NamedLock lock(name);
        EXPECT_EQ(lock.acquire(), platform::NamedLock::kFailed);
    }
}

// The folder is shared by every user of the machine: made sticky and
// writable by all when missing, and the lock taken through a read-only
// descriptor, so a lock file another user made (and only they may write)
// serves everyone. A planted link is never followed.
TEST(NamedLock, LivesInASharedStickyFolderAndNeedsOnlyRead) {
    platform::TempSystemFolder folder;
    const std::string shared = folder.lock_path() + "machine/";
    platform::set_lock_folder_override(shared);
    {
        platform::NamedLock lock("QVFireWire");
        ASSERT_EQ(lock.acquire(), platform::NamedLock::kAcquired);
    }
    struct stat st {};
    ASSERT_EQ(::stat(shared.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 01777u);
    ASSERT_EQ(::chmod((shared + "QVFireWire.lock").c_str(), 0444), 0);
    platform::NamedLock again("QVFireWire");
    EXPECT_EQ(again.acquire(), platform::NamedLock::kAcquired);
    again.release();

    ASSERT_EQ(::symlink("/etc/passwd", (shared + "QVScsi.lock").c_str()), 0);
    platform::NamedLock planted("QVScsi");
    EXPECT_EQ(planted.acquire(), platform::NamedLock::kFailed);
    EXPECT_EQ(planted.failed_path(), shared + "QVScsi.lock");
    platform::set_lock_folder_override(folder.lock_path());
}

TEST(NamedLock, AFolderThatCannotBeMadeIsNamed) {
    platform::TempSystemFolder folder;
    ASSERT_TRUE(folder.write_file("plain", ""));
    platform::set_lock_folder_override(folder.path() + "plain/locks/");
    platform::NamedLock lock("QVScsi");
    EXPECT_EQ(lock.acquire(), platform::NamedLock::kFailed);
    EXPECT_EQ(lock.failed_path(), folder.path() + "plain/locks/");
    EXPECT_NE(lock.failed_errno(), 0);
    platform::set_lock_folder_override(folder.lock_path());
}

}  // namespace

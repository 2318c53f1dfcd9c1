// Linked into every test program: before main, points VENTORA_USER_HOME and
// VENTORA_LOCK_DIR at folders made for this process alone, and removes them
// at exit. Fixtures that make their own folders (TempSystemFolder) override
// these for their lifetime; programs a test starts inherit them.
//
// It also holds every test to the rule that the system folder is only
// read: a TempSystemFolder's breaches fail the running test, and the built
// system folder, which tests load from and copy, must be the same when the
// program ends as when it began.
#include <ftw.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/win/folder_snapshot.h"
#include "platform/win/temp_system_folder.h"

namespace {

int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    ::remove(path);
    return 0;
}

class PrivateFolders {
public:
    PrivateFolders() {
        const char* tmp = ::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ventora-test-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        m_root = pattern;
        m_owner = ::getpid();
        const std::string user = m_root + "/user";
        const std::string locks = m_root + "/locks";
        ::mkdir(user.c_str(), 0700);
        ::mkdir(locks.c_str(), 0755);
        ::setenv("VENTORA_USER_HOME", user.c_str(), 1);
        ::setenv("VENTORA_LOCK_DIR", locks.c_str(), 1);
    }
    ~PrivateFolders() {
        // A forked child that exits must not take its parent's folders along.
        if (!m_root.empty() && ::getpid() == m_owner)
            ::nftw(m_root.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    }

private:
    std::string m_root;
    pid_t m_owner = 0;
};

const PrivateFolders g_private_folders;

void fail_test(const std::string& message) { ADD_FAILURE() << message; }

class BuiltSystemFolderWatch : public testing::Environment {
public:
    BuiltSystemFolderWatch() : m_root(VENTORA_SYSTEM_DIR) {
        m_root.pop_back();  // the trailing '/'
    }
    void SetUp() override {
        platform::TempSystemFolder::set_breach_reporter(fail_test);
        m_before = platform::FolderSnapshot::take(m_root);
    }
    void TearDown() override {
        for (const std::string& line : m_before.differences(platform::FolderSnapshot::take(m_root)))
            ADD_FAILURE() << "the built system folder " << m_root << " is only read, but a test " << line;
    }

private:
    std::string m_root;
    platform::FolderSnapshot m_before;
};

testing::Environment* const g_system_folder_watch = testing::AddGlobalTestEnvironment(new BuiltSystemFolderWatch);

}  // namespace

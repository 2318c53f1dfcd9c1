// Linked into every test program: before main, points VENTORA_USER_HOME and
// VENTORA_LOCK_DIR at folders made for this process alone, and removes them
// at exit. Fixtures that make their own folders (TempSystemFolder) override
// these for their lifetime; programs a test starts inherit them.
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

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

}  // namespace

// The cross-process device lock: flock(LOCK_EX|LOCK_NB) on <name>.lock in
// the machine's lock folder (lock_folder, system_folder.h), shared by every user, so two users never drive
// one device at once. Each object opens its own descriptor, so two objects
// in one process conflict as two processes do; a dead process releases it.
#pragma once

#include <string>

#include "platform/win/unique_handle.h"

namespace platform {

class NamedLock {
public:
    static constexpr int kAcquired = 0;
    static constexpr int kHeldElsewhere = 2;
    static constexpr int kDenied = 3;   // the lock folder or file may not be used by this user
    static constexpr int kFailed = -1;  // bad name or the lock file cannot open

    // name is a bare file name: separators and ".." are refused.
    explicit NamedLock(std::string name);
    ~NamedLock() = default;
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    // kAcquired (also when this object holds it already), kHeldElsewhere,
    // kDenied or kFailed.
    [[nodiscard]] int acquire();
    void release();
    bool held() const { return m_fd.valid(); }

    // After kDenied or kFailed: the path that could not be used and why.
    const std::string& failed_path() const { return m_failed_path; }
    int failed_errno() const { return m_failed_errno; }

private:
    int fail(const std::string& path, int error);

    std::string m_name;
    UniqueFd m_fd;
    std::string m_failed_path;
    int m_failed_errno = 0;
};

}  // namespace platform

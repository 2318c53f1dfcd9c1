// Test helper for a system folder a test makes by other means than
// TempSystemFolder, such as a copy of the whole built folder that programs
// run from: seal() drops every write bit and records the tree, and when the
// helper goes, anything created, changed or removed under the folder since
// fails the test. Write bits stop an unprivileged program, not root, so
// where the test may make a mount namespace of its own (as root, in most
// containers too) the folder is also bound read-only onto itself there:
// the programs the test starts inherit it, and their writes fail. Where it
// may not, the check still fails the test.
#pragma once

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <functional>
#include <string>

#include "platform/win/folder_snapshot.h"

namespace tests_support {

// True once this thread, and the programs it starts, have a mount namespace
// of their own in which mounts stay private. Tried once.
inline bool private_mount_namespace() {
    static const bool made =
        ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return made;
}

// Binds folder read-only onto itself; false when that cannot be done here.
inline bool bind_read_only(const std::string& folder) {
    if (!private_mount_namespace() || ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return false;
    if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0)
        return true;
    ::umount2(folder.c_str(), MNT_DETACH);
    return false;
}

class SealedFolder {
public:
    SealedFolder() = default;
    SealedFolder(const SealedFolder&) = delete;
    SealedFolder& operator=(const SealedFolder&) = delete;
    ~SealedFolder() { release(); }

    // folder may end in '/'.
    void seal(const std::string& folder) {
        release();
        m_root = folder;
        while (m_root.size() > 1 && m_root.back() == '/')
            m_root.pop_back();
        platform::set_tree_writable(m_root, platform::Writable::No);
        m_sealed = platform::FolderSnapshot::take(m_root);
        m_mounted = bind_read_only(m_root);
    }

    // Whether writes into the folder fail even for root.
    bool mounted_read_only() const { return m_mounted; }

    // For a test that changes shipped files on purpose: edit runs with the
    // folder writable, and what it did becomes part of the installation.
    // The reason, which says why the test needs it, is named with any
    // breach found later.
    void change(const char* reason, const std::function<void()>& edit) {
        m_changes += std::string(m_changes.empty() ? " (changed on purpose: " : "; ") + reason;
        unmount();
        platform::set_tree_writable(m_root, platform::Writable::ByOwner);
        edit();
        platform::set_tree_writable(m_root, platform::Writable::No);
        m_sealed = platform::FolderSnapshot::take(m_root);
        m_mounted = bind_read_only(m_root);
    }

    // Checks the folder and gives its owner write back, so that it can be
    // removed; before a test removes the folder itself.
    void release() {
        if (m_root.empty())
            return;
        unmount();
        for (const std::string& line : m_sealed.differences(platform::FolderSnapshot::take(m_root)))
            ADD_FAILURE() << "the system folder " << m_root << " is only read, but after it was sealed: " << line
                          << (m_changes.empty() ? "" : m_changes + ")");
        platform::set_tree_writable(m_root, platform::Writable::ByOwner);
        m_root.clear();
        m_changes.clear();
    }

private:
    void unmount() {
        if (m_mounted)
            ::umount2(m_root.c_str(), MNT_DETACH);
        m_mounted = false;
    }

    std::string m_root;
    bool m_mounted = false;
    platform::FolderSnapshot m_sealed;
    std::string m_changes;
};

}  // namespace tests_support

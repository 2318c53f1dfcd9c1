// Test helper for a system folder a test makes by other means than
// TempSystemFolder, such as a copy of the whole built folder that programs
// run from: seal() drops every write bit and records the tree, and when the
// helper goes, anything created, changed or removed under the folder since
// fails the test. Write bits stop an unprivileged program; root is stopped
// by the check alone.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/win/folder_snapshot.h"

namespace tests_support {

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
    }

    // For a test that changes shipped files on purpose: edit runs with the
    // folder writable, and what it did becomes part of the installation.
    // The reason, which says why the test needs it, is named with any
    // breach found later.
    void change(const char* reason, const std::function<void()>& edit) {
        m_changes += std::string(m_changes.empty() ? " (changed on purpose: " : "; ") + reason;
        platform::set_tree_writable(m_root, platform::Writable::ByOwner);
        edit();
        platform::set_tree_writable(m_root, platform::Writable::No);
        m_sealed = platform::FolderSnapshot::take(m_root);
    }

    // Checks the folder and gives its owner write back, so that it can be
    // removed; before a test removes the folder itself.
    void release() {
        if (m_root.empty())
            return;
        for (const std::string& line : m_sealed.differences(platform::FolderSnapshot::take(m_root)))
            ADD_FAILURE() << "the system folder " << m_root << " is only read, but after it was sealed: " << line
                          << (m_changes.empty() ? "" : m_changes + ")");
        platform::set_tree_writable(m_root, platform::Writable::ByOwner);
        m_root.clear();
        m_changes.clear();
    }

private:
    std::string m_root;
    platform::FolderSnapshot m_sealed;
    std::string m_changes;
};

}  // namespace tests_support

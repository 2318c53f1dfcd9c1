// What a folder tree holds at one moment (each entry's type, mode, size,
// modification time and inode, and a digest of small files' contents), so that anything created, changed or
// removed under it since can be named. Tests use it to prove that the
// shipped folder is only read; see temp_system_folder.h.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {

class FolderSnapshot {
public:
    // Everything below root (its own entry excluded); symbolic links are
    // recorded as links, never followed. An empty snapshot when root is
    // missing.
    static FolderSnapshot take(const std::string& root);

    // Records (or, when it is gone, forgets) the single entry relative
    // below root, as it is now.
    void record(const std::string& root, const std::string& relative);

    // One line per entry that differs in now, "created <name>",
    // "changed <name>" or "removed <name>", in name order; empty when the
    // two agree.
    std::vector<std::string> differences(const FolderSnapshot& now) const;

private:
    struct Entry {
        mode_t mode = 0;  // type and permission bits
        off_t size = 0;
        int64_t modified_ns = 0;
        ino_t inode = 0;
        // Files' times move in clock ticks of some milliseconds, so a file
        // rewritten at its old size within one tick would look untouched;
        // the digest catches that for files small enough to read each time.
        uint64_t digest = 0;
        bool operator==(const Entry& other) const;
    };
    static bool read_entry(const std::string& path, Entry* entry);
    void add_below(const std::string& root, const std::string& relative);

    std::map<std::string, Entry> m_entries;
};

enum class Writable { No, ByOwner };

// Drops every write bit of root and everything below it, or gives the
// owner write (and, on folders, search) back so the tree can be changed
// and removed. Symbolic links are left alone: chmod would follow them out
// of the tree.
void set_tree_writable(const std::string& root, Writable writable);

}  // namespace platform

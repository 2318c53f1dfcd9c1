#include "platform/win/folder_snapshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/win/fd_io.h"
#include "platform/win/unique_handle.h"

namespace platform {
namespace {

struct DirTraits {
    using Handle = DIR*;
    static DIR* invalid() { return nullptr; }
    static void close(DIR* dir) { ::closedir(dir); }
};
using UniqueDir = UniqueHandle<DirTraits>;

// Settings, tables and texts are far below this; libraries and images,
// which tests never rewrite in place, are above it.
constexpr off_t kDigestLimit = 256 * 1024;

// FNV-1a over the file's bytes; 0 when it cannot be read.
uint64_t digest_of(const std::string& path) {
    UniqueFd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    std::string contents;
    if (!in.valid() || !read_to_end(in.get(), contents))
        return 0;
    uint64_t hash = 14695981039346656037ull;
    for (const char c : contents) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

bool FolderSnapshot::Entry::operator==(const Entry& other) const {
    // A folder's own times move whenever an entry in it comes or goes;
    // those entries are compared themselves, so only its mode counts.
    if (S_ISDIR(mode))
        return mode == other.mode;
    return mode == other.mode && size == other.size && modified_ns == other.modified_ns && inode == other.inode &&
           digest == other.digest;
}

bool FolderSnapshot::read_entry(const std::string& path, Entry* entry) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    entry->mode = st.st_mode;
    entry->size = st.st_size;
    entry->modified_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    entry->inode = st.st_ino;
    entry->digest = S_ISREG(st.st_mode) && st.st_size <= kDigestLimit ? digest_of(path) : 0;
    return true;
}

FolderSnapshot FolderSnapshot::take(const std::string& root) {
    FolderSnapshot snapshot;
    snapshot.add_below(root, std::string());
    return snapshot;
}

void FolderSnapshot::add_below(const std::string& root, const std::string& relative) {
    const std::string folder = relative.empty() ? root : root + "/" + relative;
    UniqueDir dir(::opendir(folder.c_str()));
    if (dir.get() == nullptr)
        return;
    while (const dirent* item = ::readdir(dir.get())) {
        if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0)
            continue;
        const std::string name = relative.empty() ? item->d_name : relative + "/" + item->d_name;
        Entry entry;
        if (!read_entry(root + "/" + name, &entry))
            continue;
        m_entries[name] = entry;
        if (S_ISDIR(entry.mode))
            add_below(root, name);
    }
}

void FolderSnapshot::record(const std::string& root, const std::string& relative) {
    Entry entry;
    if (read_entry(root + "/" + relative, &entry))
        m_entries[relative] = entry;
    else
        m_entries.erase(relative);
}

namespace {

int drop_write_bits(const char* path, const struct stat* st, int, struct FTW*) {
    if (!S_ISLNK(st->st_mode))
        ::chmod(path, st->st_mode & 07555);
    return 0;
}

int give_owner_write(const char* path, const struct stat* st, int, struct FTW*) {
    if (!S_ISLNK(st->st_mode))
        ::chmod(path, (st->st_mode & 07777) | (S_ISDIR(st->st_mode) ? 0700 : 0200));
    return 0;
}

}  // namespace

void set_tree_writable(const std::string& root, Writable writable) {
    ::nftw(root.c_str(), writable == Writable::No ? drop_write_bits : give_owner_write, 16, FTW_PHYS);
}

std::vector<std::string> FolderSnapshot::differences(const FolderSnapshot& now) const {
    std::vector<std::string> lines;
    auto before = m_entries.begin();
    auto after = now.m_entries.begin();
    // Both maps are in name order, so one merge pass names every difference.
    while (before != m_entries.end() || after != now.m_entries.end()) {
        if (after == now.m_entries.end() || (before != m_entries.end() && before->first < after->first)) {
            lines.push_back("removed " + before->first);
            ++before;
        } else if (before == m_entries.end() || after->first < before->first) {
            lines.push_back("created " + after->first);
            ++after;
        } else {
            if (!(before->second == after->second))
                lines.push_back("changed " + after->first);
            ++before;
            ++after;
        }
    }
    return lines;
}

}  // namespace platform

// What identifies one version of a file on disk, so a reader that keeps a
// parse of it knows when to parse it again: a rewrite renames a new file
// into place, so inode and change time differ even within one clock tick.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace platform {

struct FileSignature {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    struct timespec changed {};
    bool operator==(const FileSignature& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
    bool operator!=(const FileSignature& o) const { return !(*this == o); }
};

inline FileSignature signature_of(const std::string& path) {
    FileSignature sig;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return sig;
    sig.exists = true;
    sig.device = info.st_dev;
    sig.inode = info.st_ino;
    sig.size = info.st_size;
    sig.modified = info.st_mtim;
    sig.changed = info.st_ctim;
    return sig;
}

}  // namespace platform

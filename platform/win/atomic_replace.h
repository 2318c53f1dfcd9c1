// Replacing a file so that a reader, a crash or a full disk never meets it
// half written: the new contents go to a private temporary beside the
// target and take the target's name by one rename once they are complete.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "platform/win/unique_handle.h"

namespace platform {

// How much of the replacement must have reached the disk before commit
// answers: nothing (a work file that a crash may lose), the contents (a
// file the user keeps), or the contents and the rename itself (a file whose
// loss would lose accounts).
enum class Durability { None, Contents, ContentsAndName };

class ReplacementFile {
public:
    ReplacementFile() = default;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    // A replacement never committed is removed, and the target stays.
    ~ReplacementFile() { discard(); }

    // Creates the temporary "<target>.XXXXXX" with the permission bits of
    // mode. False with errno set.
    [[nodiscard]] bool create(const std::string& target, mode_t mode);
    int fd() const { return m_fd.get(); }

    // Flushes as durability asks, closes and renames the temporary over the
    // target. False with errno set: the temporary is gone and the target
    // is as it was.
    [[nodiscard]] bool commit(Durability durability);
    void discard();

private:
    std::string m_target;
    std::string m_temporary;
    UniqueFd m_fd;
};

// The whole of data as target, in one replacement. False with errno set.
[[nodiscard]] bool replace_file(const std::string& target, const void* data, size_t size, mode_t mode,
                                Durability durability);

}  // namespace platform

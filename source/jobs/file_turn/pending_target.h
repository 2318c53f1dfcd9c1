// The target of a file turn as it is written.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/unique_handle.h"

namespace file_turn {

// The target as it is written: a hidden file beside the user's name,
// renamed over it only when it is complete and removed on every other
// outcome, so a failed or aborted turn never leaves a partial image under
// that name (nor destroys a file that was there before).
class PendingTarget {
public:
    ~PendingTarget() { discard(); }

    bool create(const std::string& target);
    // Holds the space, so that the disk cannot fill up under the turn.
    bool reserve(uint64_t bytes);
    int fd() const { return m_fd.get(); }
    // The reservation beyond the image goes; then the image takes its name.
    bool commit(uint64_t size);
    void discard();

private:
    platform::UniqueFd m_fd;
    std::string m_path;
    std::string m_final;
};

}  // namespace file_turn

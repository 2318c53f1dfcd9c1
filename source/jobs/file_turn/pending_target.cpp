/*
 * Collects the output in a temporary file in the target's own folder, so taking the final name is
 * a rename within that folder. The order is create, reserve if wanted, writes through fd, then
 * commit. An empty m_path means that there is no temporary file left for discard to remove.
 */
#include "source/jobs/file_turn/pending_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <vector>

#include "platform/win/paths.h"

namespace file_turn {

bool PendingTarget::create(const std::string& target) {
    m_final = platform::normalize_path(target);
    const size_t slash = m_final.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : m_final.substr(0, slash);
    const std::string name = slash == std::string::npos ? m_final : m_final.substr(slash + 1);
    std::string pattern = folder + "/." + name + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkostemp writes the name it chose into this buffer, which must therefore be writable and end
    // in a null.
    buffer.push_back('\0');
    const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    m_fd.reset(fd);
    m_path = buffer.data();
    ::fchmod(fd, 0644);
    return true;
}

bool PendingTarget::reserve(uint64_t bytes) {
    return bytes <= static_cast<uint64_t>(std::numeric_limits<off_t>::max()) &&
           ::posix_fallocate(m_fd.get(), 0, static_cast<off_t>(bytes)) == 0;
}

bool PendingTarget::commit(uint64_t size) {
    if (::ftruncate(m_fd.get(), static_cast<off_t>(size)) != 0)
        return false;
    m_fd.reset();
    if (::rename(m_path.c_str(), m_final.c_str()) != 0)
        return false;
    // Cleared only after the rename succeeded; after a failed one, discard still finds the path
    // and removes the file.
    m_path.clear();
    return true;
}

void PendingTarget::discard() {
    m_fd.reset();
    if (!m_path.empty())
        ::unlink(m_path.c_str());
    m_path.clear();
}

}  // namespace file_turn

// The temporary file that collects an image whose bands do not arrive top to
// bottom. It lives in a private folder of its own under the system folder,
// so no two writers (or processes) can meet in it, and goes with its owner.
#pragma once

#include <string>

#include "platform/win/unique_handle.h"

namespace fileformat {

class StagingFile {
public:
    StagingFile() = default;
    ~StagingFile() { remove(); }
    StagingFile(const StagingFile&) = delete;
    StagingFile& operator=(const StagingFile&) = delete;

    // Makes the folder and the file, opened for reading and writing.
    [[nodiscard]] bool create();
    // Closes and deletes the file and its folder; safe to call again.
    void remove();

    int fd() const { return m_fd.get(); }
    const std::string& path() const { return m_path; }
    const std::string& folder() const { return m_folder; }

private:
    platform::UniqueFd m_fd;
    std::string m_path;
    std::string m_folder;
};

}  // namespace fileformat

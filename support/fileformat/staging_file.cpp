#include "support/fileformat/staging_file.h"

#include <stdlib.h>
#include <unistd.h>

#include <vector>

#include "platform/win/system_folder.h"

namespace fileformat {
namespace {

std::string make_from_template(const std::string& pattern, bool folder, platform::UniqueFd* fd) {
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (folder)
        return ::mkdtemp(name.data()) ? std::string(name.data()) : std::string();
    fd->reset(::mkstemp(name.data()));
    return fd->valid() ? std::string(name.data()) : std::string();
}

}  // namespace

bool StagingFile::create() {
    remove();
    m_folder = make_from_template(platform::temp_parent_folder() + "fileformat-XXXXXX", true, nullptr);
    if (m_folder.empty())
        return false;
    m_path = make_from_template(m_folder + "/staging-XXXXXX", false, &m_fd);
    if (m_path.empty()) {
        remove();
        return false;
    }
    return true;
}

void StagingFile::remove() {
    m_fd.reset();
    if (!m_path.empty())
        ::unlink(m_path.c_str());
    m_path.clear();
    if (!m_folder.empty())
        ::rmdir(m_folder.c_str());
    m_folder.clear();
}

}  // namespace fileformat

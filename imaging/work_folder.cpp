#include "imaging/work_folder.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/win/system_folder.h"

namespace imaging {

WorkFolder::WorkFolder() {
    // Private (mkdtemp, 0700) and the user's: never under a shared name.
    const std::string pattern = platform::temp_parent_folder() + "qvdsp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
        m_error = errno != 0 ? errno : EIO;
        return;
    }
    m_path = std::string(name.data()) + "/";
}

WorkFolder::~WorkFolder() {
    if (m_path.empty())
        return;
    // Only plain files are ever made here, so one level is enough.
    if (DIR* dir = ::opendir(m_path.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                ::unlink((m_path + name).c_str());
        }
        ::closedir(dir);
    }
    ::rmdir(m_path.c_str());
}

std::string WorkFolder::path_for(const std::string& name) const { return m_path + name; }

}  // namespace imaging

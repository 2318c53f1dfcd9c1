#include "platform/win/temp_system_folder.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/win/fd_io.h"
#include "platform/win/system_folder.h"
#include "platform/win/unique_handle.h"

namespace platform {
namespace {

// The libraries of the process-wide layers, as the build names them.
const char* const kPlatformLibraries[] = {"libventora_win.so", "libventora_ui.so", "libventora_icm.so"};

int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    ::remove(path);
    return 0;
}

// Creates every folder on the way to name inside root.
bool make_parents(const std::string& root, const std::string& name) {
    for (size_t pos = name.find('/'); pos != std::string::npos; pos = name.find('/', pos + 1)) {
        const std::string folder = root + name.substr(0, pos);
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

}  // namespace

TempSystemFolder::TempSystemFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ventora-system-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()))
        m_path = std::string(buffer.data()) + "/";
    set_system_folder_override(m_path);
}

TempSystemFolder::~TempSystemFolder() {
    set_system_folder_override(std::string());
    if (!m_path.empty())
        ::nftw(m_path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

bool TempSystemFolder::copy_in(const std::string& source_path, const std::string& name) {
    UniqueFd in(::open(source_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.valid())
        return false;
    std::string contents;
    if (!read_to_end(in.get(), contents))
        return false;
    struct stat st {};
    if (::fstat(in.get(), &st) != 0 || !write_file(name, contents))
        return false;
    // Keep the execute bits: a copied library or helper must stay runnable.
    return ::chmod((m_path + name).c_str(), st.st_mode & 0777) == 0;
}

bool TempSystemFolder::copy_platform_libraries(const std::string& system_folder) {
    for (const char* name : kPlatformLibraries) {
        if (!copy_in(system_folder + name, name))
            return false;
    }
    return true;
}

bool TempSystemFolder::write_file(const std::string& name, const std::string& contents) {
    if (m_path.empty() || !make_parents(m_path, name))
        return false;
    UniqueFd out(::open((m_path + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!out.valid())
        return false;
    return write_fully(out.get(), contents.data(), contents.size()).error == 0;
}

}  // namespace platform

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
    if (::mkdtemp(buffer.data())) {
        m_root = std::string(buffer.data()) + "/";
        m_path = m_root + "system/";
        m_user_path = m_root + "user/";
        m_lock_path = m_root + "locks/";
        if (::mkdir(m_path.c_str(), 0755) != 0 || ::mkdir(m_user_path.c_str(), 0700) != 0 ||
            ::mkdir(m_lock_path.c_str(), 0755) != 0)
            m_path.clear();
    }
    // Set even when the folders could not be made: a test must never fall
    // back on the real folders.
    set_system_folder_override(m_path.empty() ? "/nonexistent/ventora-system/" : m_path);
    set_user_folder_override(m_user_path.empty() ? "/nonexistent/ventora-user/" : m_user_path);
    set_lock_folder_override(m_lock_path.empty() ? "/nonexistent/ventora-locks/" : m_lock_path);
    point_environment("VENTORA_USER_HOME", user_folder_path());
    point_environment("VENTORA_LOCK_DIR", lock_folder());
}

void TempSystemFolder::point_environment(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    m_saved.push_back({name, old != nullptr, old ? old : ""});
    ::setenv(name, value.c_str(), 1);
}

TempSystemFolder::~TempSystemFolder() {
    set_system_folder_override(std::string());
    set_user_folder_override(std::string());
    set_lock_folder_override(std::string());
    for (const SavedVariable& saved : m_saved) {
        if (saved.was_set)
            ::setenv(saved.name, saved.value.c_str(), 1);
        else
            ::unsetenv(saved.name);
    }
    if (!m_root.empty())
        ::nftw(m_root.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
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
    return write_into(m_path, name, contents);
}

bool TempSystemFolder::write_user_file(const std::string& name, const std::string& contents) {
    return write_into(m_user_path, name, contents);
}

bool TempSystemFolder::write_into(const std::string& folder, const std::string& name, const std::string& contents) {
    if (m_path.empty() || !make_parents(folder, name))
        return false;
    UniqueFd out(::open((folder + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!out.valid())
        return false;
    return write_fully(out.get(), contents.data(), contents.size()).error == 0;
}

}  // namespace platform

#include "platform/win/system_folder.h"

#include <dlfcn.h>
#include <link.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/win/library.h"
#include "platform/win/paths.h"

namespace platform {
namespace {

constexpr char kDefaultLockFolder[] = "/run/lock/ventora/";

std::string with_separator(std::string path) {
    if (!has_trailing_separator(path))
        path += '/';
    return path;
}

// A folder a test points elsewhere; empty when not overridden.
class FolderOverride {
public:
    void set(const std::string& path) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_path = path.empty() ? std::string() : with_separator(path);
    }
    std::string get() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_path;
    }

private:
    mutable std::mutex m_mutex;
    std::string m_path;
};

FolderOverride& system_override() {
    static FolderOverride o;
    return o;
}
FolderOverride& user_override() {
    static FolderOverride o;
    return o;
}
FolderOverride& lock_override() {
    static FolderOverride o;
    return o;
}

// The folder of the module that carries this code: a deliverable library,
// or the executable for tests and tools.
std::string own_module_folder() {
    std::string path;
    if (!GetModuleFileNameOfAddress(reinterpret_cast<const void*>(&own_module_folder), path))
        return "./";
    const std::string folder = folder_of(path);
    return folder.empty() ? "./" : folder;
}

UINT copy_out(const std::string& text, char* buffer, UINT size) {
    if (!buffer || size <= text.size())
        return static_cast<UINT>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<UINT>(text.size());
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The override when set, else the environment variable with a separator
// added, else empty.
std::string overridden_or_environment(const FolderOverride& folder, const char* variable) {
    const std::string overridden = folder.get();
    if (!overridden.empty())
        return overridden;
    const std::string value = environment(variable);
    return value.empty() ? value : with_separator(value);
}

// Makes every missing folder of path (which ends in '/'), each 0700.
int make_folders(const std::string& path) {
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        const std::string folder = path.substr(0, pos);
        struct stat st {};
        if (::stat(folder.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return ENOTDIR;
            continue;
        }
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    return 0;
}

// The part of path below the system folder; false when path is not in it.
bool relative_to_system(const std::string& path, std::string* relative) {
    const std::string system = normalize_path(GetWindowsDirectory());
    const std::string normal = normalize_path(path);
    if (normal.size() <= system.size() || normal.compare(0, system.size(), system) != 0)
        return false;
    *relative = normal.substr(system.size());
    return relative->find("..") == std::string::npos;
}

}  // namespace

bool has_trailing_separator(const std::string& path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

void set_system_folder_override(const std::string& path) { system_override().set(path); }

std::string GetWindowsDirectory() {
    const std::string chosen = overridden_or_environment(system_override(), "VENTORA_HOME");
    return chosen.empty() ? own_module_folder() : chosen;
}

UINT GetWindowsDirectoryA(char* buffer, UINT size) {
    return copy_out(GetWindowsDirectory(), buffer, size);
}

UINT GetSystemDirectoryA(char* buffer, UINT size) {
    return copy_out(GetWindowsDirectory(), buffer, size);
}

std::string GetColorDirectory() { return GetWindowsDirectory() + "color/"; }

std::string documents_folder() {
    const char* xdg = std::getenv("XDG_DOCUMENTS_DIR");
    if (xdg && *xdg)
        return with_separator(xdg);
    const char* home = std::getenv("HOME");
    if (home && *home)
        return with_separator(std::string(home) + "/Documents");
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd))
        return with_separator(cwd);
    return "./";
}

void set_user_folder_override(const std::string& path) { user_override().set(path); }

std::string user_folder_path() {
    const std::string own = overridden_or_environment(user_override(), "VENTORA_USER_HOME");
    if (!own.empty())
        return own;
    const std::string config = environment("XDG_CONFIG_HOME");
    if (!config.empty())
        return with_separator(config) + "ventora/";
    std::string home = environment("HOME");
    if (home.empty()) {
        const passwd* account = ::getpwuid(::getuid());
        home = account != nullptr && account->pw_dir != nullptr ? account->pw_dir : "";
    }
    if (!home.empty())
        return with_separator(home) + ".config/ventora/";
    return {};
}

int make_user_folder() {
    const std::string path = user_folder_path();
    if (path.empty() || path[0] != '/')
        return ENOENT;
    return make_folders(path);
}

std::string user_folder() {
    (void)make_user_folder();
    return user_folder_path();
}

std::string user_side_of(const std::string& path) {
    std::string relative;
    const std::string user = user_folder_path();
    if (user.empty() || !relative_to_system(path, &relative))
        return path;
    return resolve_path(user + relative);
}

std::string write_side_of(const std::string& path) {
    std::string relative;
    if (!relative_to_system(path, &relative))
        return path;
    const std::string user = user_folder_path();
    if (make_user_folder() != 0 || make_folders(user + folder_of(relative)) != 0)
        return {};
    return resolve_path(user + relative);
}

std::string read_side_of(const std::string& path) {
    const std::string user = user_side_of(path);
    struct stat st {};
    if (user != path && ::stat(user.c_str(), &st) == 0)
        return user;
    return path;
}

void set_lock_folder_override(const std::string& path) { lock_override().set(path); }

std::string lock_folder() {
    const std::string chosen = overridden_or_environment(lock_override(), "VENTORA_LOCK_DIR");
    return chosen.empty() ? kDefaultLockFolder : chosen;
}

std::string temp_parent_folder() {
    if (make_user_folder() == 0)
        return user_folder_path();
    const std::string tmp = environment("TMPDIR");
    return tmp.empty() ? "/tmp/" : with_separator(tmp);
}

}  // namespace platform

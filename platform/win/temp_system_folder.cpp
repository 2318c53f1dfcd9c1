#include "platform/win/temp_system_folder.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

TempSystemFolder::BreachReporter& breach_reporter() {
    static TempSystemFolder::BreachReporter reporter = nullptr;
    return reporter;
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
        m_scratch_path = m_root + "scratch/";
        m_system_root = m_root + "system";
        if (::mkdir(m_path.c_str(), 0755) != 0 || ::mkdir(m_user_path.c_str(), 0700) != 0 ||
            ::mkdir(m_lock_path.c_str(), 0755) != 0 || ::mkdir(m_scratch_path.c_str(), 0700) != 0)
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
    report_breaches();
    set_system_folder_override(std::string());
    set_user_folder_override(std::string());
    set_lock_folder_override(std::string());
    for (const SavedVariable& saved : m_saved) {
        if (saved.was_set)
            ::setenv(saved.name, saved.value.c_str(), 1);
        else
            ::unsetenv(saved.name);
    }
    if (!m_root.empty()) {
        set_tree_writable(m_root, Writable::ByOwner);
        ::nftw(m_root.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    }
}

TempSystemFolder::BreachReporter TempSystemFolder::set_breach_reporter(BreachReporter reporter) {
    const BreachReporter previous = breach_reporter();
    breach_reporter() = reporter;
    return previous;
}

void TempSystemFolder::seal() {
    if (m_path.empty() || m_sealed)
        return;
    set_tree_writable(m_system_root, Writable::No);
    // What setup put there by other means (a whole build folder copied in,
    // a link made) is part of the installation too.
    m_installation = FolderSnapshot::take(m_system_root);
    m_sealed = true;
}

void TempSystemFolder::allow_shipped_changes(const char* reason) { m_change_reason = reason ? reason : "unsaid"; }

std::vector<std::string> TempSystemFolder::breaches() const {
    std::vector<std::string> lines = m_helper_breaches;
    if (m_path.empty())
        return lines;
    for (const std::string& line : m_installation.differences(FolderSnapshot::take(m_system_root)))
        lines.push_back(line);
    return lines;
}

void TempSystemFolder::report_breaches() const {
    const std::vector<std::string> lines = breaches();
    if (lines.empty())
        return;
    std::string message = "the system folder " + m_path + " is only read, but after its installation:";
    for (const std::string& line : lines)
        message += "\n  " + line;
    message +=
        "\nA test's own files belong in user_path() or scratch_path(); a test that changes shipped "
        "files on purpose says why with allow_shipped_changes().";
    if (breach_reporter() != nullptr)
        breach_reporter()(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

void TempSystemFolder::installed(const std::string& name) {
    for (size_t pos = name.find('/'); pos != std::string::npos; pos = name.find('/', pos + 1))
        m_installation.record(m_system_root, name.substr(0, pos));
    m_installation.record(m_system_root, name);
}

bool TempSystemFolder::copy_in(const std::string& source_path, const std::string& name) {
    UniqueFd in(::open(source_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.valid())
        return false;
    std::string contents;
    if (!read_to_end(in.get(), contents))
        return false;
    struct stat st {};
    if (::fstat(in.get(), &st) != 0)
        return false;
    // Keep the execute bits: a copied library or helper must stay runnable.
    return write_into(m_path, name, contents, st.st_mode & 0777);
}

bool TempSystemFolder::copy_platform_libraries(const std::string& system_folder) {
    for (const char* name : kPlatformLibraries) {
        if (!copy_in(system_folder + name, name))
            return false;
    }
    return true;
}

bool TempSystemFolder::write_file(const std::string& name, const std::string& contents) {
    return write_into(m_path, name, contents, 0644);
}

bool TempSystemFolder::remove_file(const std::string& name) {
    if (m_path.empty())
        return false;
    if (m_sealed && m_change_reason.empty())
        m_helper_breaches.push_back("removed " + name + " after sealing");
    const bool removed = ::unlink((m_path + name).c_str()) == 0;
    installed(name);
    return removed;
}

bool TempSystemFolder::write_user_file(const std::string& name, const std::string& contents) {
    return write_into(m_user_path, name, contents, 0644);
}

bool TempSystemFolder::write_scratch_file(const std::string& name, const std::string& contents) {
    return write_into(m_scratch_path, name, contents, 0644);
}

bool TempSystemFolder::write_into(const std::string& folder, const std::string& name, const std::string& contents,
                                  mode_t mode) {
    if (m_path.empty())
        return false;
    const bool shipped = folder == m_path;
    if (shipped && m_sealed) {
        if (m_change_reason.empty())
            m_helper_breaches.push_back("wrote " + name + " after sealing");
        set_tree_writable(m_system_root, Writable::ByOwner);
    }
    bool written = false;
    if (make_parents(folder, name)) {
        UniqueFd out(::open((folder + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        written = out.valid() && write_fully(out.get(), contents.data(), contents.size()).error == 0 &&
                  ::fchmod(out.get(), mode) == 0;
    }
    if (shipped && m_sealed)
        set_tree_writable(m_system_root, Writable::No);
    if (shipped)
        installed(name);
    return written;
}

}  // namespace platform

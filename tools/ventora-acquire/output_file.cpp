#include "tools/ventora-acquire/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace acquire {
namespace {

// The output and a file transfer's temporary are the most that exist at
// once; the rest is room to spare.
constexpr int kSlots = 4;
constexpr int kInterruptedStatus = 130;

// Plain arrays and lock-free flags, because the signal handler reads them:
// a slot is claimed, its path written, and only then published.
char g_paths[kSlots][PATH_MAX];
std::atomic<bool> g_claimed[kSlots];
std::atomic<bool> g_published[kSlots];
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler reads these flags");
mode_t g_new_file_mode = 0644 & ~mode_t{022};
const char g_interrupted[] = "ventora-acquire: interrupted; the output was left as it was\n";

int claim_slot(const std::string& path) {
    if (path.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (g_claimed[i].compare_exchange_strong(expected, true)) {
            std::memcpy(g_paths[i], path.c_str(), path.size() + 1);
            g_published[i].store(true);
            return i;
        }
    }
    return -1;
}

void release_slot(int slot) {
    if (slot < 0)
        return;
    g_published[slot].store(false);
    g_claimed[slot].store(false);
}

void remove_registered() {
    for (int i = 0; i < kSlots; ++i) {
        if (g_published[i].load())
            ::unlink(g_paths[i]);
    }
}

void on_interrupt(int) { abandon(g_interrupted, kInterruptedStatus); }

std::string folder_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string name_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool check_target(const std::string& path, std::string& error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return true;  // a new file, or a folder that says so when the file is made
    if (S_ISREG(st.st_mode))
        return true;
    error = path + " exists and is not a regular file; it was left alone";
    return false;
}

TemporaryFile::TemporaryFile(int fd, std::string path, int slot) : m_fd(fd), m_path(std::move(path)), m_slot(slot) {}

std::unique_ptr<TemporaryFile> TemporaryFile::create(const std::string& target, const std::string& suffix,
                                                     std::string& error) {
    std::string pattern = folder_of(target) + "." + name_of(target) + ".XXXXXX" + suffix;
    const int fd = ::mkstemps(pattern.data(), static_cast<int>(suffix.size()));
    if (fd < 0) {
        error = "cannot create a file beside " + target + ": " + std::strerror(errno);
        return nullptr;
    }
    const int slot = claim_slot(pattern);
    return std::unique_ptr<TemporaryFile>(new TemporaryFile(fd, pattern, slot));
}

TemporaryFile::~TemporaryFile() {
    close_descriptor();
    // Removed before the slot is freed: an interrupt in between unlinks a
    // name that is already gone, which does no harm.
    if (!m_committed)
        ::unlink(m_path.c_str());
    release_slot(m_slot);
}

void TemporaryFile::close_descriptor() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool TemporaryFile::commit(const std::string& target, std::string& error) {
    struct stat st {};
    const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : g_new_file_mode;
    const bool flushed = m_fd < 0 || (::fchmod(m_fd, mode) == 0 && ::fsync(m_fd) == 0);
    const int flush_error = errno;
    const bool closed = m_fd < 0 || ::close(m_fd) == 0;
    const int close_error = errno;
    m_fd = -1;
    if (!flushed || !closed) {
        error = "cannot write " + target + ": " + std::strerror(!flushed ? flush_error : close_error);
        return false;
    }
    if (::rename(m_path.c_str(), target.c_str()) != 0) {
        error = "cannot replace " + target + ": " + std::strerror(errno);
        return false;
    }
    m_committed = true;
    return true;
}

void install_interrupt_cleanup() {
    // umask can only be read by setting it; this runs before any thread.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    g_new_file_mode = 0644 & ~mask;
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void abandon(const char* message, int status) {
    remove_registered();
    const ssize_t ignored = ::write(STDERR_FILENO, message, std::strlen(message));
    (void)ignored;
    ::_exit(status);
}

}  // namespace acquire

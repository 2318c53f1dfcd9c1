// Files the host writes: each one is first a temporary beside its target
// and replaces the target only when it is whole, so a full disk, a failed
// scan or an interrupt leaves what was there before. The temporaries stay
// registered while they exist, so the interrupt handler can remove them.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace acquire {

// false with error set when path exists and is not a regular file (a
// device, a pipe, a folder, a symbolic link): replacing it would destroy
// something that is no image.
bool check_target(const std::string& path, std::string& error);

class TemporaryFile {
public:
    // "<folder of target>/.<name of target>.XXXXXX<suffix>" from mkstemps;
    // null with error set when the folder takes no new file.
    static std::unique_ptr<TemporaryFile> create(const std::string& target, const std::string& suffix,
                                                 std::string& error);
    // Removes the temporary unless it was committed.
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return m_fd; }
    const std::string& path() const { return m_path; }
    // Closes the descriptor, for a temporary that another party writes by
    // name; the file stays registered and is still removed at the end.
    void close_descriptor();
    // Flushes the contents to the disk, gives the file the target's mode
    // (or the usual one for a new file) and renames it over target. false
    // with error set when any step fails; the temporary is then removed.
    bool commit(const std::string& target, std::string& error);

private:
    TemporaryFile(int fd, std::string path, int slot);

    int m_fd;
    std::string m_path;
    int m_slot;  // in the cleanup registry; -1 when it did not fit
    bool m_committed = false;
};

// SIGINT and SIGTERM remove every registered temporary and end the program
// with status 130. Call once, before the first temporary.
void install_interrupt_cleanup();

// Removes every registered temporary, writes message to stderr and ends
// the program with status. Safe inside a signal handler; message must
// outlive the call.
[[noreturn]] void abandon(const char* message, int status);

}  // namespace acquire

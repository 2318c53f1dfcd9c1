// Test helper: a private system folder, user folder and lock folder, made
// under one mkdtemp folder, with the overrides pointed at them for the
// helper's lifetime, so no test reads or writes the real ones. The user and
// lock folders are also put in the environment (VENTORA_USER_HOME,
// VENTORA_LOCK_DIR), which is how libraries loaded in the test and programs
// it starts find them. Removed with their contents after; the environment
// is restored.
//
// The system folder is what the suite ships, and the code under test only
// reads it. What the helper itself writes there (copy_in, write_file,
// copy_platform_libraries) is the installation; anything else created,
// changed or removed under it by the time the helper goes is reported as a
// breach, which fails the test. seal() ends the installation: it takes in
// whatever else was put there, drops every write bit (which stops an
// unprivileged process; root is caught by the check alone), and from then
// on the helper's own writes are breaches too, unless the test said why it
// changes shipped files (allow_shipped_changes). A test's own files go to
// user_path() or scratch_path().
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/win/folder_snapshot.h"

namespace platform {

class TempSystemFolder {
public:
    TempSystemFolder();
    ~TempSystemFolder();
    TempSystemFolder(const TempSystemFolder&) = delete;
    TempSystemFolder& operator=(const TempSystemFolder&) = delete;

    // The system folder, with a trailing '/'.
    const std::string& path() const { return m_path; }
    // The user folder and the lock folder, each with a trailing '/'.
    const std::string& user_path() const { return m_user_path; }
    const std::string& lock_path() const { return m_lock_path; }
    // A private folder for the test's outputs and fixtures, outside both
    // the system and the user folder; with a trailing '/'.
    const std::string& scratch_path() const { return m_scratch_path; }

    // Ends the installation (see above). Calling it twice is harmless.
    void seal();
    // For a test that changes shipped files after setup on purpose, such
    // as a simulator setting rewritten between two scans: the helper's
    // writes are accepted again, and the reason is kept for the record.
    // Writes by anything else are still breaches.
    void allow_shipped_changes(const char* reason);
    // What happened to the system folder that its installation does not
    // account for, one line each; empty when nothing did.
    std::vector<std::string> breaches() const;

    // Copies source_path in as name (which may hold sub-folders, e.g.
    // "color/sRGB.icm"; they are created). False when the copy failed.
    bool copy_in(const std::string& source_path, const std::string& name);
    // Copies in the platform libraries from system_folder (with its trailing
    // separator): a folder that holds deliverables or programs holds the
    // libraries they load beside themselves. False when a copy failed.
    bool copy_platform_libraries(const std::string& system_folder);
    // Writes contents as name, creating sub-folders. False on failure.
    bool write_file(const std::string& name, const std::string& contents);
    // Removes name from the system folder, as part of the installation.
    // False when it was not there.
    bool remove_file(const std::string& name);
    // The same in the user folder: a file the user's earlier runs wrote.
    bool write_user_file(const std::string& name, const std::string& contents);
    // The same in the scratch folder: a fixture the test reads by its path.
    bool write_scratch_file(const std::string& name, const std::string& contents);

    // Where breaches go when a helper is destroyed. The test programs route
    // them to a test failure; without a reporter they go to standard error.
    using BreachReporter = void (*)(const std::string& message);
    static BreachReporter set_breach_reporter(BreachReporter reporter);

private:
    struct SavedVariable {
        const char* name;
        bool was_set;
        std::string value;
    };
    void point_environment(const char* name, const std::string& value);
    bool write_into(const std::string& folder, const std::string& name, const std::string& contents, mode_t mode);
    // Records a helper write of name in the system folder, with any folder
    // made on the way, as part of the installation.
    void installed(const std::string& name);
    void report_breaches() const;

    std::string m_system_root;  // the system folder without its trailing '/'
    FolderSnapshot m_installation;
    bool m_sealed = false;
    std::string m_change_reason;
    std::vector<std::string> m_helper_breaches;

    std::vector<SavedVariable> m_saved;
    std::string m_root;
    std::string m_path;
    std::string m_user_path;
    std::string m_lock_path;
    std::string m_scratch_path;
};

}  // namespace platform

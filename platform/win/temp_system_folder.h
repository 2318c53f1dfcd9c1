// Test helper: a private system folder, user folder and lock folder, made
// under one mkdtemp folder, with the overrides pointed at them for the
// helper's lifetime, so no test reads or writes the real ones. The user and
// lock folders are also put in the environment (VENTORA_USER_HOME,
// VENTORA_LOCK_DIR), which is how libraries loaded in the test and programs
// it starts find them. Removed with their contents after; the environment
// is restored.
#pragma once

#include <string>
#include <vector>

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

    // Copies source_path in as name (which may hold sub-folders, e.g.
    // "color/sRGB.icm"; they are created). False when the copy failed.
    bool copy_in(const std::string& source_path, const std::string& name);
    // Copies in the platform libraries from system_folder (with its trailing
    // separator): a folder that holds deliverables or programs holds the
    // libraries they load beside themselves. False when a copy failed.
    bool copy_platform_libraries(const std::string& system_folder);
    // Writes contents as name, creating sub-folders. False on failure.
    bool write_file(const std::string& name, const std::string& contents);
    // The same in the user folder: a file the user's earlier runs wrote.
    bool write_user_file(const std::string& name, const std::string& contents);

private:
    struct SavedVariable {
        const char* name;
        bool was_set;
        std::string value;
    };
    void point_environment(const char* name, const std::string& value);
    bool write_into(const std::string& folder, const std::string& name, const std::string& contents);

    std::vector<SavedVariable> m_saved;
    std::string m_root;
    std::string m_path;
    std::string m_user_path;
    std::string m_lock_path;
};

}  // namespace platform

// Test helper: a private system folder made with mkdtemp, with the override
// pointed at it for the helper's lifetime. Removed with its contents after.
#pragma once

#include <string>

namespace platform {

class TempSystemFolder {
public:
    TempSystemFolder();
    ~TempSystemFolder();
    TempSystemFolder(const TempSystemFolder&) = delete;
    TempSystemFolder& operator=(const TempSystemFolder&) = delete;

    // The folder, with a trailing '/'.
    const std::string& path() const { return m_path; }

    // Copies source_path in as name (which may hold sub-folders, e.g.
    // "color/sRGB.icm"; they are created). False when the copy failed.
    bool copy_in(const std::string& source_path, const std::string& name);
    // Copies in the platform libraries from system_folder (with its trailing
    // separator): a folder that holds deliverables or programs holds the
    // libraries they load beside themselves. False when a copy failed.
    bool copy_platform_libraries(const std::string& system_folder);
    // Writes contents as name, creating sub-folders. False on failure.
    bool write_file(const std::string& name, const std::string& contents);

private:
    std::string m_path;
};

}  // namespace platform

/*
 * Appends call lines to a log in the user folder and answers lookups from an ini in the Windows
 * directory. Each call works out its path and goes to the file again, so only the mutex lasts
 * between calls. script_int() is built on script_text().
 */
#include "outside/recorder/outside_record.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>

#include "platform/win/fd_io.h"
#include "platform/win/profile.h"
#include "platform/win/system_folder.h"
#include "platform/win/unique_handle.h"

namespace outside {

namespace {

std::mutex& record_mutex() {
    static std::mutex m;
    return m;
}

std::string script_path() { return platform::GetWindowsDirectory() + kScriptFile; }

}  // namespace

void record(const std::string& line) {
    std::lock_guard<std::mutex> guard(record_mutex());
    const std::string path = platform::user_folder() + kRecordFile;
    // O_APPEND places each write at the current end, even when another library has added lines
    // since.
    const platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd.valid())
        return;
    const std::string text = line + "\n";
    (void)platform::write_fully(fd.get(), text.data(), text.size());
}

std::vector<std::string> read_record(const std::string& folder) {
    std::vector<std::string> lines;
    std::ifstream in(folder + kRecordFile);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

int script_int(const char* section, const char* key, int def) {
    // The profile reader takes no negative default through UINT; read text.
    const std::string text = script_text(section, key, "");
    // The empty default makes a missing key and an empty value look alike; both give def.
    if (text.empty())
        return def;
    // Base 0 accepts 0x1F as 31 and 010 as 8; text that is no number gives 0, not def.
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 0));
}

std::string script_text(const char* section, const char* key, const char* def) {
    char buffer[512] = {};
    platform::GetPrivateProfileStringA(section, key, def, buffer, sizeof buffer, script_path().c_str());
    return buffer;
}

}  // namespace outside

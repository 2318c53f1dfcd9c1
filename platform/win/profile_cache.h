// This process's copy of each ini file the profile functions touch: read
// once and again only when the file changes on disk, changed in memory,
// and written back once per burst of writes. See profile.h for the calls
// that mark bursts; profile.cpp holds the Windows rules on top.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/win/ini_document.h"

namespace platform::profile_cache {

// One write: a value, a key removed (no value) or a section removed (no key).
struct Change {
    std::string section;
    std::optional<std::string> key;
    std::optional<std::string> value;
};

// Runs read on the document that path (a file of the system folder or any
// other) stands for now, this process's unwritten changes included. The
// result says how the file was found.
ini::LoadResult read(const std::string& path, const std::function<void(const ini::IniDocument&)>& read);

enum class WriteResult { Done, Unchanged, NoUserFolder, Unreadable, Unwritable };
// Applies change; outside a burst the file is rewritten at once.
WriteResult write(const std::string& path, const Change& change);

void begin_burst();
// Writes what changed when the outermost burst ends.
void end_burst();
// Writes every changed document now; false when one could not be written
// (its changes stay, for the next try).
bool flush();
// Documents this process has written, for the tests.
size_t saves();

}  // namespace platform::profile_cache

// The call record and the script of the outside-module stand-ins. Each
// stand-in is its own shared library, loaded and freed by the engine while
// it runs, so neither record nor script may live in its statics: both are
// files. The script is shipped beside the libraries in the system folder;
// the record is written in the user folder. "Outside.log" takes one
// line per call, in the order the calls came from every stand-in;
// "OutsideModules.ini" holds one section per stand-in.
#pragma once

#include <string>
#include <vector>

namespace outside {

inline constexpr char kRecordFile[] = "Outside.log";
inline constexpr char kScriptFile[] = "OutsideModules.ini";

// Appends line and a newline to the record (opened without following a link).
void record(const std::string& line);
// The record's lines, for tests; empty when there is none.
std::vector<std::string> read_record(const std::string& folder);

// Values of the script, or def when the key is missing.
int script_int(const char* section, const char* key, int def);
std::string script_text(const char* section, const char* key, const char* def);

}  // namespace outside

/*
 * Registers the key names, loads the texts and hands them out through a fixed-size buffer;
 * register_program_strings has to run before Load, as NetShareService::start does.
 */
#include "netshare/loc_text.h"

#include <algorithm>
#include <cstring>

#include "netshare/text_ids.h"
#include "platform/ui/afx.h"
#include "platform/win/system_folder.h"

namespace netshare {
namespace {

constexpr size_t kTextBufferSize = 260;

}  // namespace

void register_program_strings() {
    platform::register_string_table(platform::AfxGetInstanceHandle(), kProgramStrings, kProgramStringCount);
    platform::register_string_table(nullptr, kProgramStrings, kProgramStringCount);
}

int CLocText::Load() {
    std::string path = platform::GetWindowsDirectory();
    if (!platform::has_trailing_separator(path))
        path += '/';
    path += kLocalisationFileName;
    return m_localizer.LoadFile(kProgramTextIds, path);
}

char* CLocText::GetText(int id, char* buffer) const {
    const std::string found = m_localizer.GetText(id);
    // A text of 300 bytes is cut to 259, leaving the last byte for the terminator. No size is
    // passed in, so the caller's buffer must hold 260 bytes.
    const size_t length = std::min(found.size(), kTextBufferSize - 1);
    std::memcpy(buffer, found.data(), length);
    buffer[length] = 0;
    return buffer;
}

std::string CLocText::text(int id) const {
    char buffer[kTextBufferSize];
    return GetText(id, buffer);
}

}  // namespace netshare

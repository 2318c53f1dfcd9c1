// Fuzzes the ini files under the profile functions: any file must list,
// read and rewrite without a fault, and a key written must read back as
// written, with every other value of the file unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win/ini_document.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "fuzz_input_file.h"

namespace {

// The names of a NUL-separated list, as the list forms return it.
std::vector<std::string> split_list(const char* list, size_t length) {
    std::vector<std::string> names;
    for (size_t at = 0; at < length;) {
        const std::string name(list + at);
        names.push_back(name);
        at += name.size() + 1;
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::run_folder().path() + "fuzz.ini";
    if (!fuzz::write_input(path, data, size))
        return 0;
    const char* name = path.c_str();

    static char list[1 << 16];
    const DWORD sections_length = platform::GetPrivateProfileStringA(nullptr, nullptr, "", list, sizeof list, name);
    const std::vector<std::string> sections = split_list(list, sections_length);
    for (const std::string& section : sections) {
        const DWORD keys_length =
            platform::GetPrivateProfileStringA(section.c_str(), nullptr, "", list, sizeof list, name);
        for (const std::string& key : split_list(list, keys_length)) {
            char value[256];
            platform::GetPrivateProfileStringA(section.c_str(), key.c_str(), "", value, sizeof value, name);
            (void)platform::GetPrivateProfileIntA(section.c_str(), key.c_str(), 7, name);
        }
    }

    platform::ini::IniDocument before;
    if (before.load(path) != platform::ini::LoadResult::Loaded)
        return 0;
    if (!platform::WritePrivateProfileStringA("Fuzz Section", "Written Key", "a value", name))
        return 0;
    char back[64];
    platform::GetPrivateProfileStringA("Fuzz Section", "Written Key", "", back, sizeof back, name);
    if (std::string(back) != "a value")
        std::abort();
    // Every section read before still holds the value it had.
    platform::ini::IniDocument after;
    if (after.load(path) != platform::ini::LoadResult::Loaded)
        std::abort();
    for (const std::string& section : before.section_names()) {
        for (const std::string& key : before.key_names(section)) {
            if (platform::equals_ignore_case(section, "Fuzz Section") &&
                platform::equals_ignore_case(key, "Written Key"))
                continue;
            if (before.value(section, key) != after.value(section, key))
                std::abort();
        }
    }
    return 0;
}

// A profile library registered with the loader in place of the real one:
// scripted counts, texts and header values, and a log of every call.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qcm_test {

struct FakeProfile {
    std::map<std::string, std::string> tags;  // signature -> text
    uint16_t date[6] = {2003, 11, 27, 8, 41, 59};
    uint32_t colour_space = 0x52474220;  // 'RGB '
    uint32_t pcs = 0x4C616220;           // 'Lab '
};

struct FakeLibrary {
    std::map<uint32_t, std::vector<FakeProfile>> by_kind;  // kind code -> profiles
    std::vector<std::string> calls;
    std::vector<uint32_t> result_words_seen;  // first 4 bytes at each search
};

FakeLibrary& fake();
// Registers "QVICCProfiles" with all entries, or without the one named.
void register_fake_library(const char* missing_entry = nullptr);
void unregister_fake_library();

}  // namespace qcm_test

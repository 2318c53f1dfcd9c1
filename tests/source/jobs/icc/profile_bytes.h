// Hand-built profile files for the reader's damaged-file cases: a header
// with chosen fields and a tag table whose entries may lie.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace icc_test {

struct RawTag {
    std::string signature;
    std::string bytes;
    // Overrides of what the table claims; -1 keeps the true value.
    int64_t claimed_offset = -1;
    int64_t claimed_size = -1;
};

struct RawProfile {
    std::string device_class = "scnr";
    std::string colour_space = "RGB ";
    std::string pcs = "XYZ ";
    std::string file_signature = "acsp";
    uint32_t version = 0x02100000;
    uint16_t date[6] = {2021, 7, 19, 13, 45, 9};
    std::vector<RawTag> tags;
    int64_t claimed_count = -1;
};

std::string build(const RawProfile& profile);
// A version-2 text description tag; count -1 counts text and NUL.
std::string desc_tag(const std::string& text, int64_t count = -1);
std::string mluc_tag(const std::string& text);
bool write_file(const std::string& path, const std::string& bytes);
std::string temp_path(const std::string& name);

}  // namespace icc_test

// Little-endian byte writing shared by the generator's encoders, and the
// generated resource they produce.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rcgen {

struct Writer {
    std::vector<uint8_t> bytes;
    void u16(uint32_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void text(const std::string& s) {  // Latin-1 text as UTF-16, NUL ended
        for (unsigned char c : s)
            u16(c);
        u16(0);
    }
    void name(const std::string& s) {  // "#n" is an ordinal, else a string
        if (!s.empty() && s[0] == '#') {
            u16(0xFFFF);
            u16(static_cast<uint32_t>(std::stoul(s.substr(1), nullptr, 0)));
            return;
        }
        text(s);
    }
    void align4() {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
};

// One resource of the generated table: its RT_* type, id and bytes.
struct Blob {
    unsigned type;
    int id;
    std::vector<uint8_t> bytes;
};

}  // namespace rcgen

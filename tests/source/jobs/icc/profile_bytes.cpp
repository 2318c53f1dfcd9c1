/*
 * Assembles ICC profiles and single tags as byte strings without checking them, so that a test can
 * write a malformed file on purpose. build lays out the header, the tag table and the tag data in
 * that order, and takes each table value from the true layout unless an override is set.
 * write_file and temp_path then bring the result to disk for a reader that wants a path.
 */
#include "tests/source/jobs/icc/profile_bytes.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace icc_test {
namespace {

// Overwrites four bytes in place, highest byte first; the string must already reach at + 4. put32
// grows it first.
void be32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}
void put32(std::string& s, uint32_t v) {
    s.append(4, '\0');
    be32(s, s.size() - 4, v);
}
void put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v >> 8));
    s.push_back(static_cast<char>(v));
}

}  // namespace

std::string desc_tag(const std::string& text, int64_t count) {
    std::string s("desc\0\0\0\0", 8);
    // A negative count stands for the true one, so "Good" gives 5 with its NUL. Another value
    // changes only this number, not the bytes that follow.
    put32(s, static_cast<uint32_t>(count < 0 ? text.size() + 1 : count));
    s += text;
    s.push_back('\0');
    s.append(4 + 2 + 1 + 67, '\0');  // Unicode and ScriptCode parts, empty
    return s;
}

std::string mluc_tag(const std::string& text) {
    std::string s("mluc\0\0\0\0", 8);
    put32(s, 1);   // records
    put32(s, 12);  // record size
    s += "enUS";
    put32(s, static_cast<uint32_t>(2 * text.size()));
    // The text starts after the 16-byte head and one 12-byte record. Its length above is in bytes,
    // two for each letter.
    put32(s, 28);
    // The cast to uint8_t keeps a negative char from being sign-extended into the high byte.
    for (char c : text)
        put16(s, static_cast<uint8_t>(c));
    return s;
}

// The signature strings must have exactly four characters, or the replacements would shift
// everything behind them.
std::string build(const RawProfile& p) {
    std::string s(128, '\0');
    be32(s, 8, p.version);
    s.replace(12, 4, p.device_class);
    s.replace(16, 4, p.colour_space);
    s.replace(20, 4, p.pcs);
    for (int i = 0; i < 6; ++i) {
        s[24 + 2 * i] = static_cast<char>(p.date[i] >> 8);
        s[25 + 2 * i] = static_cast<char>(p.date[i]);
    }
    s.replace(36, 4, p.file_signature);
    put32(s, static_cast<uint32_t>(p.claimed_count < 0 ? p.tags.size() : p.claimed_count));
    // Uses the real number of tags, so offsets stay true when the claimed count is not: two tags
    // put the data at 156.
    size_t data_at = 132 + 12 * p.tags.size();
    std::string data;
    for (const RawTag& t : p.tags) {
        s += t.signature;
        put32(s, static_cast<uint32_t>(t.claimed_offset < 0 ? data_at + data.size() : t.claimed_offset));
        put32(s, static_cast<uint32_t>(t.claimed_size < 0 ? t.bytes.size() : t.claimed_size));
        data += t.bytes;
        // Padding keeps the next offset a multiple of 4 and is not part of the claimed size.
        while (data.size() % 4)
            data.push_back('\0');
    }
    s += data;
    be32(s, 0, static_cast<uint32_t>(s.size()));
    return s;
}

bool write_file(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed after a short write too, and an error while
    // flushing counts as a failure.
    return std::fclose(f) == 0 && ok;
}

std::string temp_path(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. The process id keeps test programs that run side by side
    // apart.
    return std::string(dir && *dir ? dir : "/tmp") + "/icc_" + std::to_string(::getpid()) + "_" + name;
}

}  // namespace icc_test

// One ICC profile file read whole: the 128-byte header in machine order, the
// tag table and every tag's bytes as stored (big-endian), and the three
// description texts of the text-description type. Every size and offset in
// the file is checked against the file before it is used; see icc_tags.h for
// the other text types.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// One tag-table entry with its data. The data block carries one zero byte
// past its size, so a text that runs to the end of its tag still ends.
struct IccTagNode {
    uint32_t signature = 0;
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> data;
    std::unique_ptr<IccTagNode> next;
};

class CIccProfile {
public:
    explicit CIccProfile(const char* path);
    virtual ~CIccProfile();
    CIccProfile(const CIccProfile&) = delete;
    CIccProfile& operator=(const CIccProfile&) = delete;

    bool Read(FILE* file);
    bool IsValid() const { return m_tag_count != 0; }
    uint32_t GetDeviceClass() const { return header_u32(12); }
    uint32_t GetColorSpace() const { return header_u32(16); }
    bool IsRgb() const { return GetColorSpace() == 0x52474220u; }
    bool IsCmyk() const { return GetColorSpace() == 0x434D594Bu; }
    const char* GetManufacturerDescription() const { return m_manufacturer; }
    const char* GetModelDescription() const { return m_model; }
    const char* GetDescription() const { return m_description; }

    static void SwapHeader(uint8_t* header);
    static void SwapTagEntry(uint8_t* entry);

    // Our helpers for the profile library.
    const std::string& path() const { return m_path; }
    uint32_t tag_count() const { return m_tag_count; }
    // A 32-bit header field in machine order; 0 before a header was read.
    uint32_t header_u32(size_t offset) const;
    // Creation date and time: year, month, day, hours, minutes, seconds.
    void creation_date(uint16_t date[6]) const;
    // The first tag of that signature, or null.
    const IccTagNode* find_tag(uint32_t signature) const;
    const IccTagNode* first_tag() const { return m_tags.get(); }

private:
    IccTagNode* append_node();

    std::string m_path;
    uint32_t m_tag_count = 0;
    std::unique_ptr<uint8_t[]> m_header;
    std::unique_ptr<IccTagNode> m_tags;
    IccTagNode* m_last = nullptr;
    const char* m_manufacturer = nullptr;
    const char* m_model = nullptr;
    const char* m_description = nullptr;
};

// Reverses n bytes in place.
void SwapBytes(void* bytes, size_t n);

namespace icc {

inline constexpr uint32_t signature(const char (&s)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[3]));
}

// A big-endian 32-bit number, as ICC files store them.
inline uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

inline constexpr size_t kHeaderSize = 128;
inline constexpr size_t kTagEntrySize = 12;

}  // namespace icc

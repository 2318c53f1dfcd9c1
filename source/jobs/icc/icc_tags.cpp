/*
 * Turns the stored bytes of a profile tag into a short narrow string. One tag_text looks the tag
 * up in a valid profile and passes its data to the other, which picks a reader by the type
 * signature in the first four bytes. Each reader checks its minimum size, and the counts or
 * offsets it uses, against the tag's size before it reads text; a mismatch gives an empty string.
 */
#include "source/jobs/icc/icc_tags.h"

namespace icc {
namespace {

// Bytes up to the first NUL, at most max of them.
std::string narrow(const uint8_t* p, size_t n) {
    std::string out;
    for (size_t i = 0; i < n && out.size() < kMaxText && p[i] != 0; ++i)
        out.push_back(static_cast<char>(p[i]));
    return out;
}

std::string description_text(const uint8_t* data, uint32_t size) {
    if (size < 12)
        return {};
    const uint32_t count = be32(data + 8);
    if (count > size - 12)
        return {};
    return narrow(data + 12, count);
}

std::string plain_text(const uint8_t* data, uint32_t size) {
    if (size < 8)
        return {};
    return narrow(data + 8, size - 8);
}

// 'mluc': record count at 8, record size at 12, then records of language,
// country, length and offset (from the tag's start), UTF-16 big-endian.
std::string unicode_text(const uint8_t* data, uint32_t size) {
    if (size < 16)
        return {};
    const uint32_t records = be32(data + 8);
    const uint32_t record_size = be32(data + 12);
    // The subtraction cannot wrap after the check above. The first record must fit behind the 16
    // leading bytes, so 28 bytes is the smallest tag that passes.
    if (records == 0 || record_size < 12 || size - 16 < record_size)
        return {};
    const uint8_t* record = data + 16;
    const uint32_t length = be32(record + 4);
    const uint32_t offset = be32(record + 8);
    if (offset > size || length > size - offset)
        return {};
    std::string out;
    const uint8_t* text = data + offset;
    // Testing i + 1 drops an odd last byte. A unit such as 0x20AC is kept as 0xAC.
    for (uint32_t i = 0; i + 1 < length && out.size() < kMaxText; i += 2) {
        const uint16_t unit = static_cast<uint16_t>(text[i] << 8 | text[i + 1]);
        if (unit == 0)
            break;
        out.push_back(static_cast<char>(unit & 0xFF));
    }
    return out;
}

}  // namespace

std::string tag_text(const uint8_t* data, uint32_t size) {
    if (!data || size < 4)
        return {};
    const uint32_t type = be32(data);
    if (type == signature("desc"))
        return description_text(data, size);
    if (type == signature("mluc"))
        return unicode_text(data, size);
    if (type == signature("text"))
        return plain_text(data, size);
    return {};
}

std::string tag_text(const CIccProfile& profile, uint32_t tag_signature) {
    if (!profile.IsValid())
        return {};
    const IccTagNode* node = profile.find_tag(tag_signature);
    if (!node)
        return {};
    return tag_text(node->data.get(), node->size);
}

}  // namespace icc

#include "source/twain/common/profile_info.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/win/little_endian.h"

void CProfileInfo::Reset() {
    m_index = kUnset;
    set_u16(kIndexOffset, 0xFFFF);
    for (size_t offset : {kManufacturerOffset, kModelOffset, kPrivateTextOffset, kDescriptionOffset})
        std::memset(m_reply + offset, 0, kTextBytes);
}

void CProfileInfo::SetIndex(int index) {
    m_index = index;
    set_u16(kIndexOffset, static_cast<uint16_t>(index & 0xFFFF));
}

void CProfileInfo::Assign(const CProfileInfo& other) {
    std::memcpy(m_reply, other.m_reply, kReplyBytes);
    const uint16_t field = u16_at(kIndexOffset);
    m_index = field == 0xFFFF ? kUnset : field;
}

void CProfileInfo::SetReply(const uint8_t* reply, size_t bytes) {
    std::memset(m_reply, 0, kReplyBytes);
    std::memcpy(m_reply, reply, bytes < kReplyBytes ? bytes : kReplyBytes);
    // The module's texts are NUL-terminated, but a text that fills its field
    // must not run into the next one when it is read.
    for (size_t offset : {kManufacturerOffset, kModelOffset, kPrivateTextOffset, kDescriptionOffset})
        m_reply[offset + kTextBytes - 1] = 0;
}

BOOL CProfileInfo::IsMakerProfile() const {
    return GetManufacturer().find("NELO") != std::string::npos;
}

BOOL CProfileInfo::IsSameProfile(const CProfileInfo& other) const {
    return GetManufacturer() == other.GetManufacturer() && GetModel() == other.GetModel() &&
           GetPrivateText() == other.GetPrivateText() &&
           GetDescription() == other.GetDescription();
}

std::string CProfileInfo::GetColorSpaceName() const {
    static const char* const kNames[] = {
        "RGB", "Photo CD Ycc", "UVL Star", "CMY", "CMYK", "RCS", "CIE XYZ",
        "CIE Lab", "CIE LUV", "Hi-Fi 5 Colors", "Hi-Fi 6 Colors", "Hi-Fi 7 Colors",
        "Hi-Fi 8 Colors",
    };
    const int code = u16_at(kDataSpaceOffset);
    if (code < 2 || code > 14)
        return std::string();
    return kNames[code - 2];
}

std::string CProfileInfo::GetCreationDateText() const {
    unsigned field[6];
    for (size_t i = 0; i < 6; ++i)
        field[i] = u16_at(kDateOffset + 2 * i);
    char text[64];
    std::snprintf(text, sizeof text, "%u/%u/%u %u:%02u:%02u", field[2], field[1], field[0],
                  field[3], field[4], field[5]);
    return text;
}

std::string CProfileInfo::text_at(size_t offset) const {
    const char* text = reinterpret_cast<const char*>(m_reply + offset);
    return std::string(text, strnlen(text, kTextBytes - 1));
}

void CProfileInfo::set_text(size_t offset, const std::string& text) {
    const size_t n = text.size() < kTextBytes - 1 ? text.size() : kTextBytes - 1;
    std::memset(m_reply + offset, 0, kTextBytes);
    std::memcpy(m_reply + offset, text.data(), n);
}

uint16_t CProfileInfo::u16_at(size_t offset) const {
    return platform::le_u16(m_reply + offset);
}

void CProfileInfo::set_u16(size_t offset, uint16_t value) {
    m_reply[offset] = static_cast<uint8_t>(value & 0xFF);
    m_reply[offset + 1] = static_cast<uint8_t>(value >> 8);
}

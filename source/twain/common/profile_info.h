// The record of one colour profile: the profile module's whole information
// reply (its texts, date, flags and colour-space codes at their offsets)
// followed by the profile's index. The preferences hold four, a job two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win/types.h"

class CProfileInfo {
public:
    // Offsets in the module's 1102-byte information reply.
    static constexpr size_t kReplyBytes = 1102;
    static constexpr size_t kLengthOffset = 0;
    static constexpr size_t kKindOffset = 2;
    static constexpr size_t kIndexOffset = 4;
    static constexpr size_t kManufacturerOffset = 6;
    static constexpr size_t kModelOffset = 262;
    static constexpr size_t kPrivateTextOffset = 518;
    static constexpr size_t kDescriptionOffset = 774;
    static constexpr size_t kTextBytes = 256;
    static constexpr size_t kDateOffset = 1030;  // year, month, day, hours, minutes, seconds
    static constexpr size_t kK018Offset = 1044;
    static constexpr size_t kK021Offset = 1046;
    static constexpr size_t kDataSpaceOffset = 1048;
    static constexpr size_t kConnectionSpaceOffset = 1062;

    static constexpr int kUnset = -1;
    static constexpr int kNoProfile = -2;

    CProfileInfo() { Reset(); }

    // Index -1, the reply's index field 0xFFFF, the four texts empty.
    void Reset();
    int GetIndex() const { return m_index; }
    // Also stores the low 16 bits in the reply's index field.
    void SetIndex(int index);
    // The other record's reply; the index follows its index field.
    void Assign(const CProfileInfo& other);
    // A reply as the profile module wrote it (kReplyBytes).
    void SetReply(const uint8_t* reply, size_t bytes);
    const uint8_t* GetReply() const { return m_reply; }

    std::string GetManufacturer() const { return text_at(kManufacturerOffset); }
    std::string GetModel() const { return text_at(kModelOffset); }
    std::string GetPrivateText() const { return text_at(kPrivateTextOffset); }
    std::string GetDescription() const { return text_at(kDescriptionOffset); }
    // Each cut to 255 characters.
    void SetManufacturer(const std::string& text) { set_text(kManufacturerOffset, text); }
    void SetModel(const std::string& text) { set_text(kModelOffset, text); }
    void SetPrivateText(const std::string& text) { set_text(kPrivateTextOffset, text); }
    void SetDescription(const std::string& text) { set_text(kDescriptionOffset, text); }

    BOOL IsRgb() const { return u16_at(kDataSpaceOffset) == 2; }
    BOOL IsCmyk() const { return u16_at(kDataSpaceOffset) == 6; }
    BOOL IsK018Unset() const { return u16_at(kK018Offset) == 2; }
    // A profile of the scanner's maker names it in its manufacturer text.
    BOOL IsMakerProfile() const;
    // Manufacturer, model, private text and description all equal.
    BOOL IsSameProfile(const CProfileInfo& other) const;
    std::string GetColorSpaceName() const;
    // "day/month/year h:mm:ss".
    std::string GetCreationDateText() const;

private:
    std::string text_at(size_t offset) const;
    void set_text(size_t offset, const std::string& text);
    uint16_t u16_at(size_t offset) const;
    void set_u16(size_t offset, uint16_t value);

    uint8_t m_reply[kReplyBytes] = {};
    int m_index = kUnset;
};

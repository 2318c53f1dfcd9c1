#include "source/twain/common/profile_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void put_u16(std::vector<uint8_t>& reply, size_t offset, uint16_t v) {
    reply[offset] = static_cast<uint8_t>(v & 0xFF);
    reply[offset + 1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

TEST(CProfileInfo, ResetClearsTheTextsAndTheIndex) {
    CProfileInfo info;
    info.SetManufacturer("NELO Inc");
    info.SetIndex(0x12345);
    EXPECT_EQ(info.GetIndex(), 0x12345);
    EXPECT_EQ(info.GetReply()[CProfileInfo::kIndexOffset], 0x45);
    EXPECT_EQ(info.GetReply()[CProfileInfo::kIndexOffset + 1], 0x23);
    info.Reset();
    EXPECT_EQ(info.GetIndex(), -1);
    EXPECT_EQ(info.GetManufacturer(), "");
    EXPECT_EQ(info.GetReply()[CProfileInfo::kIndexOffset], 0xFF);
}

TEST(CProfileInfo, TextsAreCutTo255AndReadFromTheirOffsets) {
    CProfileInfo info;
    info.SetDescription(std::string(300, 'd'));
    info.SetModel("model");
    EXPECT_EQ(info.GetDescription(), std::string(255, 'd'));
    EXPECT_EQ(info.GetModel(), "model");
    EXPECT_EQ(info.GetReply()[CProfileInfo::kModelOffset], 'm');
    EXPECT_EQ(info.GetReply()[CProfileInfo::kDescriptionOffset + 255], 0);
    // A module reply whose text fills its whole field still reads as 255.
    std::vector<uint8_t> reply(CProfileInfo::kReplyBytes, 0);
    for (size_t i = 0; i < 256; ++i)
        reply[CProfileInfo::kManufacturerOffset + i] = 'x';
    reply[CProfileInfo::kModelOffset] = 'M';
    info.SetReply(reply.data(), reply.size());
    EXPECT_EQ(info.GetManufacturer(), std::string(255, 'x'));
}

TEST(CProfileInfo, AssignTakesTheIndexFromTheReply) {
    CProfileInfo source;
    source.SetIndex(7);
    source.SetPrivateText("K007 text");
    CProfileInfo copy;
    copy.Assign(source);
    EXPECT_EQ(copy.GetIndex(), 7);
    EXPECT_TRUE(copy.IsSameProfile(source));
    source.Reset();
    copy.Assign(source);
    EXPECT_EQ(copy.GetIndex(), -1);
}

TEST(CProfileInfo, FlagsNamesAndDateComeFromTheReply) {
    std::vector<uint8_t> reply(CProfileInfo::kReplyBytes, 0);
    const uint16_t date[6] = {2004, 7, 19, 8, 5, 3};
    for (int i = 0; i < 6; ++i)
        put_u16(reply, CProfileInfo::kDateOffset + 2 * i, date[i]);
    put_u16(reply, CProfileInfo::kK018Offset, 2);
    put_u16(reply, CProfileInfo::kDataSpaceOffset, 6);
    const char maker[] = "The NELO scanner";
    std::copy(maker, maker + sizeof maker, reply.begin() + CProfileInfo::kManufacturerOffset);
    CProfileInfo info;
    info.SetReply(reply.data(), reply.size());
    EXPECT_TRUE(info.IsCmyk());
    EXPECT_FALSE(info.IsRgb());
    EXPECT_TRUE(info.IsK018Unset());
    EXPECT_TRUE(info.IsMakerProfile());
    EXPECT_EQ(info.GetColorSpaceName(), "CMYK");
    EXPECT_EQ(info.GetCreationDateText(), "19/7/2004 8:05:03");
    struct Case { uint16_t code; const char* name; };
    const Case cases[] = {{2, "RGB"}, {9, "CIE Lab"}, {14, "Hi-Fi 8 Colors"}, {1, ""}, {15, ""}};
    for (const auto& c : cases) {
        put_u16(reply, CProfileInfo::kDataSpaceOffset, c.code);
        info.SetReply(reply.data(), reply.size());
        EXPECT_EQ(info.GetColorSpaceName(), c.name) << c.code;
    }
}

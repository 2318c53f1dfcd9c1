// The three data files byte for byte: record layouts at their offsets,
// round trips, and the refusal of counts the file cannot hold.
#include "netshare/nud_codec.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace netshare;

// Widening each byte to uint32_t before the shift keeps a top byte of 0x80 or more from
// overflowing a signed int. Nothing checks the bounds, so the tests assert the size of the buffer
// before they read from it.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}
// The result is unsigned, so a negative 16-bit field would come out as its two's complement: -3
// reads as 65533.
uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// A user takes 66 bytes after the 4-byte count: name at 0, password at 32, permissions at 64. The
// second record therefore starts at byte 70 of the file.
TEST(NudCodec, UserRecordsLieAtTheirOffsets) {
    std::vector<UserRecord> users(2);
    set_field(users[0].user_name, 32, "ann");
    // The rising pattern pins both ends of the password field: 0xA0 must land on its first byte
    // and 0xBF on its last.
    for (size_t i = 0; i < 32; ++i)
        users[0].password[i] = static_cast<uint8_t>(0xA0 + i);
    // The two bytes differ, so a swapped byte order would read back as 0x0501.
    users[0].permissions = 0x0105;
    set_field(users[1].user_name, 32, "bert");
    users[1].permissions = 6;
    const std::vector<uint8_t> bytes = encode_users(users);
    ASSERT_EQ(bytes.size(), 4u + 2 * 66);
    EXPECT_EQ(le32(bytes, 0), 2u);
    EXPECT_EQ(std::memcmp(&bytes[4], "ann\0", 4), 0);
    EXPECT_EQ(bytes[4 + 31], 0);
    EXPECT_EQ(bytes[4 + 32], 0xA0);
    EXPECT_EQ(bytes[4 + 63], 0xA0 + 31);
    EXPECT_EQ(le16(bytes, 4 + 64), 0x0105);
    EXPECT_EQ(std::memcmp(&bytes[4 + 66], "bert", 4), 0);
    EXPECT_EQ(le16(bytes, 4 + 66 + 64), 6);
}

// All the fixed 68-byte records come first, then one list for each scanner in the same order: a
// 4-byte count and 33 bytes a name. Here that makes 4 + 136 + 4 + 66 + 4 = 214 bytes.
TEST(NudCodec, ScannerRecordsThenTheirSharingLists) {
    std::vector<ScannerRecord> scanners(2);
    set_field(scanners[0].name, 32, "Lumora 525");
    set_field(scanners[0].id_text, 32, "868343715307323392");
    scanners[0].sharing_list = {"ann", "bert"};
    set_field(scanners[1].name, 32, "Lumora 800");
    set_field(scanners[1].id_text, 32, "3");
    const std::vector<uint8_t> bytes = encode_scanners(scanners);
    ASSERT_EQ(bytes.size(), 4u + 2 * 68 + 4 + 2 * 33 + 4);
    EXPECT_EQ(std::memcmp(&bytes[4], "Lumora 525", 10), 0);
    EXPECT_EQ(std::memcmp(&bytes[4 + 32], "868343715307323392", 18), 0);
    EXPECT_EQ(le32(bytes, 4 + 64), 0u);  // reserved
    // The lists start at byte 140: the count there, the names at 144 and 177, and the second
    // scanner's count at 210.
    const size_t lists = 4 + 2 * 68;
    EXPECT_EQ(le32(bytes, lists), 2u);
    EXPECT_EQ(std::memcmp(&bytes[lists + 4], "ann\0", 4), 0);
    EXPECT_EQ(std::memcmp(&bytes[lists + 4 + 33], "bert\0", 5), 0);
    // An empty list still writes its zero count; without it the lists that follow would be matched
    // to the wrong scanners.
    EXPECT_EQ(le32(bytes, lists + 4 + 66), 0u);

    std::vector<ScannerRecord> back;
    ASSERT_EQ(decode_scanners(bytes.data(), bytes.size(), &back), NudDecode::Ok);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].sharing_list, scanners[0].sharing_list);
    EXPECT_TRUE(back[1].sharing_list.empty());
    EXPECT_STREQ(back[1].id_text, "3");
}

TEST(NudCodec, TwentySixUsersAndABookingAtMinute26ReadBackExactly) {
    std::vector<UserRecord> users(26);
    for (size_t i = 0; i < users.size(); ++i) {
        set_field(users[i].user_name, 32, "user" + std::to_string(i));
        users[i].password[0] = static_cast<uint8_t>('a' + i);
        users[i].permissions = static_cast<uint16_t>(i % 8);
    }
    std::vector<UserRecord> users_back;
    const std::vector<uint8_t> user_bytes = encode_users(users);
    ASSERT_EQ(decode_users(user_bytes.data(), user_bytes.size(), &users_back), NudDecode::Ok);
    EXPECT_EQ(encode_users(users_back), user_bytes);

    std::vector<BookingRecord> bookings(1);
    // Fifty characters: too long for the 32-byte name of a user record, but within the 64 bytes a
    // booking has.
    set_field(bookings[0].user_name, 64, "a name of more than thirty-two characters, to fill");
    bookings[0].weekday = 5;
    bookings[0].from_hour = 9;
    bookings[0].from_minute = 26;
    bookings[0].to_hour = 17;
    // A negative minute shows that the field is signed and is carried through as it stands,
    // neither clamped nor refused.
    bookings[0].to_minute = -3;
    const std::vector<uint8_t> booking_bytes = encode_bookings(bookings);
    ASSERT_EQ(booking_bytes.size(), 4u + 74);
    EXPECT_EQ(le16(booking_bytes, 4 + 64), 5);
    EXPECT_EQ(le16(booking_bytes, 4 + 68), 26);
    std::vector<BookingRecord> back;
    ASSERT_EQ(decode_bookings(booking_bytes.data(), booking_bytes.size(), &back), NudDecode::Ok);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].from_minute, 26);
    EXPECT_EQ(back[0].to_minute, -3);
    EXPECT_EQ(encode_bookings(back), booking_bytes);
}

TEST(NudCodec, CountsTheFileCannotHoldRefuseIt) {
    std::vector<UserRecord> one(1);
    set_field(one[0].user_name, 32, "kept");
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        NudDecode expected;
    };
    std::vector<uint8_t> two_announced = encode_users(one);
    // The low byte of the count turns 1 into 2, so 132 bytes of records are announced and 66
    // follow.
    two_announced[0] = 2;
    std::vector<uint8_t> negative = encode_users(one);
    // The high byte makes the count 0x80000001, which is negative as a signed number.
    negative[3] = 0x80;
    const Case cases[] = {
        {"empty file", {}, NudDecode::NoCount},
        {"count cut short", {1, 0}, NudDecode::NoCount},
        {"negative count", negative, NudDecode::BadCount},
        {"two announced, one held", two_announced, NudDecode::BadCount},
        {"huge count", {0xFF, 0xFF, 0xFF, 0x7F}, NudDecode::BadCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target starts with a record in it, so a decoder that cleared or half filled its
        // output before refusing would be caught.
        std::vector<UserRecord> target = one;
        EXPECT_EQ(decode_users(c.bytes.data(), c.bytes.size(), &target), c.expected);
        ASSERT_EQ(target.size(), 1u);
        EXPECT_STREQ(target[0].user_name, "kept");
    }
    // A sharing list that claims more names than follow.
    std::vector<ScannerRecord> scanners(1);
    scanners[0].sharing_list = {"x"};
    std::vector<uint8_t> bytes = encode_scanners(scanners);
    // Byte 72 is the low byte of the list's count, right after the only record. Nine names would
    // need 297 bytes, and 33 are there.
    bytes[4 + 68] = 9;
    std::vector<ScannerRecord> back;
    EXPECT_EQ(decode_scanners(bytes.data(), bytes.size(), &back), NudDecode::BadCount);
    // A file that ends before the lists: empty lists.
    bytes.resize(4 + 68);
    // The cut takes away the list's count as well. A missing list section is accepted, while a
    // count that is present but too large is refused.
    ASSERT_EQ(decode_scanners(bytes.data(), bytes.size(), &back), NudDecode::Ok);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(back[0].sharing_list.empty());
}

TEST(NudCodec, TextsAreTerminatedInsideTheirFieldWhateverTheFileHolds) {
    std::vector<uint8_t> bytes = {1, 0, 0, 0};
    // Every byte of the record is 'x', so the name has no terminator of its own. The decoder has
    // to give up the last of the 32 bytes for one, which leaves 31 characters; otherwise reading
    // the name would run on into the password.
    bytes.resize(4 + 66, 'x');
    std::vector<UserRecord> users;
    ASSERT_EQ(decode_users(bytes.data(), bytes.size(), &users), NudDecode::Ok);
    EXPECT_EQ(std::string(users[0].user_name), std::string(31, 'x'));
}

}  // namespace

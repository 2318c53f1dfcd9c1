/*
 * Checks the messages that a client and a sharing server exchange, byte by byte, against values
 * worked out by hand. Most tests run an encoder, compare its output at fixed offsets, and where
 * there is a matching decoder feed it the same bytes to see the values return. Credentials are
 * checked against a separate run of the cipher, so an error shared by the encipher and decipher
 * functions would still show. The remaining tests pin down the limits: keys of the wrong length,
 * texts without a terminator, and reads beyond the end of a buffer.
 */
#include "devices/netclient/net/wire_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "devices/netclient/net/rijndael.h"

namespace {

using namespace net::wire;

TEST(WireMessages, OpenRequestIsCodeRecordAndCredentials) {
    ScannerListRecord r{};
    r.ConnectionType = 102;
    r.FurtherId = 1;
    std::strcpy(r.ServerAddress, "127.0.0.1");
    net::CredentialBlockBytes credentials{};
    // The pattern gives each of the 70 bytes a different value, so a block that is shifted or cut
    // short fails the comparison at +196.
    for (size_t i = 0; i < credentials.size(); ++i)
        credentials[i] = static_cast<uint8_t>(0xC0 ^ i);
    const auto message = encode_open_request(r, credentials);
    // 4 bytes of request code, 192 of record and 70 of credentials make 266, which puts the
    // credentials at 4 + 192 = 196.
    ASSERT_EQ(message.size(), 266u);
    // 0x07D1 is request code 2001, followed by ConnectionType as a big-endian 32-bit value.
    EXPECT_EQ(std::vector<uint8_t>(message.begin(), message.begin() + 8),
              (std::vector<uint8_t>{0x00, 0x00, 0x07, 0xD1, 0x00, 0x00, 0x00, 102}));
    EXPECT_EQ(message[4 + 24], 1);  // +24 little-endian in 2001
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&message[4 + 92])), "127.0.0.1");
    EXPECT_EQ(0, std::memcmp(&message[196], credentials.data(), credentials.size()));
}

TEST(WireMessages, CredentialsAreOneRijndaelBlockPerFieldUnderTheKey) {
    CredentialBlock block{};
    std::strcpy(block.UserName, "Operator");
    std::strcpy(block.Password, "s3cret!");
    block.Reserved[5] = 0x55;
    const std::string key = "0123456789abcdefghijklmnopqrstuv";
    net::CredentialBlockBytes wire{};
    ASSERT_EQ(net::encipher_credentials(block, key, &wire), 0);

    // Independently: a 32-byte block of the zero-padded name, 32-byte key.
    net::CRijndael cipher;
    const uint8_t chain[32] = {};
    ASSERT_EQ(cipher.MakeKey(reinterpret_cast<const uint8_t*>(key.data()), chain, 32, 32), net::RijndaelStatus::Ok);
    uint8_t name[32] = {};
    std::memcpy(name, "Operator", 8);
    uint8_t expected[32];
    ASSERT_EQ(cipher.EncryptBlock(name, expected), net::RijndaelStatus::Ok);
    EXPECT_EQ(0, std::memcmp(wire.data(), expected, 32));
    // The two enciphered fields fill bytes 0 to 63. The reserved bytes follow unenciphered, so
    // Reserved[5] is found as it was at 64 + 5 = 69.
    EXPECT_EQ(wire[69], 0x55);

    CredentialBlock back{};
    ASSERT_EQ(net::decipher_credentials(wire.data(), key, &back), 0);
    EXPECT_STREQ(back.UserName, "Operator");
    EXPECT_STREQ(back.Password, "s3cret!");

    CredentialBlock other{};
    // A key of the right length but the wrong value still returns 0. The result says nothing about
    // whether the key matched; only the text differs.
    ASSERT_EQ(net::decipher_credentials(wire.data(), net::kDefaultCredentialKey, &other), 0);
    EXPECT_STRNE(other.Password, "s3cret!");
}

TEST(WireMessages, DecipheredTextsStopAt31CharactersAndTheirFirstZero) {
    const std::string key = net::kDefaultCredentialKey;
    net::CRijndael cipher;
    const uint8_t chain[32] = {};
    ASSERT_EQ(cipher.MakeKey(reinterpret_cast<const uint8_t*>(key.data()), chain, 32, 32), net::RijndaelStatus::Ok);
    uint8_t wire[70] = {};
    uint8_t full[32];
    std::memset(full, 'A', sizeof full);  // no terminator at all
    ASSERT_EQ(cipher.EncryptBlock(full, wire), net::RijndaelStatus::Ok);
    // The bytes after the first zero must not reach the caller: 'X' sits at index 3, where the
    // last check expects a zero.
    uint8_t junk[32] = {'p', 'w', 0, 'X', 'Y'};
    ASSERT_EQ(cipher.EncryptBlock(junk, wire + 32), net::RijndaelStatus::Ok);
    CredentialBlock back{};
    ASSERT_EQ(net::decipher_credentials(wire, key, &back), 0);
    // 32 letters go in and 31 come out, because the last byte of the field is kept for the
    // terminator.
    EXPECT_EQ(std::string(back.UserName), std::string(31, 'A'));
    EXPECT_STREQ(back.Password, "pw");
    EXPECT_EQ(back.Password[3], '\0');
}

TEST(WireMessages, AKeyOfTheWrongLengthIsRefused) {
    CredentialBlock block{};
    net::CredentialBlockBytes wire{};
    // Keys of 5 and of 33 characters both give -100, while the 32-character keys in the tests
    // above are accepted.
    EXPECT_EQ(net::encipher_credentials(block, "short", &wire), -100);
    EXPECT_EQ(net::decipher_credentials(wire.data(), std::string(33, 'k'), &block), -100);
}

TEST(WireMessages, DataFrameHeaderIsStateThenLengthBigEndian) {
    const auto header = encode_data_frame_header(-1, 0x00010203);
    EXPECT_EQ(std::vector<uint8_t>(header.begin(), header.end()),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x02, 0x03}));
    int32_t state = 0;
    uint32_t length = 0;
    decode_data_frame_header(header.data(), &state, &length);
    EXPECT_EQ(state, -1);
    EXPECT_EQ(length, 0x00010203u);
}

TEST(WireMessages, CalibrationModuleReplyIs262BytesWithTheChipCodeFirst) {
    const auto reply = encode_calibration_module_reply(0x1A5E, "QVCalib.dll");
    ASSERT_EQ(reply.size(), 262u);
    EXPECT_EQ(reply[0], 0x1A);
    EXPECT_EQ(reply[1], 0x5E);
    EXPECT_STREQ(reinterpret_cast<const char*>(&reply[2]), "QVCalib.dll");
    EXPECT_EQ(reply[261], 0);

    // 131 values of 16 bits are the reply's 262 bytes. The 0xEE fill means that the name's
    // terminator has to come from the decoder, not from memory that happened to be zero.
    uint16_t area[131];
    std::memset(area, 0xEE, sizeof area);
    decode_calibration_module_reply(reply.data(), area);
    EXPECT_EQ(area[0], 0x1A5E);
    EXPECT_STREQ(reinterpret_cast<const char*>(area + 1), "QVCalib.dll");

    // A name that fills all 260 bytes still ends inside the area.
    CalibrationModuleBytes full{};
    // With no zero among the 260 bytes the decoder gives up the last one for the terminator, which
    // leaves 259 characters.
    std::memset(full.data() + 2, 'n', 260);
    decode_calibration_module_reply(full.data(), area);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(area + 1)), 259u);
}

TEST(WireMessages, StatusValuesOfTwoAndFourBytesTravelInNetworkOrder) {
    struct Case {
        std::vector<uint8_t> stored;
        std::vector<uint8_t> wire;
    };
    // Only lengths of 2 and 4 are taken as numbers and reversed. Lengths 1, 3 and 5 pass through
    // in stored order.
    const Case cases[] = {
        {{1, 0, 0, 0}, {0, 0, 0, 1}},
        {{0x34, 0x12}, {0x12, 0x34}},
        {{1, 2, 3}, {1, 2, 3}},
        {{9}, {9}},
        {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.size());
        MessageWriter writer;
        append_status_value(writer, c.stored.data(), static_cast<uint32_t>(c.stored.size()));
        EXPECT_EQ(writer.message(), c.wire);
        std::vector<uint8_t> back(c.wire.size());
        decode_status_value(c.wire.data(), static_cast<uint32_t>(c.wire.size()), back.data());
        EXPECT_EQ(back, c.stored);
    }
}

TEST(WireMessages, ReaderNeverReadsPastItsBuffer) {
    const uint8_t bytes[6] = {0, 0, 0, 5, 0xAA, 0xBB};
    MessageReader reader(bytes, sizeof bytes);
    uint32_t word = 0;
    ASSERT_TRUE(reader.u32(&word));
    EXPECT_EQ(word, 5u);
    // Two bytes are left, so a 32-bit read fails. It must not consume them either, since the
    // 16-bit read further down still expects 0xAABB.
    EXPECT_FALSE(reader.u32(&word));
    const uint8_t* at = nullptr;
    // A bounds check that added the count to the position would wrap: 4 + SIZE_MAX is 3, which
    // looks as if it fits in 6 bytes.
    EXPECT_FALSE(reader.bytes(SIZE_MAX, &at));
    uint16_t half = 0;
    ASSERT_TRUE(reader.u16(&half));
    EXPECT_EQ(half, 0xAABB);
    EXPECT_EQ(reader.remaining(), 0u);
}

}  // namespace

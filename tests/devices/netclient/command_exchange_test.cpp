/*
 * Checks the wire form of a driver command in both directions: a request is encoded from a
 * caller's record, parsed as the server parses it, bound to a record for the module, answered, and
 * the reply read into the caller's own areas. A request begins with a message code and a handle
 * that read_command_request does not expect, so it is given the message from byte 8; a reply
 * begins with a status word that read_command_reply does not expect. Other tests cut requests
 * short, raise length fields or lay out replies by hand.
 */
#include "devices/netclient/net/command_exchange.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace net::wire;

// With only Frame set, cells, block, text and reply buffer add no bytes: 12 for the three leading
// words, 100 for the record, 4 for the text length and 92 for the frame make 212.
TEST(CommandExchange, BareRequestHasItsFixedLength) {
    ScanFrameParameters frame{};
    DriverCommandRecord r{};
    r.Frame = &frame;
    std::vector<uint8_t> message;
    ASSERT_EQ(encode_command_request(10, 805, r, &message), 0);
    ASSERT_EQ(message.size(), 4u + 4 + 4 + 100 + 4 + 92);
    // Words go out high byte first: 0x07DD is message code 2013, then comes handle 10, and 0x0325
    // is command 805.
    EXPECT_EQ(std::vector<uint8_t>(message.begin(), message.begin() + 12),
              (std::vector<uint8_t>{0, 0, 0x07, 0xDD, 0, 0, 0, 10, 0, 0, 0x03, 0x25}));
    // The text length word sits between the record and the frame.
    EXPECT_EQ(std::vector<uint8_t>(message.begin() + 112, message.begin() + 116), (std::vector<uint8_t>{0, 0, 0, 0}));

    // The trailing bytes follow the frame, so the size grows by 5 to 217. The vector still holds
    // the first message, which the encoder has to replace and not append to.
    uint8_t trailing[5] = {1, 2, 3, 4, 5};
    frame.TrailingData = trailing;
    frame.TrailingDataLength = 5;
    ASSERT_EQ(encode_command_request(10, 805, r, &message), 0);
    EXPECT_EQ(message.size(), 4u + 4 + 4 + 100 + 4 + 92 + 5);
    EXPECT_EQ(message.back(), 5);
}

TEST(CommandExchange, RequestsWithoutTheirAreasAreRefused) {
    ScanFrameParameters frame{};
    DriverCommandRecord r{};
    std::vector<uint8_t> message;
    EXPECT_EQ(encode_command_request(10, 800, r, &message), QVD_BAD_ARGUMENT);  // no frame
    r.Frame = &frame;
    frame.TrailingDataLength = 4;
    EXPECT_EQ(encode_command_request(10, 800, r, &message), QVD_BAD_ARGUMENT);  // trailing block missing
    // Cleared first, or the missing trailing block would still cause the refusal and the reply
    // length would go untested.
    frame.TrailingDataLength = 0;
    r.ReplyLength = 8;
    EXPECT_EQ(encode_command_request(10, 800, r, &message), QVD_BAD_ARGUMENT);  // reply buffer missing
}

// A full command: cells 16 and 24, a block, a text, a reply buffer and a
// trailing block, each with bytes of its own.
struct FullCommand {
    uint32_t cell16 = 0x16161616;
    uint32_t cell24 = 0x24242424;
    uint8_t block[7] = {0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6};
    char text[16] = "gain.red";
    uint8_t reply[5] = {0xE0, 0xE1, 0xE2, 0xE3, 0xE4};
    uint8_t trailing[3] = {0xD0, 0xD1, 0xD2};
    ScanFrameParameters frame{};
    DriverCommandRecord record{};

    // The record points into this very object, so a FullCommand must stay where it was built; a
    // copy would still point at the members of the original.
    FullCommand() {
        frame.ResolutionX = 600;
        frame.TrailingData = trailing;
        frame.TrailingDataLength = sizeof trailing;
        record.Value0 = 0x1122334455667788ull;
        record.InOut16 = &cell16;
        record.InOut24 = &cell24;
        record.DataLength = sizeof block;
        record.Data = block;
        record.Text = text;
        record.Reply = reply;
        record.ReplyLength = sizeof reply;
        record.Value84 = 0x0102;
        record.Frame = &frame;
    }
};

TEST(CommandExchange, ServerReadsBackEveryPartOfTheRequest) {
    FullCommand c;
    std::vector<uint8_t> message;
    ASSERT_EQ(encode_command_request(10, 806, c.record, &message), 0);
    ASSERT_EQ(message.size(), 12u + 100 + 8 + 7 + 4 + 8 + 5 + 92 + 3);

    MemorySource source(message.data() + 8, message.size() - 8);
    CommandRequest request;
    ASSERT_EQ(read_command_request(source, &request), ParseResult::Ok);
    EXPECT_EQ(source.remaining(), 0u);
    EXPECT_EQ(request.code, 806u);
    EXPECT_EQ(+request.record.Value0, +c.record.Value0);
    EXPECT_EQ(request.record.Value84, 0x0102);
    EXPECT_EQ(request.cells[0], c.cell16);
    // Cells keep fixed places, so the absent InOut20 leaves place 1 unused and cell24 is still
    // found at 2, although the message carries only two cells.
    EXPECT_EQ(request.cells[2], c.cell24);
    EXPECT_FALSE(request.slots.cell20);
    EXPECT_EQ(request.block, std::vector<uint8_t>(c.block, c.block + 7));
    EXPECT_EQ(request.text, "gain.red");
    EXPECT_EQ(request.reply_buffer, std::vector<uint8_t>(c.reply, c.reply + 5));
    EXPECT_EQ(request.frame.ResolutionX, 600);
    EXPECT_EQ(request.trailing, std::vector<uint8_t>(c.trailing, c.trailing + 3));

    // The bound record borrows the request's storage, so request must outlive it. An absent cell
    // becomes a null pointer again.
    const DriverCommandRecord bound = request.bind();
    EXPECT_EQ(static_cast<const void*>(bound.InOut16), static_cast<const void*>(&request.cells[0]));
    EXPECT_EQ(static_cast<const void*>(bound.InOut20), nullptr);
    EXPECT_EQ(static_cast<const void*>(bound.Frame->TrailingData), static_cast<const void*>(request.trailing.data()));
    EXPECT_STREQ(bound.Text, "gain.red");
}

TEST(CommandExchange, EveryCutShortRequestIsTruncated) {
    FullCommand c;
    std::vector<uint8_t> message;
    ASSERT_EQ(encode_command_request(10, 806, c.record, &message), 0);
    // A cut at 8 gives the parser an empty source and the last cut lacks a single byte, so the
    // loop covers a break inside each part and on each border between parts.
    for (size_t cut = 8; cut < message.size(); ++cut) {
        SCOPED_TRACE(cut);
        MemorySource source(message.data() + 8, cut - 8);
        CommandRequest request;
        EXPECT_EQ(read_command_request(source, &request), ParseResult::Truncated);
    }
}

TEST(CommandExchange, LengthsAboveTheirBoundsSizeNothing) {
    struct Case {
        const char* name;
        size_t offset;  // within the message after code and handle
        uint32_t value;
    };
    // Offsets: command code 0, record 4..103 (+44 at 48, +96 at 100).
    FullCommand c;
    // Dropping the optional parts fixes the later offsets: 4 for the command code, 100 for the
    // record and 4 for the text length put the frame at 108 and its trailing length at 108 + 88 =
    // 196.
    c.record.InOut16 = nullptr;
    c.record.InOut24 = nullptr;
    c.record.Data = nullptr;
    c.record.DataLength = 0;
    c.record.Text = nullptr;
    c.record.Reply = nullptr;
    c.record.ReplyLength = 0;
    std::vector<uint8_t> base;
    ASSERT_EQ(encode_command_request(10, 806, c.record, &base), 0);
    base.erase(base.begin(), base.begin() + 8);
    const Case cases[] = {
        {"block", 48, 0xFFFFFFF0u},
        {"text", 104, kMaxCommandTextLength + 1},
        {"reply buffer", 100, 0x7FFFFFFFu},
        {"trailing block", 108 + 88, kMaxTrailingBlockLength + 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<uint8_t> message = base;
        put_u32_be(message.data() + k.offset, k.value);
        // Data was null when the base was encoded, so this case also has to mark a block as
        // present. The mark is written low byte first, unlike the lengths.
        if (std::strcmp(k.name, "block") == 0)
            put_u32_le(message.data() + 4 + 48, 1);  // the block's presence mark
        MemorySource source(message.data(), message.size());
        CommandRequest request;
        // The answer is TooLong and not Truncated, so the bound is tested before the bytes are
        // looked for: a length of 0xFFFFFFF0 has nowhere near that many behind it.
        EXPECT_EQ(read_command_request(source, &request), ParseResult::TooLong);
    }
}

TEST(CommandExchange, ReplyCarriesTheModulesResultsBackIntoTheCallersAreas) {
    FullCommand c;
    std::vector<uint8_t> message;
    ASSERT_EQ(encode_command_request(10, 806, c.record, &message), 0);
    MemorySource request_source(message.data() + 8, message.size() - 8);
    CommandRequest request;
    ASSERT_EQ(read_command_request(request_source, &request), ParseResult::Ok);

    // What the server's module does with it.
    DriverCommandRecord after = request.bind();
    *after.InOut16 = 0x61616161;
    *after.InOut24 = 0x42424242;
    // The block shrinks from 7 bytes to 4, so the reply carries 4 and the caller's fifth byte,
    // 0xB4, has to survive.
    after.DataLength = 4;
    std::memcpy(after.Data, "\x01\x02\x03\x04", 4);
    std::strcpy(const_cast<char*>(after.Text), "ok");
    std::memcpy(after.Reply, "\x09\x08\x07\x06\x05", 5);
    after.LineCount = 0x0123;
    after.Value8 = 77;
    after.Value84 = 0x0FF0;  // not copied back
    const std::vector<uint8_t> reply = encode_command_reply(after, request);
    // The frame and its trailing block are not sent back: status 4, record 100, cells 8, block 4,
    // text length 4, text 2 and reply buffer 5 make 127.
    ASSERT_EQ(reply.size(), 4u + 100 + 8 + 4 + 4 + 2 + 5);
    EXPECT_EQ(std::vector<uint8_t>(reply.begin(), reply.begin() + 4), (std::vector<uint8_t>{0, 0, 0, 0}));

    MemorySource reply_source(reply.data() + 4, reply.size() - 4);
    ASSERT_EQ(read_command_reply(reply_source, &c.record), ParseResult::Ok);
    EXPECT_EQ(reply_source.remaining(), 0u);
    EXPECT_EQ(c.cell16, 0x61616161u);
    EXPECT_EQ(c.cell24, 0x42424242u);
    EXPECT_EQ(c.record.DataLength, 4u);
    EXPECT_EQ(static_cast<const void*>(c.record.Data), static_cast<const void*>(c.block));
    EXPECT_EQ(0, std::memcmp(c.block, "\x01\x02\x03\x04\xB4", 5));
    EXPECT_STREQ(c.text, "ok");
    EXPECT_EQ(0, std::memcmp(c.reply, "\x09\x08\x07\x06\x05", 5));
    EXPECT_EQ(c.record.LineCount, 0x0123);
    EXPECT_EQ(+c.record.Value8, 77u);
    EXPECT_EQ(c.record.Value84, 0x0102);
    EXPECT_EQ(static_cast<const void*>(c.record.Frame), static_cast<const void*>(&c.frame));
}

TEST(CommandExchange, AReplyLongerThanTheCallersAreasNeverOverrunsThem) {
    // Laid out by hand as a hostile server would: every part too long.
    struct Guarded {
        // The members are all byte arrays, so no padding separates them and the first byte written
        // past an area lands in a fence.
        uint8_t block[4];
        uint8_t fence1[8];
        char text[4];
        uint8_t fence2[8];
        uint8_t reply[2];
        uint8_t fence3[8];
    } g;
    std::memset(&g, 0x5C, sizeof g);
    // The string already there sets the room, 3 characters and the terminator, so ZZZ is kept of
    // the 20 letters that arrive.
    std::memcpy(g.text, "abc", 4);
    ScanFrameParameters frame{};
    DriverCommandRecord caller{};
    caller.Data = g.block;
    caller.DataLength = 4;
    caller.Text = g.text;
    caller.Reply = g.reply;
    caller.ReplyLength = 2;
    caller.Frame = &frame;

    DriverCommandRecord hostile{};
    hostile.DataLength = 40;
    hostile.ReplyLength = 30;
    MessageWriter writer;
    const auto record = encode_driver_command_record(hostile, CommandDirection::Reply);
    writer.bytes(record.data(), record.size());
    writer.zeros(40);
    writer.u32(20);
    writer.bytes("ZZZZZZZZZZZZZZZZZZZZ", 20);
    writer.zeros(30);
    MemorySource source(writer.data(), writer.size());
    ASSERT_EQ(read_command_reply(source, &caller), ParseResult::Ok);
    // The surplus must be taken off the source although it is not stored, or the next part would
    // be read from the wrong place.
    EXPECT_EQ(source.remaining(), 0u);
    for (uint8_t b : g.fence1)
        EXPECT_EQ(b, 0x5C);
    for (uint8_t b : g.fence2)
        EXPECT_EQ(b, 0x5C);
    for (uint8_t b : g.fence3)
        EXPECT_EQ(b, 0x5C);
    EXPECT_EQ(caller.DataLength, 4u);
    EXPECT_EQ(caller.ReplyLength, 2u);
    EXPECT_EQ(std::string(g.text, 3), "ZZZ");
    EXPECT_EQ(g.text[3], '\0');
}

TEST(CommandExchange, ZeroBlockInTheReplyClearsTheCallersBlockPointer) {
    uint8_t block[3] = {1, 2, 3};
    ScanFrameParameters frame{};
    DriverCommandRecord caller{};
    caller.Data = block;
    caller.DataLength = 3;
    caller.Frame = &frame;
    // A zeroed record stands for a module that returned no block; the caller's pointer and length
    // have to be cleared together.
    DriverCommandRecord reply{};
    MessageWriter writer;
    const auto record = encode_driver_command_record(reply, CommandDirection::Reply);
    writer.bytes(record.data(), record.size());
    writer.u32(0);  // text length
    MemorySource source(writer.data(), writer.size());
    ASSERT_EQ(read_command_reply(source, &caller), ParseResult::Ok);
    EXPECT_EQ(static_cast<const void*>(caller.Data), nullptr);
    EXPECT_EQ(caller.DataLength, 0u);
}

}  // namespace

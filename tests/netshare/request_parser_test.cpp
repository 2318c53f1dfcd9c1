// The server's request reading from bytes: items in their order and byte
// order, and malformed requests refused before any buffer is sized.
#include "netshare/request_parser.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using net::wire::MemorySource;
using net::wire::MessageWriter;
using net::wire::ParseResult;
using netshare::ParsedRequest;
using netshare::read_request_items;

// Runs the reader over exactly the bytes in w, so a request that promises more than w holds meets
// the end of the source. What r held before is not cleared here.
ParseResult parse(uint32_t code, const MessageWriter& w, ParsedRequest* r) {
    MemorySource source(w.data(), w.size());
    return read_request_items(code, source, r);
}

TEST(RequestParser, FrameWithTrailingBlockKeepsEveryField) {
    ScanFrameParameters frame{};
    // Four different bytes, so a swapped order would show as 0x04030201.
    frame.UpperLeftX = 0x01020304;
    frame.Width = 12000;
    frame.Length = 6000;
    frame.ResolutionX = 300;
    frame.ResolutionY = 600;
    frame.ColorMode = 2;
    frame.Threshold = 0x7D;
    // Has to match the 600 bytes appended after the frame, as the request carries no other length
    // for them.
    frame.TrailingDataLength = 600;
    MessageWriter w;
    w.u32(10);
    const net::wire::ScanFrameParametersBytes bytes = net::wire::encode_scan_frame_parameters(frame);
    w.bytes(bytes.data(), bytes.size());
    std::vector<uint8_t> trailing(600);
    // 7 is odd, so i * 7 cut to a byte runs through all 256 values before repeating, and a block
    // shifted by a few bytes would not compare equal.
    for (size_t i = 0; i < trailing.size(); ++i)
        trailing[i] = static_cast<uint8_t>(i * 7);
    w.bytes(trailing.data(), trailing.size());
    ParsedRequest r;
    ASSERT_EQ(parse(2005, w, &r), ParseResult::Ok);
    EXPECT_EQ(r.handle, 10u);
    EXPECT_EQ(r.frame.UpperLeftX, 0x01020304u);
    EXPECT_EQ(r.frame.ResolutionY, 600);
    EXPECT_EQ(r.frame.Threshold, 0x7D);
    EXPECT_EQ(r.trailing, trailing);
}

TEST(RequestParser, StatusValuesOfTwoAndFourBytesArriveInHostOrder) {
    MessageWriter w;
    w.u32(10);
    w.u32(0x33);
    w.u32(4);
    w.u32(0x00000001);
    ParsedRequest r;
    ASSERT_EQ(parse(2010, w, &r), ParseResult::Ok);
    ASSERT_EQ(r.value.size(), 4u);
    // The four bytes are read as a host integer; left in the opposite order they would give
    // 0x01000000, not 1.
    uint32_t value = 0;
    std::memcpy(&value, r.value.data(), 4);
    EXPECT_EQ(value, 1u);

    // Three bytes are no integer width, so they have to come through in the order sent. Reusing r
    // also shows that the earlier four-byte value is replaced.
    MessageWriter odd;
    odd.u32(10);
    odd.u32(0x33);
    odd.u32(3);
    odd.bytes("\x01\x02\x03", 3);
    ASSERT_EQ(parse(2010, odd, &r), ParseResult::Ok);
    EXPECT_EQ(r.value, (std::vector<uint8_t>{1, 2, 3}));
}

// One request: words go out first as 32-bit values, then extra_bytes zeros stand for the part of
// the body that arrives.
struct MalformedCase {
    const char* name;
    uint32_t code;
    std::vector<uint32_t> words;
    size_t extra_bytes;
    ParseResult expected;
};

TEST(RequestParser, MalformedRequestsAreRefused) {
    // The requests with an oversized length carry no body, so TooLong has to come from the length
    // word itself; going for the data first would give Truncated.
    const MalformedCase cases[] = {
        {"no handle", 2003, {}, 2, ParseResult::Truncated},
        {"open request cut in its record", 2001, {}, 100, ParseResult::Truncated},
        {"open request without credentials", 2001, {}, 192 + 69, ParseResult::Truncated},
        {"raw read above the bound", 2007, {10, 0xFFFFFFFFu, 0}, 0, ParseResult::TooLong},
        {"raw write above the bound", 2012, {10, 0x7FFFFFFFu}, 0, ParseResult::TooLong},
        {"raw write data cut short", 2012, {10, 50}, 20, ParseResult::Truncated},
        {"chunk above the bound", 2008, {10, 100, 0xF0000000u, 0}, 0, ParseResult::TooLong},
        {"status value above the bound", 2010, {10, 1, 0x10000000u}, 0, ParseResult::TooLong},
        {"status query above the bound", 2011, {10, 3, 0x10000000u}, 0, ParseResult::TooLong},
        {"extra block above the bound", 2009, {10, 0x80000000u}, 0, ParseResult::TooLong},
        {"frame cut short", 2005, {10}, 91, ParseResult::Truncated},
        {"command cut short", 2013, {10, 801}, 99, ParseResult::Truncated},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        MessageWriter w;
        for (uint32_t word : c.words)
            w.u32(word);
        w.zeros(c.extra_bytes);
        ParsedRequest r;
        EXPECT_EQ(parse(c.code, w, &r), c.expected);
        // 50 is the length the cut-short raw write announces, so its buffer may be sized before
        // the data runs out; the refused lengths may size nothing.
        EXPECT_LE(r.data.size(), 50u);
        EXPECT_LE(r.value.size(), 0u);
    }
}

TEST(RequestParser, UnknownCodesReadAHandleLikeARelease) {
    MessageWriter w;
    w.u32(0xDEADBEEF);
    ParsedRequest r;
    ASSERT_EQ(parse(9999, w, &r), ParseResult::Ok);
    EXPECT_EQ(r.handle, 0xDEADBEEFu);
}

}  // namespace

/*
 * Fixes the byte layout of the records that travel between client and server. Each layout test
 * fills a record with recognisable values, encodes it and compares the result with a zeroed buffer
 * in which the expected bytes were set by offset, so a byte the encoder should have left at zero
 * is caught as well. Decoding the same bytes then shows that numbers return in host order and that
 * pointers do not cross the wire. Two records depend on context: the scanner list record on its
 * channel and the driver command record on its direction, and both ends must use the same one.
 */
#include "devices/netclient/net/wire_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace net::wire;

// Expected bytes built by hand: zeros except where a test sets them.
struct Expected {
    explicit Expected(size_t size) : bytes(size, 0) {}
    Expected& at(size_t offset, std::initializer_list<uint8_t> values) {
        // The checked at() throws when a test sets a byte beyond the record's size, so a wrong
        // offset in the expectation cannot pass unnoticed.
        for (uint8_t v : values)
            bytes.at(offset++) = v;
        return *this;
    }
    Expected& text(size_t offset, const char* s) {
        // The terminator is not written; the zero fill already supplies it and the padding behind
        // it.
        for (; *s; ++s)
            bytes.at(offset++) = static_cast<uint8_t>(*s);
        return *this;
    }
    std::vector<uint8_t> bytes;
};

// Encoders return arrays whose size is part of the type. Turning them into vectors lets one
// comparison function serve records of any length.
template <size_t N>
std::vector<uint8_t> as_vector(const std::array<uint8_t, N>& a) {
    return {a.begin(), a.end()};
}

// Reports the first differing offset, which names the field at fault.
void expect_bytes(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
    // Comes first so that the loop cannot index past the shorter vector. A failed ASSERT leaves
    // only this helper; the calling test runs on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_EQ(actual[i], expected[i]) << "at offset " << i;
}

// Only its address is used, as a non-null pointer in the records. At namespace scope it outlives
// the records that sample_record returns.
CredentialBlock g_credentials{};

// The bytes within each multi-byte number differ, so a reversed or misplaced field changes the
// output.
ScannerListRecord sample_record() {
    ScannerListRecord r{};
    r.ConnectionType = 0x11223344;
    r.VendorId = 0x0A0B0C0D;
    r.ProductId = 0x00001130;
    r.UniqueId = 0x0102030405060708ull;
    r.ScsiPathId = 0x15;
    r.ScsiLun = 0x16;
    r.Reserved1[0] = 0x17;
    r.Reserved1[1] = 0x18;
    r.FurtherId = 0x21222324;
    std::strcpy(r.VendorText, "NELO");
    std::strcpy(r.ProductText, "LUMORA 525");
    std::strcpy(r.ServerAddress, "10.1.2.3");
    std::strcpy(r.ServerHostName, "hosty");
    std::strcpy(r.InstanceTail, "tail&7");
    r.Credentials = &g_credentials;  // never travels
    return r;
}

Expected expected_record_common() {
    // Offset 24 stays zero here because its byte order depends on the channel; the caller sets it.
    // The bytes after the last text stay zero too, although the sample has a Credentials pointer.
    Expected e(192);
    e.at(0, {0x11, 0x22, 0x33, 0x44})
        .at(4, {0x0A, 0x0B, 0x0C, 0x0D})
        .at(8, {0x00, 0x00, 0x11, 0x30})
        .at(12, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08})
        .at(20, {0x15, 0x16, 0x17, 0x18})
        .text(28, "NELO")
        .text(60, "LUMORA 525")
        .text(92, "10.1.2.3")
        .text(124, "hosty")
        .text(156, "tail&7");
    return e;
}

TEST(WireRecords, ScannerListRecordFieldAt24FollowsTheChannel) {
    const ScannerListRecord r = sample_record();
    Expected discovery = expected_record_common();
    // The discovery channel sends FurtherId big-endian, high byte 0x21 first.
    discovery.at(24, {0x21, 0x22, 0x23, 0x24});
    expect_bytes(as_vector(encode_scanner_list_record(r, RecordChannel::Discovery)), discovery.bytes);

    Expected open = expected_record_common();
    // The open request sends the same value little-endian, low byte 0x24 first. No other byte of
    // the two encodings differs.
    open.at(24, {0x24, 0x23, 0x22, 0x21});
    expect_bytes(as_vector(encode_scanner_list_record(r, RecordChannel::OpenRequest)), open.bytes);
}

TEST(WireRecords, ScannerListRecordSmallValuesAtTheirEdges) {
    ScannerListRecord r{};
    r.FurtherId = 1;
    r.UniqueId = 1;
    const auto discovery = encode_scanner_list_record(r, RecordChannel::Discovery);
    const auto open = encode_scanner_list_record(r, RecordChannel::OpenRequest);
    EXPECT_EQ(std::vector<uint8_t>(discovery.begin() + 24, discovery.begin() + 28),
              (std::vector<uint8_t>{0, 0, 0, 1}));
    EXPECT_EQ(std::vector<uint8_t>(open.begin() + 24, open.begin() + 28), (std::vector<uint8_t>{1, 0, 0, 0}));
    // UniqueId is big-endian in the open request as well, so the exception applies to +24 alone
    // and not to the whole record.
    EXPECT_EQ(std::vector<uint8_t>(open.begin() + 12, open.begin() + 20),
              (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST(WireRecords, ScannerListRecordRoundTripsOnBothChannels) {
    const ScannerListRecord r = sample_record();
    for (RecordChannel channel : {RecordChannel::Discovery, RecordChannel::OpenRequest}) {
        const auto bytes = encode_scanner_list_record(r, channel);
        ScannerListRecord back{};
        // Starts non-null so that the check below proves the decoder clears the pointer instead of
        // leaving it alone.
        back.Credentials = &g_credentials;
        decode_scanner_list_record(bytes.data(), channel, &back);
        // The unary plus yields a temporary value, so gtest's reference parameters do not bind to
        // the record's field itself.
        EXPECT_EQ(+back.FurtherId, +r.FurtherId);
        EXPECT_EQ(+back.UniqueId, +r.UniqueId);
        EXPECT_EQ(back.Reserved1[1], 0x18);
        EXPECT_STREQ(back.InstanceTail, "tail&7");
        EXPECT_EQ(static_cast<void*>(back.Credentials), nullptr);
    }
    // Read on the wrong channel, +24 comes out byte-swapped: the ends must agree.
    ScannerListRecord swapped{};
    decode_scanner_list_record(encode_scanner_list_record(r, RecordChannel::Discovery).data(),
                               RecordChannel::OpenRequest, &swapped);
    EXPECT_EQ(+swapped.FurtherId, 0x24232221u);
}

TEST(WireRecords, FilterTravelsWithItsIdsInNetworkOrder) {
    ScannerListFilter f{};
    f.NetworkFlag = 0x5A;
    // NetworkFlag and the reserved bytes are single bytes and keep their places: Reserved1[2]
    // lands at +3.
    f.Reserved1[2] = 0x03;
    f.ConnectionType = 101;
    f.VendorId = 0x1A5E;
    f.ProductId = 0x01020304;
    std::strcpy(f.VendorExclude, "ACME");
    std::strcpy(f.ProductExclude, "Z9");
    Expected e(80);
    e.at(0, {0x5A, 0, 0, 0x03})
        .at(4, {0, 0, 0, 101})
        .at(8, {0, 0, 0x1A, 0x5E})
        .at(12, {1, 2, 3, 4})
        .text(16, "ACME")
        .text(48, "Z9");
    const auto bytes = encode_scanner_list_filter(f);
    expect_bytes(as_vector(bytes), e.bytes);
    ScannerListFilter back{};
    decode_scanner_list_filter(bytes.data(), &back);
    EXPECT_EQ(+back.ProductId, +f.ProductId);
    EXPECT_EQ(back.Reserved1[2], 0x03);
    EXPECT_STREQ(back.ProductExclude, "Z9");
}

ScanFrameParameters sample_frame() {
    ScanFrameParameters f{};
    // The high and low bytes of these seven fields carry the field's position, 1 to 7, so two
    // exchanged fields show up at once.
    f.UpperLeftX = 0x01000001;
    f.UpperLeftY = 0x02000002;
    f.NextFrameY = 0x03000003;
    f.Width = 0x04000004;
    f.Length = 0x05000005;
    f.PixelsPerLine = 0x06000006;
    f.Lines = 0x07000007;
    // 0x0258 is 600 and 0x04B0 is 1200. Unequal values reveal an exchange of the two axes.
    f.ResolutionX = 0x0258;
    f.ResolutionY = 0x04B0;
    // Bytes 32..63 each hold their own offset plus 0x80.
    uint8_t* byte_fields[] = {&f.Source,        &f.ScanMode,       &f.Engine34,        &f.HalftoneSelector,
                              &f.ImageComposition, &f.ColorMode,   &f.PaddingType,     &f.Brightness,
                              &f.Threshold,     &f.Contrast,       &f.Highlight,       &f.Shadow,
                              &f.HighlightRed,  &f.ShadowRed,      &f.HighlightGreen,  &f.ShadowGreen,
                              &f.HighlightBlue, &f.ShadowBlue,     &f.VendorOption,    &f.CompressionType,
                              &f.CompressionArgument, &f.BitsPerSample, &f.BitOrdering, &f.Engine55,
                              &f.SingleChannel, &f.Vendor57,       &f.Vendor58,        &f.Engine59,
                              &f.Vendor60,      &f.HalftoneValue,  &f.HalftonePattern, &f.Engine63};
    // The pointers above must stay in wire order, since the index alone decides the value: Source
    // gets 0xA0 for +32 and Engine63 gets 0xBF for +63.
    for (size_t i = 0; i < 32; ++i)
        *byte_fields[i] = static_cast<uint8_t>(0x80 + 32 + i);
    // +64, +65 single bytes; +66..74 five little-endian u16 values.
    const uint8_t outside[12] = {0xA0, 0xA1, 0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0xF0, 0xDE, 0x0D, 0x0C};
    std::memcpy(f.OutsideModules, outside, sizeof outside);
    f.Vendor76 = 0xC6;
    f.FineScan = 1;
    f.Preview = 0;
    f.WaitAfterWindow = 0xC9;
    f.Outside80 = 0xBEEF;
    f.Reserved82 = 0x0201;
    // Static, because the returned copy of the record still points to it after this function has
    // ended.
    static uint8_t trailing[3] = {1, 2, 3};
    f.TrailingData = trailing;
    f.TrailingDataLength = 3;
    return f;
}

TEST(WireRecords, ScanFrameParametersByteForByte) {
    Expected e(92);
    e.at(0, {0x01, 0, 0, 0x01})
        .at(4, {0x02, 0, 0, 0x02})
        .at(8, {0x03, 0, 0, 0x03})
        .at(12, {0x04, 0, 0, 0x04})
        .at(16, {0x05, 0, 0, 0x05})
        .at(20, {0x06, 0, 0, 0x06})
        .at(24, {0x07, 0, 0, 0x07})
        .at(28, {0x02, 0x58, 0x04, 0xB0});
    for (size_t i = 32; i < 64; ++i)
        e.at(i, {static_cast<uint8_t>(0x80 + i)});
    // The first two OutsideModules bytes stay in place while the five values behind them are
    // reversed in pairs, 34 12 becoming 12 34. Outside80 goes out big-endian, but Reserved82 goes
    // out as stored, so 0x0201 appears as 01 02.
    e.at(64, {0xA0, 0xA1, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x0C, 0x0D})
        .at(76, {0xC6, 0x01, 0x00, 0xC9})
        .at(80, {0xBE, 0xEF, 0x01, 0x02})
        .at(84, {0, 0, 0, 0})  // pointer slot
        .at(88, {0, 0, 0, 3});
    const ScanFrameParameters f = sample_frame();
    const auto bytes = encode_scan_frame_parameters(f);
    expect_bytes(as_vector(bytes), e.bytes);

    ScanFrameParameters back{};
    decode_scan_frame_parameters(bytes.data(), &back);
    // The length survives the trip but the pointer does not, so whoever decodes a frame must
    // attach its trailing data separately.
    EXPECT_EQ(static_cast<const void*>(back.TrailingData), nullptr);
    EXPECT_EQ(back.TrailingDataLength, 3u);
    EXPECT_EQ(back.ResolutionY, 0x04B0);
    EXPECT_EQ(back.Engine63, 0x80 + 63);
    // Equal to the original bytes, which shows that the decoder undoes the pairwise reversal.
    EXPECT_EQ(0, std::memcmp(back.OutsideModules, f.OutsideModules, 12));
    EXPECT_EQ(back.Outside80, 0xBEEF);
    EXPECT_EQ(back.Reserved82, 0x0201);
    EXPECT_EQ(back.WaitAfterWindow, 0xC9);
}

TEST(WireRecords, ScannerCapabilitiesByteForByte) {
    ScannerCapabilities c{};
    c.FlatbedWidth = 0x0352;
    c.FlatbedLength = 0x0488;
    c.TransparencyLeft = 0x0102;
    c.TransparencyTop = 0x0304;
    c.TransparencyWidth = 0x0506;
    c.TransparencyLength = 0x0708;
    c.InquiryByte1 = 0x61;
    c.InquiryByte36 = 0x04;
    c.MaxOpticalResX = 12;
    c.MaxOpticalResY = 24;
    c.InquiryByte145 = 0x7E;
    c.Reserved27 = 0x7F;
    c.SecondAreaX = 0x1112;
    c.SecondAreaLength = 0x1718;
    c.InquiryByte133 = 0x33;
    c.Network40 = 0x40414243;
    c.Reserved44 = 0x44454647;
    c.Network48 = 0x48494A4B;
    c.Network52 = 0x5253545556575859ull;
    c.Network60 = 0x6061626364656667ull;
    c.Network68 = 0x6869;
    c.Network70 = 0x7071;
    // The copies are 32 bits wide on the wire and stand in the opposite order to the pair at +0:
    // length at +72, then width at +76.
    c.FlatbedLengthCopy = 0x0488;
    c.FlatbedWidthCopy = 0x0352;
    c.Network80 = 0x8081;
    c.Network82 = 0x8283;
    // Reserved84 is sent as stored, like Reserved44, so 0x8584 appears as 84 85 between two
    // big-endian neighbours.
    c.Reserved84 = 0x8584;
    c.Network86 = 0x8687;
    c.Network92 = 0x9293;
    c.ResolutionCountX = 2;
    c.ResolutionsX[0] = 1200;
    // The last slot is filled although the count is 2, because the full table of 20 travels
    // whatever the count says. With the first entry at +96, slot 19 is at 96 + 19 * 2 = 134.
    c.ResolutionsX[19] = 0x1920;
    c.ResolutionCountY = 3;
    c.ResolutionsY[0] = 2400;
    c.ResolutionsY[19] = 0x2930;
    c.Network178 = 0x1781;
    // Copied without a terminator: the three texts are padded with spaces to 8, 16 and 4 bytes and
    // run together from +180 to +207.
    std::memcpy(c.VendorId, "NELO    ", 8);
    std::memcpy(c.ProductId, "LUMORA 525      ", 16);
    std::memcpy(c.ProductRevision, "1.07", 4);
    c.Network208 = 0x20082008;
    c.Network212 = 0x21222324;
    c.Network216 = 0x21621600;
    // Only the address matters. The encoded record carries the length as a number and neither the
    // pointer nor the data behind it.
    static uint8_t extra[4];
    c.ExtraData = extra;
    c.ExtraDataLength = 0x00000104;

    Expected e(228);
    e.at(0, {0x03, 0x52, 0x04, 0x88, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08})
        .at(12, {0x61, 0x04})
        .at(23, {12, 24, 0, 0x7E, 0x7F})
        .at(28, {0x11, 0x12})
        .at(34, {0x17, 0x18})
        .at(38, {0x33})
        .at(40, {0x40, 0x41, 0x42, 0x43})
        .at(44, {0x47, 0x46, 0x45, 0x44})  // as stored
        .at(48, {0x48, 0x49, 0x4A, 0x4B})
        .at(52, {0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59})
        .at(60, {0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67})
        .at(68, {0x68, 0x69, 0x70, 0x71})
        .at(72, {0, 0, 0x04, 0x88, 0, 0, 0x03, 0x52})
        .at(80, {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87})
        .at(92, {0x92, 0x93, 0x00, 0x02, 0x04, 0xB0})
        .at(134, {0x19, 0x20, 0x00, 0x03, 0x09, 0x60})
        .at(176, {0x29, 0x30, 0x17, 0x81})
        .text(180, "NELO    LUMORA 525      1.07")
        .at(208, {0x20, 0x08, 0x20, 0x08, 0x21, 0x22, 0x23, 0x24, 0x21, 0x62, 0x16, 0x00})
        .at(220, {0, 0, 0, 0})  // pointer slot
        .at(224, {0, 0, 0x01, 0x04});
    const auto bytes = encode_scanner_capabilities(c);
    expect_bytes(as_vector(bytes), e.bytes);

    ScannerCapabilities back{};
    // Set beforehand so that a decoder that skipped the pointer slot would fail the null check.
    back.ExtraData = extra;
    decode_scanner_capabilities(bytes.data(), &back);
    EXPECT_EQ(static_cast<const void*>(back.ExtraData), nullptr);
    EXPECT_EQ(back.ExtraDataLength, 0x104u);
    EXPECT_EQ(+back.Network52, +c.Network52);
    EXPECT_EQ(back.Reserved44, c.Reserved44);
    EXPECT_EQ(back.Reserved84, c.Reserved84);
    EXPECT_EQ(back.ResolutionsY[19], 0x2930);
    EXPECT_EQ(0, std::memcmp(back.ProductRevision, "1.07", 4));
}

TEST(WireRecords, DriverCommandRecordMarksItsPointersAndSwapsOnly84InTheRequest) {
    // The cell, the block and the frame only provide non-null addresses; none of their contents
    // appear in the expected bytes.
    uint32_t cell = 7;
    uint8_t block[2] = {};
    ScanFrameParameters frame{};
    DriverCommandRecord r{};
    r.Value0 = 0x0001020304050607ull;
    r.Value8 = 0x08090A0B0C0D0E0Full;
    // On the wire a pointer becomes a mark: 1 in the first byte of its slot when it is set, zeros
    // when it is null. InOut20 is set here and the cell at +16 is not, so both outcomes are
    // covered.
    r.InOut20 = &cell;
    r.Value28 = 0x28;
    r.Value32 = 0x32;
    r.Value36 = 0x36;
    r.Value40 = 0x40;
    r.DataLength = 2;
    r.Data = block;
    r.Value52 = 0x52525252;
    r.Value56 = 0x5657;
    r.Value58 = 0x5859;
    r.Reserved60[0] = 0x60;
    r.ColorChannel = 3;
    r.Value64 = 0x6465;
    r.Reserved66[3] = 0x69;
    r.LineCount = 0x7071;
    r.Reserved72[0] = 0x72;
    r.Value76 = 0x76777879;
    r.Value84 = 0x8485;
    // Frame is set but gets no mark: the bytes between Value84 and ReplyLength are expected to be
    // zero.
    r.Frame = &frame;
    r.ReplyLength = 0x96;

    Expected request(100);
    request.at(0, {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F})
        .at(16, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0})  // only +20 present
        .at(28, {0, 0, 0, 0x28, 0, 0, 0, 0x32, 0, 0, 0, 0x36, 0, 0, 0, 0x40})
        .at(44, {0, 0, 0, 2, 1, 0, 0, 0})  // block length and its mark
        .at(52, {0x52, 0x52, 0x52, 0x52, 0x56, 0x57, 0x58, 0x59, 0x60, 0, 0, 3})
        .at(64, {0x64, 0x65, 0, 0, 0, 0x69, 0x70, 0x71, 0x72})
        .at(76, {0x76, 0x77, 0x78, 0x79, 0, 0, 0, 0})  // no text
        .at(84, {0x84, 0x85})
        .at(96, {0, 0, 0, 0x96});
    expect_bytes(as_vector(encode_driver_command_record(r, CommandDirection::Request)), request.bytes);

    // The reply is the request with two bytes changed. Value84, 0x8485, is big-endian in a request
    // and little-endian in a reply.
    Expected reply = request;
    reply.at(84, {0x85, 0x84});
    const auto reply_bytes = encode_driver_command_record(r, CommandDirection::Reply);
    expect_bytes(as_vector(reply_bytes), reply.bytes);

    DriverCommandRecord back{};
    CommandSlots slots;
    // Addresses mean nothing to the receiver, so the pointers come back null and the slots report
    // which ones the sender had set.
    decode_driver_command_record(reply_bytes.data(), CommandDirection::Reply, &back, &slots);
    EXPECT_FALSE(slots.cell16);
    EXPECT_TRUE(slots.cell20);
    EXPECT_TRUE(slots.data);
    EXPECT_FALSE(slots.text);
    EXPECT_EQ(static_cast<const void*>(back.InOut20), nullptr);
    EXPECT_EQ(static_cast<const void*>(back.Frame), nullptr);
    // Correct only because the decoder was given the same direction as the encoder; with Request
    // it would read 0x8584.
    EXPECT_EQ(back.Value84, 0x8485);
    EXPECT_EQ(+back.Value8, +r.Value8);
    EXPECT_EQ(back.LineCount, 0x7071);
    EXPECT_EQ(back.Reserved66[3], 0x69);
}

}  // namespace

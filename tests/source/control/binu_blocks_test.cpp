// The separation hand-off's option blocks, the scanner description and the
// hand-off angle, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "source/control/binu_blocks.h"
#include "source/control/handoff_orientation.h"
#include "source/control/ipm_scanner_description.h"
#include "source/jobs/job.h"

namespace {

std::vector<uint8_t> fixed(float x) {
    std::vector<uint8_t> out;
    binu::put_fixed(out, x);
    return out;
}

// These read two bytes in either order because a block mixes both: the length word in front is
// little-endian, the fields inside are big-endian. Neither checks its range, so b must hold at
// least at + 2 bytes.
uint16_t be16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

TEST(BinuFixedPoint, WholePartThenFractionBothTowardsZero) {
    struct Case {
        float x;
        std::vector<uint8_t> bytes;
    };
    // The sign goes into both halves. For -2.25 the whole part is -2 (FF FE) and the remaining
    // -0.25 is -16384 in 65536ths (C0 00). For -0.5 the whole part is 0, so only the fraction
    // carries the sign; rounding down would have given FF FF in front.
    const Case cases[] = {
        {0.655f, {0x00, 0x00, 0xA7, 0xAD}}, {-1.0f, {0xFF, 0xFF, 0x00, 0x00}},
        {-0.5f, {0x00, 0x00, 0x80, 0x00}},  {0.305f, {0x00, 0x00, 0x4E, 0x14}},
        {300.0f, {0x01, 0x2C, 0x00, 0x00}}, {-2.25f, {0xFF, 0xFE, 0xC0, 0x00}},
        {1.5f, {0x00, 0x01, 0x80, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(fixed(c.x), c.bytes);
    }
}

TEST(BinuBlock1, FolderHostMarkAndTail) {
    SeparationJobRecord r;
    r.output_folder = "C:\\Out\\ab\\";  // 10 characters
    const std::vector<uint8_t> plain = binu::block1(r, false);
    ASSERT_EQ(plain.size(), 2u + 27u);
    // The length word does not count itself: a head of 9 bytes, the folder's 10 and a tail of 8
    // make 27, in a vector of 29.
    EXPECT_EQ(le16(plain, 0), 27);
    const std::vector<uint8_t> head = {'B', 'I', 'N', 'U', 1, 1, 1, 0, 10};
    EXPECT_EQ(std::vector<uint8_t>(plain.begin() + 2, plain.begin() + 11), head);
    EXPECT_EQ(std::string(plain.begin() + 11, plain.begin() + 21), r.output_folder);
    EXPECT_EQ(std::vector<uint8_t>(plain.begin() + 21, plain.end()),
              (std::vector<uint8_t>{0, 0, 0, 72, 0, 1, 0, 0}));
    const std::vector<uint8_t> hosted = binu::block1(r, true);
    // With the host mark the tail starts with 255 and is three bytes shorter: 9 + 10 + 5 = 24.
    EXPECT_EQ(le16(hosted, 0), 24);
    EXPECT_EQ(std::vector<uint8_t>(hosted.begin() + 21, hosted.end()), (std::vector<uint8_t>{255, 0, 0, 72, 0}));
    // A folder that cannot fit the block's buffer leaves no block.
    r.output_folder = std::string(990, 'f');
    EXPECT_TRUE(binu::block1(r, false).empty());
}

TEST(BinuBlock2, GreyAndColourLayouts) {
    struct Case {
        int channel_kind;
        size_t length;
        uint16_t table_field;
    };
    char description[48];
    // The text fills all 48 bytes and has no terminating zero, so it is compared further down by
    // memcmp and not as a string.
    for (int i = 0; i < 48; ++i)
        description[i] = static_cast<char>('A' + i % 26);
    // Colour carries three tables of 256 bytes where grey has one, hence 512 bytes more. The table
    // field counts the two 16-bit values along with the tables: 4 + 256 = 260 and 4 + 768 = 772.
    for (const Case c : {Case{1, 851, 260}, Case{3, 851 + 512, 772}}) {
        SCOPED_TRACE(c.channel_kind);
        SeparationJobRecord r;
        r.channel_kind = c.channel_kind;
        r.mode_number = c.channel_kind == 1 ? 1 : 2;
        r.table_values[0] = 0x0102;
        r.table_values[1] = 0x0304;
        const size_t tables = c.channel_kind == 3 ? 768 : 256;
        // The pattern repeats after 251 entries, not 256, so the three colour tables start
        // differently, at 255, 250 and 245, and a swapped or repeated table would show.
        for (size_t i = 0; i < tables; ++i)
            r.tables.push_back(static_cast<uint8_t>(255 - i % 251));
        const std::vector<uint8_t> b = binu::block2(r, description);
        // This has to stop the test on a mismatch, because the reads below use fixed offsets into
        // b.
        ASSERT_EQ(b.size(), 2 + c.length);
        EXPECT_EQ(le16(b, 0), c.length);
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + 2, b.begin() + 10),
                  (std::vector<uint8_t>{'B', 'I', 'N', 'U', 1, 1, static_cast<uint8_t>(r.mode_number), 48}));
        EXPECT_EQ(std::memcmp(b.data() + 10, description, 48), 0);
        // The offsets so far are 2 for the length word, 8 for the head and 48 for the description,
        // which puts this field at 58 and the tables at 64.
        EXPECT_EQ(be16(b, 58), c.table_field);
        EXPECT_EQ(be16(b, 60), 0x0102);
        EXPECT_EQ(be16(b, 62), 0x0304);
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + 64, b.begin() + 64 + tables), r.tables);
        size_t at = 64 + tables;
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + at, b.begin() + at + 3), (std::vector<uint8_t>{0, 0, 0}));
        at += 3;
        // These are the bytes the fixed-point test expects for 0.655.
        const std::vector<uint8_t> first = {0, 0, 0xA7, 0xAD};
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + at, b.begin() + at + 4), first);
        // Steps over the four bytes just compared and four more that are not looked at.
        at += 8;
        EXPECT_EQ(b[at], 1);
        // The 1 is followed by a table that maps each value to itself.
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(b[at + 1 + i], i);
        // Passes the 1 with its 256 entries, then eight bytes that are not looked at. For grey
        // this runs 320, 323, 331 and now 596.
        at += 257 + 8;
        EXPECT_EQ(b[at], 1);
        // From the second 1 there are 256 bytes left: 596 + 1 + 256 = 853, the size of the grey
        // block with its length word. The last of them is the table's top entry.
        EXPECT_EQ(b.back(), 255);
    }
}

TEST(BinuBlock3, MirrorsScalesAngleCropAndResolution) {
    SeparationJobRecord r;
    r.mirror_horizontal = 1;
    r.mirror_vertical = 0;
    r.scale_x_percent = 150;
    r.scale_y_percent = 50;
    r.angle_milli = 300000;
    r.crop = RECT{12, 7, 112, 57};
    r.resolution = 600;
    const std::vector<uint8_t> b = binu::block3(r);
    // Percentages become factors, 150 giving 1.5 (0, 1, 0x80, 0), and the angle of 300000
    // thousandths becomes 300 (0x01, 0x2C). The crop is written as left, top, width and height, so
    // right 112 and bottom 57 turn into 100 and 50. The resolution 600 (0x0258) appears twice.
    // Without the length word that is 8 + 20 + 16 + 11 = 55 bytes.
    const std::vector<uint8_t> want = {
        55, 0, 'B', 'I', 'N', 'U', 1, 2, 1, 0,
        0, 1, 0x80, 0,  0, 0, 0x80, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0x01, 0x2C, 0, 0,
        0, 12, 0, 0,  0, 7, 0, 0,  0, 100, 0, 0,  0, 50, 0, 0,
        6, 0x02, 0x58, 0, 0,  0x02, 0x58, 0, 0,  0, 1};
    EXPECT_EQ(b, want);
}

TEST(BinuTones, DefaultsUnlessAColourToGreyJobOfADururaziHostOnANewProgram) {
    struct Case {
        bool host;
        int mode;
        bool version;
        int first;
    };
    // The first case meets all three conditions and each of the others drops exactly one, so a
    // condition that was ignored would fail its own row.
    const Case cases[] = {
        {true, job_ids::kModeColorToGrey, true, -1000}, {false, job_ids::kModeColorToGrey, true, 655},
        {true, job_ids::kModeGrey, true, 655},          {true, job_ids::kModeColorToGrey, false, 655},
    };
    for (const Case& c : cases) {
        int tones[4];
        binu::tone_parameters(c.host, c.mode, c.version, tones);
        EXPECT_EQ(tones[0], c.first);
        const std::vector<int> want =
            c.first == -1000 ? std::vector<int>{-1000, -1000, -1000, -1000} : std::vector<int>{655, 305, 605, 302};
        EXPECT_EQ(std::vector<int>(tones, tones + 4), want);
    }
}

TEST(BinuModeNumber, TheDescriptionsDigit) {
    // The number is not unique to a mode: RGB and line art share 2. Lab gives 0, and the
    // description test below expects a blank in place of a digit for it.
    const std::pair<int, int> cases[] = {
        {job_ids::kModeRgb, 2},          {job_ids::kModeCmyk, 6},           {job_ids::kModeGrey, 1},
        {job_ids::kModeLineArt, 2},      {job_ids::kModeColorToGrey, 3},    {job_ids::kModeColorToCmykBw, 7},
        {job_ids::kModeGreyToCmykBw, 5}, {job_ids::kModeLab, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(binu::mode_number(c.first), c.second) << c.first;
}

TEST(IpmDescription, AReflectiveColourScanOnTheNineHundred) {
    IpmDescriptionInputs in;
    in.scan_mode = job_ids::kModeRgb;
    in.original = job_ids::kFlatbed;
    in.model_text = "Lumora 900";
    in.revision = "1.07b";
    in.output_dpi = 600;
    in.optical_dpi = 1200;
    char out[48];
    // The 48 characters are fixed columns: 13 for mode, original and mark, 17 for the model, 5 for
    // the revision, 3 for the resolution class and 10 zeros. Nothing ends a column but its width,
    // so each is read with an explicit length.
    ipm_description::build(in, out);
    EXPECT_EQ(std::string(out, 13), "2 R NELO     ");
    EXPECT_EQ(std::string(out + 13, 17), "Lumora 900       ");
    // The revision keeps four characters and a blank, so the b of 1.07b is cut off.
    EXPECT_EQ(std::string(out + 30, 5), "1.07 ");
    EXPECT_EQ(std::string(out + 35, 3), "[3]");
    EXPECT_EQ(std::string(out + 38, 10), std::string(10, '\0'));
}

TEST(IpmDescription, OriginalsAndModes) {
    struct Case {
        int mode;
        int original;
        char digit;
        char kind;
    };
    const Case cases[] = {
        {job_ids::kModeGrey, job_ids::kNegativeDefault, '1', 'N'},
        {job_ids::kModeCmyk, job_ids::kTransparencyPositive, '6', 'T'},
        {job_ids::kModeLab, job_ids::kDocumentFeeder, ' ', 'R'},
        {job_ids::kModeGreyToCmykBw, job_ids::kNegativeHolderDefault, '5', 'N'},
    };
    for (const Case& c : cases) {
        IpmDescriptionInputs in;
        in.scan_mode = c.mode;
        in.original = c.original;
        in.model_text = "A model name longer than sixteen";
        in.revision = "12";
        char out[48];
        ipm_description::build(in, out);
        EXPECT_EQ(out[0], c.digit) << c.mode;
        EXPECT_EQ(out[2], c.kind) << c.original;
        // The model is cut to 16 characters and a blank still follows it, so a long name cannot
        // run into the revision: 16 + 1 + 2 = 19.
        EXPECT_EQ(std::string(out + 13, 19), "A model name lon 12");
    }
}

TEST(IpmDescription, ResolutionClasses) {
    // The limits 150, 300, 600, 1200 and 1800 belong to the class below them: 1200 is still [4]
    // and 1201 is [5]. Zero falls into the lowest class.
    const std::pair<int, const char*> cases[] = {
        {1801, "[6]"}, {1800, "[5]"}, {1201, "[5]"}, {1200, "[4]"}, {601, "[4]"},
        {600, "[3]"},  {301, "[3]"},  {300, "[2]"},  {151, "[2]"},  {150, "[1]"}, {0, "[1]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ipm_description::resolution_class(c.first, 1200), c.second) << c.first;
}

TEST(HandoffOrientation, AngleOfRotationAndOrientation) {
    struct Case {
        float rotation;
        int orientation;
        int angle_milli;
        bool crop;
    };
    // The rotation is added to the orientation's own angle and kept within one turn: 6872 stands
    // at 270 degrees, so 30 more make 300, while -10 on 6875 wraps round to 350. A crop is needed
    // only when the sum is not a multiple of 90 degrees.
    const Case cases[] = {
        {0.0f, 6871, 0, false},     {30.0f, 6872, 300000, true}, {0.0f, 6872, 270000, false},
        {0.0f, 6873, 180000, false}, {45.5f, 6874, 135500, true}, {-10.0f, 6875, 350000, true},
        {90.0f, 6877, 0, false},    {10.0f, 6878, 100000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rotation << " " << c.orientation);
        const int angle = handoff_angle_milli(c.rotation, c.orientation);
        EXPECT_EQ(angle, c.angle_milli);
        EXPECT_EQ(handoff_needs_crop(angle), c.crop);
    }
    // Mirroring and the quarter turn are separate properties, and 6877 has both.
    EXPECT_TRUE(handoff_orientation(6877).mirror_horizontal);
    EXPECT_TRUE(handoff_orientation(6877).quarter_turn);
    EXPECT_TRUE(handoff_orientation(6876).mirror_vertical);
    EXPECT_FALSE(handoff_orientation(6873).quarter_turn);
}

TEST(HandoffOrientation, CropOfATurnedFrame) {
    const RECT frame{2400, 1200, 3600, 1800};  // 1 × 0.5 inch
    // A right edge of 0 is how the function reports that there is no crop.
    EXPECT_EQ(handoff_crop(frame, 0.0f, 6871, 300, 150, 300, 300).right, 0) << "no turn, no crop";
    EXPECT_EQ(handoff_crop(frame, 90.0f, 6872, 150, 300, 300, 300).right, 0) << "a quarter turn needs none";
    // 30 degrees twice: the bounding box of the bounding box is about
    // 1720 × 1639; on its side against the frame's 600 × 1200 that leaves
    // about 520 and 260 on each side, at 300 dpi about 130 and 65 pixels.
    const RECT crop = handoff_crop(frame, 30.0f, 6872, 150, 300, 300, 300);
    // The margins worked out above are rounded, so the position may be two pixels off, but the
    // size below must equal the 150 x 300 pixels passed in.
    EXPECT_NEAR(crop.left, 130, 2);
    EXPECT_NEAR(crop.top, 65, 2);
    EXPECT_EQ(crop.right - crop.left, 150);
    EXPECT_EQ(crop.bottom - crop.top, 300);
    // Unturned orientation: the long side stays across.
    const RECT across = handoff_crop(frame, 30.0f, 6871, 300, 150, 600, 300);
    EXPECT_NEAR(across.left, 130, 2);  // 260 at 600 dpi
    // Down the page the margin is (1639 - 600) / 2, about 520, which at 300 dpi is also 130
    // pixels; the two values agree only because the resolutions differ.
    EXPECT_NEAR(across.top, 130, 2);
}

}  // namespace

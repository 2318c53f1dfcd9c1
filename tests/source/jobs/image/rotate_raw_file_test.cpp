// Turning raw image files: the eight orientations and free angles against
// Pillow, quarter turns and mirrors against the pixel-by-pixel rule, 16-bit
// samples, the banded path against the one-band path, and
// the refusals: line art, no memory, a full disk, a missing source, Abort.
#include "source/jobs/rotate_raw_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <utility>

#include "image_fixture.h"
#include "pillow_oracle.h"
#include "platform/win/disk.h"
#include "platform/win/files.h"
#include "platform/win/responder.h"
#include "source/jobs/rotate_transform.h"
#include "source/twain/text/text_ids.h"

namespace image_test {
namespace {

// A source's pixel layout and the target a turn makes of it.
struct TurnCase {
    // The first two fields describe source and target alike, since a turn keeps the sample layout.
    int pixel_type;
    int bits;
    int width;   // the target's
    int height;
    // Target column x samples the source at scale * x / x_divisor, before centring. With scale 1.5
    // and y_divisor 2, one target row steps 0.75 source rows.
    float scale;
    float x_divisor;
    float y_divisor;
};

// What a turn showed, and an Abort pressed at a chosen poll.
class RecordingProgress : public FileTurnProgress {
public:
    // Polls count from 1, so the default 0 matches none and Abort is never pressed.
    explicit RecordingProgress(int abort_at_poll = 0) : m_abort_at_poll(abort_at_poll) {}
    bool open(bool abortable) override {
        opened = true;
        offered_abort = abortable;
        return true;
    }
    void message(int text_id) override { messages.push_back(text_id); }
    void percent(int value) override { percents.push_back(value); }
    // True for the one chosen poll only; a turn that asked again would be told to go on, and the
    // poll count would show it.
    bool aborted() override { return ++polls == m_abort_at_poll; }
    void hide() override { hidden = true; }

    bool opened = false;
    bool offered_abort = false;
    bool hidden = false;
    int polls = 0;
    std::vector<int> messages;
    std::vector<int> percents;

private:
    const int m_abort_at_poll;  // 0: never
};

class RotateRawFileTest : public ImageFixture {
protected:
    // The memory limit outlives a test object, so it is lifted here even when a test stops early
    // at a failed ASSERT.
    void TearDown() override {
        rotate_file::set_memory_limit_override(0);
        ImageFixture::TearDown();
    }

    // A raw file and, for Pillow, the same pixels as PNM.
    std::string write_source(int pixel_type, int width, int height, const std::vector<uint8_t>& pixels) {
        // The names are fixed, so a second call in one test replaces both files.
        const std::string file = path("source.raw");
        // EXPECT and not ASSERT, because ASSERT returns without a value and the method must return
        // the path.
        EXPECT_TRUE(write_raw_file(file, make_header(pixel_type, 8, width, height), pixels));
        EXPECT_TRUE(write_pnm(path("source.pnm"), width, height, pixel_type == buffer_file::kRgb ? 3 : 1, pixels));
        return file;
    }
    // The pattern source of a turn case, width × height, as source.raw.
    std::vector<uint8_t> WriteCaseSource(const TurnCase& c, int width, int height) {
        const int channels = c.pixel_type == buffer_file::kRgb ? 3 : 1;
        // A 16-bit sample is two bytes, so the pattern is asked for at double width: 11 RGB pixels
        // become 22 × 3 = 66 bytes per row.
        std::vector<uint8_t> pixels = pattern(width * (c.bits > 8 ? 2 : 1), height, channels);
        EXPECT_TRUE(write_raw_file(path("source.raw"), make_header(c.pixel_type, c.bits, width, height), pixels));
        return pixels;
    }
    // Reads back what the last turn wrote; the header is copied out only for callers that pass a
    // place for it.
    std::vector<uint8_t> target_pixels(BufferFileHeader* header = nullptr) {
        BufferFileHeader h{};
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(read_raw_file(path("target.raw"), &h, &pixels));
        if (header != nullptr)
            *header = h;
        return pixels;
    }
};

TEST_F(RotateRawFileTest, TheEightOrientationsMatchPillowExactly) {
    if (!pillow_available())
        GTEST_SKIP() << "Pillow is not installed";
    // Pillow counts its turns counter-clockwise, so ROTATE_270 is a quarter turn clockwise. Id
    // 6871 has no entry because it leaves the picture as it is, and the loop below must not look
    // it up.
    const std::map<int, const char*> pillow_method = {
        {6872, "ROTATE_270"},      {6873, "ROTATE_180"},      {6874, "ROTATE_90"},  {6875, "FLIP_LEFT_RIGHT"},
        {6876, "FLIP_TOP_BOTTOM"}, {6877, "TRANSPOSE"},       {6878, "TRANSVERSE"},
    };
    for (int pixel_type : {buffer_file::kRgb, buffer_file::kGrey}) {
        const int channels = pixel_type == buffer_file::kRgb ? 3 : 1;
        // An odd square has its centre on a pixel, here (3, 3), so quarter turns land pixel on
        // pixel. Bilinear then has nothing to blend and must give the same bytes as nearest.
        const std::vector<uint8_t> pixels = pattern(7, 7, channels);
        const std::string source = write_source(pixel_type, 7, 7, pixels);
        for (int id = 6871; id <= 6878; ++id) {
            // For 6871 the source itself is the expected picture; for the other ids Pillow
            // overwrites this copy.
            std::vector<uint8_t> expected = pixels;
            if (id != 6871) {
                ASSERT_TRUE(pillow_transpose(path("source.pnm"), pillow_method.at(id), &expected));
            }
            for (BOOL bilinear : {FALSE, TRUE}) {
                SCOPED_TRACE(testing::Message() << "type " << pixel_type << " id " << id << " bilinear " << bilinear);
                ASSERT_TRUE(RotateRawFile(source, path("target.raw"), 7, 7, 0.0f, id, 0, nullptr, bilinear));
                BufferFileHeader header{};
                EXPECT_EQ(target_pixels(&header), expected);
                // Lines carry no padding: 21 bytes for RGB and 7 for grey.
                EXPECT_EQ(header.bytes_per_line, 7 * channels);
                EXPECT_EQ(header.lines, 7);
                EXPECT_EQ(header.origin_x, 300);
            }
        }
    }
    EXPECT_TRUE(warning_texts().empty());
}

// A 9 × 5 picture turned by a quarter would need 5 × 9. The requested target stays 9 × 5, so the
// turned ends are cut off and the sides are left white.
TEST_F(RotateRawFileTest, AQuarterTurnKeepsTheSourceSize) {
    const std::vector<uint8_t> pixels = pattern(9, 5, 3);
    const std::string source = write_source(buffer_file::kRgb, 9, 5, pixels);
    ASSERT_TRUE(RotateRawFile(source, path("target.raw"), 9, 5, 0.0f, 6874, 0, nullptr, TRUE));
    BufferFileHeader header{};
    const std::vector<uint8_t> out = target_pixels(&header);
    EXPECT_EQ(header.bytes_per_line, 27);
    EXPECT_EQ(header.lines, 5);
    ASSERT_EQ(out.size(), pixels.size());
    // Centre (4, 2): target (4, 0) shows source (6, 2), target (4, 2) the centre.
    EXPECT_EQ(out[(0 * 9 + 4) * 3], pixels[(2 * 9 + 6) * 3]);
    // The added 1 picks the second channel, so a slip in channel order at the fixed centre pixel
    // shows as well.
    EXPECT_EQ(out[(2 * 9 + 4) * 3 + 1], pixels[(2 * 9 + 4) * 3 + 1]);
    // The corners fall outside the turned source and stay white.
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 255);
}

TEST_F(RotateRawFileTest, HalfPixelQuarterTurnsBlendAsTheFormulaSays) {
    // 9 × 6: the centre (4, 2.5) puts a quarter turn between source pixels,
    // so each target pixel blends two or four of them.
    const std::vector<uint8_t> pixels = pattern(9, 6, 3);
    const std::string source = write_source(buffer_file::kRgb, 9, 6, pixels);
    for (int id : {6872, 6874, 6877, 6878}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(RotateRawFile(source, path("target.raw"), 9, 6, 0.0f, id, 0, nullptr, TRUE));
        const std::vector<uint8_t> out = target_pixels();
        ASSERT_EQ(out.size(), pixels.size());
        // The positions come from CRotateTransform, so this test checks the blending and not the
        // direction of the turn, which the comparison with Pillow covers.
        const CRotateTransform t(9, 6, 0.0f, id);
        int blended = 0;
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 9; ++x) {
                int ix = 0;
                int iy = 0;
                float fx = 0;
                float fy = 0;
                // A true result has to mean that the whole 2 × 2 cell lies in the source, since
                // the formula below reads ix + 1 and iy + 1 unchecked.
                if (!t.MapBilinear(x, y, &ix, &iy, &fx, &fy))
                    continue;
                ++blended;
                auto p = [&](int px, int py, int c) {
                    return static_cast<float>(pixels[(static_cast<size_t>(py) * 9 + px) * 3 + c]);
                };
                for (int c = 0; c < 3; ++c) {
                    // The 0.5 makes the later cast round to nearest. With both weights at one
                    // half, samples 10, 11, 12 and 13 average 11.5, become 12.0 and are stored as
                    // 12.
                    const float value = (1 - fy) * (p(ix, iy, c) * (1 - fx) + p(ix + 1, iy, c) * fx) +
                                        fy * (p(ix, iy + 1, c) * (1 - fx) + p(ix + 1, iy + 1, c) * fx) + 0.5f;
                    ASSERT_EQ(out[(static_cast<size_t>(y) * 9 + x) * 3 + c], static_cast<int>(value))
                        << x << "," << y << " channel " << c;
                }
            }
        }
        // Guards against an empty success: a transform that refused all pixels would otherwise
        // pass with nothing compared.
        EXPECT_GT(blended, 15);
    }
}

TEST_F(RotateRawFileTest, FreeAnglesMatchPillowWithinTwoLevels) {
    if (!pillow_available())
        GTEST_SKIP() << "Pillow is not installed";
    const int size = 41;
    // Smooth ramps change by at most 5 levels per pixel, so a small difference in position stays a
    // small difference in value. The largest values are 190, 220 and 200, so the cast to a byte
    // never wraps and makes no false edge.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            for (int value : {4 * x + 30, 5 * y + 20, 2 * x + 3 * y})
                pixels.push_back(static_cast<uint8_t>(value));
    const std::string source = write_source(buffer_file::kRgb, size, size, pixels);
    for (float angle : {30.0f, -17.5f, 45.0f, 200.0f}) {
        SCOPED_TRACE(angle);
        ASSERT_TRUE(RotateRawFile(source, path("target.raw"), size, size, angle, 6871, 0, nullptr, TRUE));
        const std::vector<uint8_t> ours = target_pixels();
        std::vector<uint8_t> theirs;
        // The angle goes to Pillow unchanged, so a turn in the opposite direction would fail here.
        ASSERT_TRUE(pillow_rotate(path("source.pnm"), angle, &theirs));
        ASSERT_EQ(ours.size(), theirs.size());
        const CRotateTransform t(size, size, angle, 6871);
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                int ix = 0;
                int iy = 0;
                float fx = 0;
                float fy = 0;
                // The return value is ignored because the position is needed outside the source
                // too; adding the fraction to the whole part restores it.
                t.MapBilinear(x, y, &ix, &iy, &fx, &fy);
                const float X = ix + fx;
                const float Y = iy + fy;
                const size_t i = (static_cast<size_t>(y) * size + x) * 3;
                // For size 41 the inner region runs from 1 to 39 on both axes, while outside means
                // below -2 or above 42 on either. Pixels between, such as X = 0.5 with Y = 20, are
                // not compared.
                const bool well_inside = X >= 1 && X <= size - 2 && Y >= 1 && Y <= size - 2;
                const bool well_outside = X < -2 || X > size + 1 || Y < -2 || Y > size + 1;
                for (int c = 0; c < 3; ++c) {
                    if (well_inside) {
                        // The bytes are promoted to int before the subtraction, so a negative
                        // difference does not wrap.
                        ASSERT_LE(std::abs(ours[i + c] - theirs[i + c]), 2) << x << "," << y << " channel " << c;
                    } else if (well_outside) {
                        ASSERT_EQ(ours[i + c], 255);
                        ASSERT_EQ(theirs[i + c], 255);
                    }
                }
                inside += well_inside;
                outside += well_outside;
            }
        }
        // More than 840 of the 1681 pixels must have been compared, and some white ones too, or
        // the loops would prove little.
        EXPECT_GT(inside, size * size / 2);
        EXPECT_GT(outside, 0);
    }
}

TEST_F(RotateRawFileTest, SixteenBitSamplesInterpolateWhole) {
    // A checkerboard of 0x00FF and 0x0100: byte by byte, the low bytes would
    // blend to about 0x80 and the high bytes to 0 or 1.
    BufferFileHeader header = make_header(buffer_file::kGrey, 16, 8, 8);
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int v = (x + y) % 2 == 0 ? 0x00FF : 0x0100;
            // The low byte goes first, and the test puts the samples together again in that order.
            pixels.push_back(static_cast<uint8_t>(v));
            pixels.push_back(static_cast<uint8_t>(v >> 8));
        }
    }
    ASSERT_TRUE(write_raw_file(path("source.raw"), header, pixels));
    ASSERT_TRUE(RotateRawFile(path("source.raw"), path("target.raw"), 8, 8, 30.0f, 6871, 0, nullptr, TRUE));
    const std::vector<uint8_t> out = target_pixels();
    ASSERT_EQ(out.size(), 128u);
    int blended = 0;
    for (size_t i = 0; i < out.size(); i += 2) {
        const int v = out[i] | out[i + 1] << 8;
        // White is 255 in both bytes, which reads as 0xFFFF and cannot come from blending 0x00FF
        // with 0x0100.
        if (v == 0xFFFF)
            continue;  // outside the turned source
        // A blend of 255 and 256 stays between them and rounds to one of the two. Halfway, a
        // bytewise blend would give 0x80 in the low byte and 1 in the high one, that is 0x0180.
        EXPECT_TRUE(v == 0x00FF || v == 0x0100) << "sample " << i / 2 << " is " << v;
        ++blended;
    }
    EXPECT_GT(blended, 20);
}

TEST_F(RotateRawFileTest, TheBandedPathWritesTheSameBytesAsOneBand) {
    const std::vector<uint8_t> pixels = pattern(37, 29, 3);
    const std::string source = write_source(buffer_file::kRgb, 37, 29, pixels);
    struct Case {
        float angle;
        int id;
        BOOL bilinear;
    };
    // A free angle with and without blending, a plain quarter turn, and an angle combined with a
    // mirroring id, so that different ways through the turn meet the small budget.
    const Case cases[] = {{33.0f, 6871, TRUE}, {33.0f, 6871, FALSE}, {0.0f, 6874, FALSE}, {-12.0f, 6877, TRUE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " " << c.id << " " << c.bilinear);
        // The previous pass left the limit at 1000, so it has to be lifted before the reference
        // file is made.
        rotate_file::set_memory_limit_override(0);
        ASSERT_TRUE(RotateRawFile(source, path("target.raw"), 37, 29, c.angle, c.id, 0, nullptr, c.bilinear));
        // Read before the second turn overwrites the same file; the comparison covers the header
        // as well as the pixels.
        const std::vector<uint8_t> whole = read_all(path("target.raw"));
        // About 1000 bytes of budget: bands and tiles of three rows.
        rotate_file::set_memory_limit_override(1000);
        ASSERT_TRUE(RotateRawFile(source, path("target.raw"), 37, 29, c.angle, c.id, 0, nullptr, c.bilinear));
        EXPECT_EQ(read_all(path("target.raw")), whole);
    }
    EXPECT_TRUE(warning_texts().empty());
}

// The rule for one target pixel, taken straight through the transform:
// the target samples the source at the scaled position, centred on it;
// nearest copies, or is white more than a pixel outside; bilinear blends
// the 2 × 2 cell, each whole sample by the weights, copies on the edge and
// is white beyond it.

struct Orientation {
    // Both values go to the turn together, so a mirror or quarter turn can carry an extra angle.
    float angle;
    int id;
};

int case_bytes_per_pixel(const TurnCase& c) {
    return (c.pixel_type == buffer_file::kRgb ? 3 : 1) * (c.bits > 8 ? 2 : 1);
}

// Builds the expected target in memory, one pixel after another, with no bands, tiles or
// shortcuts. Only the mapping of a position is taken from CRotateTransform; scaling, centring,
// edges and blending are written out here, so a change to one of these in the turn must be made
// here too.
std::vector<uint8_t> turn_pixel_by_pixel(const std::vector<uint8_t>& source, int source_width, int source_height,
                                         int bytes_per_pixel, const TurnCase& c, float angle, int id, bool bilinear) {
    const int sample_bytes = c.bits > 8 ? 2 : 1;
    float x_divisor = c.x_divisor;
    float y_divisor = c.y_divisor;
    // These four ids exchange rows and columns, so the divisors change places with them: 1 and 2
    // become 2 and 1.
    if (id == 6872 || id == 6874 || id == 6877 || id == 6878)
        std::swap(x_divisor, y_divisor);
    // Half the source left over on each axis, cut toward zero. At scale 1 an 11-pixel source and a
    // 6-pixel target give trunc(5.5 / 2) = 2; a 15-pixel target gives trunc(-3.5 / 2) = -1, a
    // margin on the outside.
    const double offset_x = std::trunc((source_width - static_cast<double>(c.width) * c.scale / x_divisor + 0.5) / 2);
    const double offset_y = std::trunc((source_height - static_cast<double>(c.height) * c.scale / y_divisor + 0.5) / 2);
    const CRotateTransform t(source_width, source_height, angle, id);
    // Takes the k-th sample of a pixel as one number; 16-bit samples are joined from low and high
    // byte so that blending sees the whole value.
    auto sample = [&](int x, int y, int k) {
        const uint8_t* p = &source[(static_cast<size_t>(y) * source_width + x) * bytes_per_pixel + k * sample_bytes];
        return sample_bytes == 2 ? p[0] | p[1] << 8 : p[0];
    };
    std::vector<uint8_t> out;
    auto put = [&](int v) {
        out.push_back(static_cast<uint8_t>(v));
        if (sample_bytes == 2)
            out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto copy = [&](int x, int y) {
        for (int k = 0; k < bytes_per_pixel / sample_bytes; ++k)
            put(sample(x, y, k));
    };
    // Fills the bytes of one pixel with 255, which makes a 16-bit sample 0xFFFF.
    auto white = [&] { out.insert(out.end(), static_cast<size_t>(bytes_per_pixel), 255); };
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            // The cast cuts toward zero, also below it. At scale 1 with offset -1, target columns
            // 0 and 1 give -0.5 and 0.5 and so both land on 0, while column 2 lands on 1.
            const int px = static_cast<int>(static_cast<double>(c.scale) * x / x_divisor + offset_x + 0.5);
            const int py = static_cast<int>(static_cast<double>(c.scale) * y / y_divisor + offset_y + 0.5);
            if (!bilinear) {
                int sx = 0;
                int sy = 0;
                t.MapNearest(px, py, &sx, &sy);
                // One pixel beyond each edge still shows the edge pixel. With a width of 11, sx =
                // -1 reads column 0 and sx = 11 reads column 10, while -2 and 12 are white.
                if (sx < -1 || sx > source_width || sy < -1 || sy > source_height)
                    white();
                else
                    copy(std::clamp(sx, 0, source_width - 1), std::clamp(sy, 0, source_height - 1));
                continue;
            }
            int ix = 0;
            int iy = 0;
            float fx = 0;
            float fy = 0;
            // The result is ignored because the edge rule below is decided from the cell's corner
            // alone.
            t.MapBilinear(px, py, &ix, &iy, &fx, &fy);
            // With a width of 11, ix from 0 to 9 can blend, -1 and 10 copy the edge, and -2 and 11
            // are white. One axis beyond its range is enough to make the pixel white.
            if (ix < -1 || ix >= source_width || iy < -1 || iy >= source_height) {
                white();
            } else if (ix < 0 || ix + 1 >= source_width || iy < 0 || iy + 1 >= source_height) {
                // Only the lower end needs limiting; the test above has already ruled out ix and
                // iy at or past the source's size.
                copy(std::max(ix, 0), std::max(iy, 0));
            } else {
                for (int k = 0; k < bytes_per_pixel / sample_bytes; ++k) {
                    // The same weights serve all samples of the pixel, and the 0.5 at the end
                    // rounds to nearest when put receives the cast value.
                    const float v = (1 - fy) * (sample(ix, iy, k) * (1 - fx) + sample(ix + 1, iy, k) * fx) +
                                    fy * (sample(ix, iy + 1, k) * (1 - fx) + sample(ix + 1, iy + 1, k) * fx) + 0.5f;
                    put(static_cast<int>(v));
                }
            }
        }
    }
    return out;
}

TEST_F(RotateRawFileTest, QuarterTurnsAndMirrorsGiveThePixelByPixelBytes) {
    // 11 × 8: the centre (5, 3.5) puts quarter turns midway between source
    // rows and columns, so blends of two and four pixels occur, and the
    // targets that differ from the source add white margins and edges.
    const int width = 11;
    const int height = 8;
    // Targets of the source's size, narrower, wider and scaled ones. At scale 0.5 the 20 × 13
    // target covers 10 × 6.5 source pixels; the last case covers 10.5 × 6.75, or 5.25 × 13.5 once
    // its divisors are exchanged.
    const TurnCase cases[] = {
        {buffer_file::kRgb, 8, 11, 8, 1.0f, 1.0f, 1.0f},   {buffer_file::kGrey, 8, 11, 8, 1.0f, 1.0f, 1.0f},
        {buffer_file::kGrey, 16, 11, 8, 1.0f, 1.0f, 1.0f}, {buffer_file::kRgb, 16, 11, 8, 1.0f, 1.0f, 1.0f},
        {buffer_file::kRgb, 8, 6, 13, 1.0f, 1.0f, 1.0f},   {buffer_file::kRgb, 8, 15, 10, 1.0f, 1.0f, 1.0f},
        {buffer_file::kGrey, 16, 14, 5, 1.0f, 1.0f, 1.0f}, {buffer_file::kRgb, 8, 20, 13, 0.5f, 1.0f, 1.0f},
        {buffer_file::kRgb, 8, 7, 9, 1.5f, 1.0f, 2.0f},
    };
    // The last two add a whole quarter or half turn to a mirror, so the angle and the id must be
    // combined before the kind of turn is known.
    const Orientation orientations[] = {{0, 6871}, {0, 6872}, {0, 6873}, {0, 6874},   {0, 6875},
                                        {0, 6876}, {0, 6877}, {0, 6878}, {90, 6875}, {-180, 6876}};
    for (const TurnCase& c : cases) {
        const int bytes_per_pixel = case_bytes_per_pixel(c);
        // Written once per case, as the turns below only read it.
        const std::vector<uint8_t> pixels = WriteCaseSource(c, width, height);
        for (const Orientation& o : orientations) {
            for (BOOL bilinear : {FALSE, TRUE}) {
                // Computed outside the memory loop: the budget may change how the work is split
                // but not one byte of the result.
                const std::vector<uint8_t> expected =
                    turn_pixel_by_pixel(pixels, width, height, bytes_per_pixel, c, o.angle, o.id, bilinear != FALSE);
                // The system's memory, then a budget of a few rows that
                // splits the target into many bands.
                for (uint64_t memory : {uint64_t{0}, uint64_t{700}}) {
                    SCOPED_TRACE(testing::Message() << c.bits << "-bit type " << c.pixel_type << " to " << c.width
                                                    << " x " << c.height << " scale " << c.scale << " id " << o.id
                                                    << " angle " << o.angle << " bilinear " << bilinear
                                                    << " memory " << memory);
                    rotate_file::set_memory_limit_override(memory);
                    ASSERT_TRUE(RotateRawFileScaled(path("source.raw"), path("target.raw"), c.width, c.height,
                                                    o.angle, o.id, 0, nullptr, bilinear, c.scale, c.x_divisor,
                                                    c.y_divisor));
                    BufferFileHeader header{};
                    // This call also fills the header, so it has to come before the two checks on
                    // the header.
                    EXPECT_EQ(target_pixels(&header), expected);
                    EXPECT_EQ(header.bytes_per_line, c.width * bytes_per_pixel);
                    EXPECT_EQ(header.lines, c.height);
                }
            }
        }
    }
    EXPECT_TRUE(warning_texts().empty());
}

// Free angles take each row of a tile either through the kernel that tests
// every pixel against the edges or, where the whole row maps inside the
// source, through one that tests none; both must give the rule's bytes. A
// target smaller than the source keeps most rows inside, the corners and
// margins keep some on the edges.
TEST_F(RotateRawFileTest, FreeAnglesGiveThePixelByPixelBytesInsideAndOnTheEdges) {
    const int width = 97;
    const int height = 61;
    // The 101 × 67 target is larger than the source and brings margins. In the last case 64 × 40
    // covers 96 × 30 source pixels, so rows run nearly the full width.
    const TurnCase cases[] = {
        {buffer_file::kRgb, 8, 83, 52, 1.0f, 1.0f, 1.0f},
        {buffer_file::kGrey, 8, 101, 67, 1.0f, 1.0f, 1.0f},
        {buffer_file::kRgb, 16, 71, 45, 1.0f, 1.0f, 1.0f},
        {buffer_file::kGrey, 16, 64, 40, 1.5f, 1.0f, 2.0f},
    };
    // Quarter turns whose target reaches past the source's edges by whole
    // pixels give way to the free turn too; inside they sample whole pixels.
    const Orientation orientations[] = {{7.0f, 6871},   {-23.5f, 6872}, {41.0f, 6875}, {90.5f, 6876},
                                        {180.0f, 6877}, {0.0f, 6874},   {0.0f, 6872}};
    for (const TurnCase& c : cases) {
        const int bytes_per_pixel = case_bytes_per_pixel(c);
        const std::vector<uint8_t> pixels = WriteCaseSource(c, width, height);
        for (const Orientation& o : orientations) {
            for (BOOL bilinear : {FALSE, TRUE}) {
                SCOPED_TRACE(testing::Message() << c.bits << "-bit type " << c.pixel_type << " to " << c.width
                                                << " x " << c.height << " angle " << o.angle << " id " << o.id
                                                << " bilinear " << bilinear);
                const std::vector<uint8_t> expected =
                    turn_pixel_by_pixel(pixels, width, height, bytes_per_pixel, c, o.angle, o.id, bilinear != FALSE);
                // No limit is set in this test, so the turn works with the system's memory.
                ASSERT_TRUE(RotateRawFileScaled(path("source.raw"), path("target.raw"), c.width, c.height, o.angle,
                                                o.id, 0, nullptr, bilinear, c.scale, c.x_divisor, c.y_divisor));
                EXPECT_EQ(target_pixels(), expected);
            }
        }
    }
}

TEST_F(RotateRawFileTest, RefusalsNameTheirCauseAndLeaveNoTarget) {
    // 40 × 30 RGB: the target needs 3 KB, so a full disk shows.
    const std::vector<uint8_t> pixels = pattern(40, 30, 3);
    write_source(buffer_file::kRgb, 40, 30, pixels);
    // 16 pixels of one bit are 2 bytes per line, and 4 lines make the 8 bytes given, so the file
    // is complete and only its pixel type can be the cause.
    ASSERT_TRUE(write_raw_file(path("lineart.raw"), make_header(buffer_file::kLineArt, 1, 16, 4),
                               std::vector<uint8_t>(8, 0xA5)));
    BufferFileHeader short_header = make_header(buffer_file::kRgb, 8, 40, 31);
    ASSERT_TRUE(write_raw_file(path("short.raw"), short_header, pixels));  // 30 of 31 lines
    // Four bytes end inside the header. The temporary stream closes at the end of the statement,
    // so the text is on disk before the turn opens the file.
    std::ofstream(path("stub.raw")) << "NELO";
    struct Case {
        const char* what;
        const char* source;
        uint64_t memory;
        bool full_disk;
        int text;
    };
    // Each row spoils one thing and leaves the rest in order, so the text can be traced to its
    // cause. The budget of 20 bytes is less than even one row of 120.
    const Case cases[] = {
        {"line art", "lineart.raw", 0, false, text::kTextMsgErrorReadFile},
        {"missing source", "missing.raw", 0, false, text::kTextMsgErrorOpenFile},
        {"short header", "stub.raw", 0, false, text::kTextMsgErrorReadFile},
        {"fewer lines than the header says", "short.raw", 0, false, text::kTextMsgErrorReadFile},
        {"full disk", "source.raw", 0, true, text::kTextDiskLow},
        {"a budget below two rows", "source.raw", 20, false, text::kTextMemoryLow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case; comparing the whole list also catches a leftover temporary
        // file, not only a target.
        const std::vector<std::string> before = files();
        rotate_file::set_memory_limit_override(c.memory);
        const platform::FreeSpaceProvider no_space = [](const std::string&) -> uint64_t { return 0; };
        // Set on each pass, so the disk without space does not reach the memory case after it, and
        // the last pass leaves null behind for later tests.
        platform::set_free_space_provider(c.full_disk ? no_space : nullptr);
        RecordingProgress progress;
        int failure = 0;
        EXPECT_FALSE(RotateRawFile(path(c.source), path("target.raw"), 40, 30, 0.0f, 6873, 0, nullptr, TRUE,
                                   &progress, &failure));
        // The cause comes back as a text id through the last argument; showing it is left to the
        // caller.
        EXPECT_EQ(failure, c.text);
        // A progress that was shown is out of sight before the failure is told.
        EXPECT_EQ(progress.hidden, progress.opened);
        EXPECT_EQ(files(), before);
    }
    // The turn tells nothing itself.
    EXPECT_TRUE(warning_texts().empty());
}

TEST_F(RotateRawFileTest, AbortStopsTheTurnAndKeepsTheOldTarget) {
    const std::vector<uint8_t> pixels = pattern(40, 30, 3);
    const std::string source = write_source(buffer_file::kRgb, 40, 30, pixels);
    // A free angle, and a quarter turn, which takes whole pixels.
    const std::pair<float, int> turns[] = {{10.0f, 6871}, {0.0f, 6874}};
    for (const auto& [angle, id] : turns) {
        SCOPED_TRACE(testing::Message() << angle << " " << id);
        // An existing target lets the test tell an untouched file from one that was replaced or
        // removed.
        std::ofstream(path("target.raw")) << "the user's old file";
        const std::vector<std::string> before = files();
        RecordingProgress pressed(/*abort_at_poll=*/1);
        // Goes in as 1 to ask for an Abort button. It comes back as 1 after an abort and as 0
        // after a completed turn, which is how a caller tells an abort from a failure.
        int abortable = 1;
        // Starts at -1 so that the 0 expected below proves the turn wrote it.
        int failure = -1;
        EXPECT_FALSE(RotateRawFile(source, path("target.raw"), 40, 30, angle, id, 0, &abortable, TRUE, &pressed,
                                   &failure));
        EXPECT_TRUE(pressed.offered_abort);
        // Abort was answered at the first poll, and the turn must stop without asking again.
        EXPECT_EQ(pressed.polls, 1);
        EXPECT_EQ(failure, 0);  // Abort is no failure to tell of
        EXPECT_EQ(abortable, 1);
        // This compares the list of files; the old content is checked separately by reading its
        // first line.
        EXPECT_EQ(files(), before);
        std::ifstream in(path("target.raw"));
        std::string kept;
        std::getline(in, kept);
        EXPECT_EQ(kept, "the user's old file");

        // Without an abort the same call completes, says so, and shows its
        // message and its percent up to 100.
        RecordingProgress shown;
        // The variable abortable is still 1 from the aborted call, so Abort is on offer again, but
        // this progress never presses it.
        ASSERT_TRUE(RotateRawFile(source, path("target.raw"), 40, 30, angle, id, 0, &abortable, TRUE, &shown,
                                  &failure));
        EXPECT_EQ(failure, 0);
        EXPECT_EQ(abortable, 0);
        // The file is a 44-byte header followed by the pixels, 44 + 3600 = 3644 bytes.
        EXPECT_EQ(read_all(path("target.raw")).size(), 44u + pixels.size());
        ASSERT_FALSE(shown.messages.empty());
        EXPECT_EQ(shown.messages.front(), text::kTextDlgJobInfoRotate);
        ASSERT_FALSE(shown.percents.empty());
        EXPECT_EQ(shown.percents.back(), 100);
        // Values may repeat but never fall, so the display does not jump back between bands.
        EXPECT_TRUE(std::is_sorted(shown.percents.begin(), shown.percents.end()));
        // After a success the progress is left on show; hiding it is up to the caller.
        EXPECT_FALSE(shown.hidden);
    }
    // Not abortable: no Abort is offered, and none is polled.
    RecordingProgress plain(/*abort_at_poll=*/1);
    // With a null pointer for abortable no Abort exists. This progress would press it at the first
    // poll, so a stray poll would be counted and could stop the turn.
    EXPECT_TRUE(RotateRawFile(source, path("target.raw"), 40, 30, 0.0f, 6874, 0, nullptr, TRUE, &plain));
    EXPECT_FALSE(plain.offered_abort);
    EXPECT_EQ(plain.polls, 0);
}

// Follows one cache of six slots through a sequence of windows; each step starts from the slots
// the previous one left, so their order matters.
TEST(RowWindow, KeepsRowsItHoldsAndReadsOnlyTheRest) {
    // Rows of 4 bytes whose first byte is the row number.
    char name[] = "/tmp/row_window_XXXXXX";
    // mkstemp writes the final name into the array, which is why name is not a pointer to a
    // literal.
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    // The 44 zero bytes take the place of the file header; row r starts at 44 + 4 * r, so row 5 is
    // at byte 64.
    std::vector<uint8_t> bytes(44, 0);
    for (int row = 0; row < 20; ++row)
        bytes.insert(bytes.end(), {static_cast<uint8_t>(row), 1, 2, 3});
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    HANDLE file = platform::CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::vector<uint8_t> cache(6 * 4);
    RowSlot slots[6];
    // A row of -1 marks an empty slot. The slots point into cache, so a kept row can move by
    // exchanging pointers.
    for (int i = 0; i < 6; ++i)
        slots[i] = RowSlot{-1, cache.data() + i * 4};
    // Returns the row numbers in slot order and checks that each held row's data carries the same
    // number, so a slot that was renumbered but not filled fails here.
    auto rows = [&] {
        std::vector<int> held;
        for (const RowSlot& s : slots) {
            held.push_back(s.row);
            if (s.row >= 0) {
                EXPECT_EQ(s.data[0], s.row);
            }
        }
        return held;
    };
    // Rows 3 to 6, both ends included, fill four slots and leave the last two empty.
    EXPECT_TRUE(LoadRowWindow(file, slots, 6, 3, 6, 4, 20));
    EXPECT_EQ((std::vector<int>{3, 4, 5, 6, -1, -1}), rows());
    // Remembers the buffer of row 5, third in the window 3 to 6, to see whether it travels with
    // the row.
    const uint8_t* row5 = slots[2].data;
    EXPECT_TRUE(LoadRowWindow(file, slots, 6, 5, 9, 4, 20));  // down: 5 and 6 move to the front
    // The same address in another slot shows that row 5 was kept and its slot moved.
    EXPECT_EQ(slots[0].data, row5);
    // The window has five rows, so the sixth slot's content is left open and not compared.
    std::vector<int> held = rows();
    EXPECT_EQ((std::vector<int>{5, 6, 7, 8, 9}), std::vector<int>(held.begin(), held.begin() + 5));
    EXPECT_TRUE(LoadRowWindow(file, slots, 6, 2, 6, 4, 20));  // up: the run ending at 6 moves to the end
    held = rows();
    EXPECT_EQ((std::vector<int>{2, 3, 4, 5, 6}), std::vector<int>(held.begin(), held.begin() + 5));
    // Rows -3 to 40 are cut to 0 to 19 by the file and then to 0 to 5 by the six slots.
    EXPECT_TRUE(LoadRowWindow(file, slots, 6, -3, 40, 4, 20));  // clipped to the file and the slots
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), rows());
    // An empty window is no failure: the call returns true and the slots keep what they held.
    EXPECT_TRUE(LoadRowWindow(file, slots, 6, 25, 30, 4, 20));  // past the file: nothing
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), rows());
    // Rows run from 0 to 19, so 20 is the first one past the end and a direct read must report
    // failure.
    EXPECT_FALSE(ReadRawFileRow(file, 20, cache.data(), 4));
    platform::CloseHandle(file);
    ::unlink(name);
}

}  // namespace
}  // namespace image_test

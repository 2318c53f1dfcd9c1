#include "imaging/rotation_core.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/orientation.h"
#include "imaging_fixture.h"
#include "raw_files.h"
#include "interfaces/status.h"
#include "platform/win/disk.h"
#include "rotation_reference.h"

namespace {

using namespace imaging;
using imaging_test::pattern;
using imaging_test::file_exists;
using imaging_test::read_file;
using imaging_test::write_file;
using imaging_test::reference_rotation;
using imaging_test::TempFile;

struct Layout {
    const char* name;
    int bytes_per_pixel;
    int bits;
};
const Layout kLayouts[] = {{"8-bit grey", 1, 8}, {"24-bit colour", 3, 8}, {"16-bit grey", 2, 16}, {"48-bit colour", 6, 16}};

// Rotates through the file driver and returns what replaced the source.
std::vector<uint8_t> rotate_file(const std::vector<uint8_t>& source, RasterSize from, RasterSize to,
                                 double angle, PixelLayout layout, int32_t* result = nullptr) {
    TempFile file("RotPre");
    write_file(file.path(), source);
    std::atomic<bool> stop{false};
    const int32_t r = RotateFileBanded(file.path(), file.path() + "1a", from, to, angle, layout, stop);
    if (result)
        *result = r;
    EXPECT_FALSE(file_exists(file.path() + "1a"));
    auto out = read_file(file.path());
    std::remove((file.path() + "1a").c_str());
    return out;
}

std::vector<uint8_t> rotate_memory(const std::vector<uint8_t>& source, RasterSize from, RasterSize to,
                                   double angle, PixelLayout layout) {
    std::vector<uint8_t> out(static_cast<size_t>(to.width) * to.height * layout.bytes_per_pixel, 0xA5);
    RotateInMemory(source.data(), from, out.data(), to, angle, layout);
    return out;
}

struct FrameCase {
    double angle;
    double cosine;
    double sine;
};

TEST(RotationCore, AnglesAreBroughtIntoOneTurnWithExactQuarterTurns) {
    const double c330 = std::cos(330 * 3.14159 / 180), s330 = std::sin(330 * 3.14159 / 180);
    const FrameCase cases[] = {
        {0, 1, 0}, {90, 0, 1}, {180, -1, 0}, {270, 0, -1}, {450, 0, 1}, {-90, 0, -1}, {-30, c330, s330},
        {330, c330, s330},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        const RotationFrame f = SetRotation(7, 4, c.angle);
        EXPECT_EQ(f.cosine, c.cosine);
        EXPECT_EQ(f.sine, c.sine);
        EXPECT_EQ(f.centre_x, 3.0);
        EXPECT_EQ(f.centre_y, 1.5);
    }
}

TEST(RotationCore, PointsMapAboutTheCentre) {
    // 90 degrees about (3, 1.5): (x, y) samples (cx - (y - cy), cy + (x - cx)).
    const RotationFrame f = SetRotation(7, 4, 90);
    const SourceSample p = MapPointBilinear(f, 5, 0);
    EXPECT_EQ(p.x, 4);
    EXPECT_EQ(p.y, 3);
    EXPECT_DOUBLE_EQ(p.fraction_x, 0.5);
    EXPECT_DOUBLE_EQ(p.fraction_y, 0.5);
    const SourcePoint n = MapPointNearest(f, 5, 0);
    EXPECT_EQ(n.x, 5);  // 4.5 rounds up
    EXPECT_EQ(n.y, 4);
    // A point exactly one pixel left of the source falls a further pixel
    // out, with a whole fraction.
    const SourceSample outside = MapPointBilinear(SetRotation(8, 4, 180), 8, 0);  // fx = -1.0
    EXPECT_EQ(outside.x, -2);
    EXPECT_DOUBLE_EQ(outside.fraction_x, 1.0);
}

TEST(RotationCore, PlacementCentresTheTargetInTheSource) {
    struct Case { int source, target, offset; int plane_of_zero; };
    const Case cases[] = {{7, 5, 1, 1}, {5, 7, 0, 0}, {5, 8, -1, 0}, {5, 9, -1, 0}, {3, 9, -2, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << " -> " << c.target);
        EXPECT_EQ(TargetOffset(c.source, c.target), c.offset);
        EXPECT_EQ(TargetToPlane(0, c.offset), c.plane_of_zero);
    }
}

// Quarter and half turns land on whole pixels, so they must equal the
// library's own turns of the same image exactly, in both drivers.
TEST(RotationCore, QuarterTurnsEqualTheOrientationCodes) {
    struct Turn { double angle; uint32_t code; };
    const Turn turns[] = {{90, 4}, {180, 5}, {270, 3}, {-270, 4}, {450, 4}, {-90, 3}};
    for (const auto& l : kLayouts) {
        for (const auto& t : turns) {
            SCOPED_TRACE(testing::Message() << l.name << ", " << t.angle << " degrees");
            const int n = 7;
            const auto image = pattern(static_cast<size_t>(n) * n * l.bytes_per_pixel, 5);
            auto expected = image;
            std::vector<uint8_t> work(image.size());
            orient_pixels(t.code, expected.data(), static_cast<size_t>(n) * l.bytes_per_pixel, n, n,
                          l.bytes_per_pixel, work.data());
            const PixelLayout layout{l.bytes_per_pixel, l.bits};
            EXPECT_EQ(rotate_memory(image, {n, n}, {n, n}, t.angle, layout),
                      reference_rotation(image, n, n, n, n, t.angle, l.bytes_per_pixel, l.bits, true));
            EXPECT_EQ(rotate_file(image, {n, n}, {n, n}, t.angle, layout), expected);
        }
        SCOPED_TRACE(testing::Message() << l.name << ", half turn of 7 x 5");
        const auto image = pattern(7 * 5 * static_cast<size_t>(l.bytes_per_pixel), 6);
        auto expected = image;
        orient_pixels(5, expected.data(), 7 * static_cast<size_t>(l.bytes_per_pixel), 7, 5, l.bytes_per_pixel, nullptr);
        const PixelLayout layout{l.bytes_per_pixel, l.bits};
        EXPECT_EQ(rotate_memory(image, {7, 5}, {7, 5}, 180, layout),
                  reference_rotation(image, 7, 5, 7, 5, 180, l.bytes_per_pixel, l.bits, true));
        EXPECT_EQ(rotate_file(image, {7, 5}, {7, 5}, 180, layout), expected);
    }
}

// The file copy is whole; the memory copy's last row and column repeat the
// ones before them, their points blended one pixel further in.
TEST(RotationCore, AngleZeroCopiesTheSource) {
    const auto image = pattern(9 * 6 * 3, 8);
    const PixelLayout layout{3, 8};
    auto repeated = image;
    for (int y = 0; y < 6; ++y)
        for (int k = 0; k < 3; ++k)
            repeated[(y * 9 + 8) * 3 + k] = repeated[(y * 9 + 7) * 3 + k];
    for (int x = 0; x < 9 * 3; ++x)
        repeated[5 * 9 * 3 + x] = repeated[4 * 9 * 3 + x];
    EXPECT_EQ(rotate_memory(image, {9, 6}, {9, 6}, 0, layout), repeated);
    EXPECT_EQ(rotate_file(image, {9, 6}, {9, 6}, 0, layout), image);
}

struct AngleCase {
    RasterSize source;
    RasterSize target;
    double angle;
};

// Arbitrary angles against the plain reference, in every layout. The
// 64 x 48 sources are cut into bands of 20 rows and blocks of 20 columns,
// so the line cache moves lines from block to block; 60 x 6 at 80 degrees
// needs more lines per block than the band plan alone would cache; the
// small source into a larger target has pixels outside the source.
TEST(RotationCore, ArbitraryAnglesMatchTheReference) {
    const AngleCase cases[] = {
        {{9, 7}, {7, 5}, 17},      {{64, 48}, {50, 40}, 17}, {{64, 48}, {50, 40}, -30},
        {{48, 64}, {40, 50}, 133}, {{60, 6}, {60, 6}, 80},   {{5, 4}, {9, 8}, 17},
        {{11, 13}, {13, 11}, 271},
    };
    for (const auto& l : kLayouts) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << l.name << ", " << c.source.width << " x " << c.source.height
                                            << " by " << c.angle);
            const auto image = pattern(static_cast<size_t>(c.source.width) * c.source.height * l.bytes_per_pixel, 11);
            const auto expected = reference_rotation(image, c.source.width, c.source.height, c.target.width,
                                                     c.target.height, c.angle, l.bytes_per_pixel, l.bits);
            const PixelLayout layout{l.bytes_per_pixel, l.bits};
            EXPECT_EQ(rotate_memory(image, c.source, c.target, c.angle, layout),
                      reference_rotation(image, c.source.width, c.source.height, c.target.width,
                                         c.target.height, c.angle, l.bytes_per_pixel, l.bits, true));
            int32_t result = -99;
            EXPECT_EQ(rotate_file(image, c.source, c.target, c.angle, layout, &result), expected);
            EXPECT_EQ(result, status::kOk);
        }
    }
    // The small source really has outside pixels, which are white: the
    // target's last column lies well right of the source.
    auto image = pattern(5 * 4, 3);
    for (auto& v : image)
        v &= 0x7F;
    const auto out = rotate_memory(image, {5, 4}, {9, 8}, 17, PixelLayout{1, 8});
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(out[y * 9 + 8], 255) << y;
    EXPECT_LT(out[0], 255);
}

// 16-bit samples blend as values: between 0x00FF and 0x0100 every blend
// stays in that range, where a byte-wise blend would give 0x00xx or 0x01xx
// values far outside it.
TEST(RotationCore, SixteenBitSamplesBlendAsValues) {
    const int n = 6;
    std::vector<uint8_t> image(n * n * 2);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const uint16_t v = x < 3 ? 0x00FF : 0x0100;
            std::memcpy(&image[(y * n + x) * 2], &v, 2);
        }
    const auto out = rotate_memory(image, {n, n}, {n, n}, 10, PixelLayout{2, 16});
    EXPECT_EQ(out, reference_rotation(image, n, n, n, n, 10, 2, 16, true));
    EXPECT_EQ(rotate_file(image, {n, n}, {n, n}, 10, PixelLayout{2, 16}), reference_rotation(image, n, n, n, n, 10, 2, 16));
    int blended = 0;
    for (size_t i = 0; i < out.size(); i += 2) {
        uint16_t v;
        std::memcpy(&v, &out[i], 2);
        if (v == 0xFFFF)
            continue;  // outside the source
        EXPECT_GE(v, 0x00FF) << i;
        EXPECT_LE(v, 0x0100) << i;
        blended += v == 0x0100 ? 1 : 0;
    }
    EXPECT_GT(blended, 0);
}

// The fixed-point blend stays within 1 of the blend in doubles, for every
// sample of a turned image, in both drivers and both sample sizes.
TEST(RotationCore, FixedPointBlendStaysWithinOneOfTheFloatingBlend) {
    for (const auto& l : kLayouts) {
        for (const double angle : {7.0, 33.0, 211.0}) {
            SCOPED_TRACE(testing::Message() << l.name << " by " << angle);
            const auto image = pattern(static_cast<size_t>(41) * 37 * l.bytes_per_pixel, 13);
            const PixelLayout layout{l.bytes_per_pixel, l.bits};
            const auto file = rotate_file(image, {41, 37}, {39, 35}, angle, layout);
            const auto memory = rotate_memory(image, {41, 37}, {39, 35}, angle, layout);
            const auto floating_file = reference_rotation(image, 41, 37, 39, 35, angle, l.bytes_per_pixel, l.bits,
                                                          false, imaging_test::Blend::Floating);
            const auto floating_memory = reference_rotation(image, 41, 37, 39, 35, angle, l.bytes_per_pixel,
                                                            l.bits, true, imaging_test::Blend::Floating);
            ASSERT_EQ(file.size(), floating_file.size());
            const int step = l.bits / 8;
            int differing = 0;
            for (size_t i = 0; i < file.size(); i += static_cast<size_t>(step)) {
                const auto value = [&](const std::vector<uint8_t>& v) {
                    uint16_t u = v[i];
                    if (step == 2)
                        std::memcpy(&u, &v[i], 2);
                    return static_cast<int>(u);
                };
                ASSERT_NEAR(value(file), value(floating_file), 1) << i;
                ASSERT_NEAR(value(memory), value(floating_memory), 1) << i;
                differing += value(file) != value(floating_file) ? 1 : 0;
            }
            // A step of 1/4096 of a byte's range seldom moves the rounding;
            // 16-bit samples differ by 1 of 65535 more often.
            if (step == 1) {
                EXPECT_LT(differing, static_cast<int>(file.size()) / 20);
            }
        }
    }
}

class ScopedFreeSpace {
public:
    explicit ScopedFreeSpace(platform::FreeSpaceProvider p) { platform::set_free_space_provider(p); }
    ~ScopedFreeSpace() { platform::set_free_space_provider(nullptr); }
};

uint64_t no_space(const std::string&) { return 0; }

TEST(RotationCore, FailuresLeaveTheSourceAndNoTarget) {
    struct Case {
        const char* name;
        PixelLayout layout;
        bool missing;
        bool stop;
        bool full;
        int32_t expected;
    };
    const Case cases[] = {
        {"missing source", {1, 8}, true, false, false, status::kFileIo},
        {"1-bit pixels", {1, 1}, false, false, false, status::kUnsupportedMode},
        {"stop switch", {1, 8}, false, true, false, status::kNoCompletion},
        {"full disk", {1, 8}, false, false, true, status::kNoMemory},
        {"no bytes per pixel", {0, 8}, false, false, false, status::kBadArgument},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file("RotPre");
        const auto image = pattern(64 * 48, 2);
        if (!c.missing)
            write_file(file.path(), image);
        std::atomic<bool> stop{c.stop};
        const std::string target = file.path() + "1a";
        int32_t result;
        {
            ScopedFreeSpace space(c.full ? no_space : nullptr);
            result = RotateFileBanded(file.path(), target, {64, 48}, {50, 40}, 17, c.layout, stop);
        }
        EXPECT_EQ(result, c.expected);
        EXPECT_FALSE(stop.load());
        EXPECT_FALSE(file_exists(target));
        if (c.missing)
            EXPECT_FALSE(file_exists(file.path()));
        else
            EXPECT_EQ(read_file(file.path()), image);
    }
}

// A file-size limit below the target makes the second band's write fail
// half-way: the source stays and the partial target goes.
TEST(RotationCore, WriteErrorHalfWayLeavesTheSource) {
    TempFile file("RotPre");
    const auto image = pattern(64 * 48, 4);
    write_file(file.path(), image);
    const std::string target = file.path() + "1a";
    std::atomic<bool> stop{false};
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 1500;  // bands of 20 rows x 50 bytes: the second one is cut
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const int32_t result = RotateFileBanded(file.path(), target, {64, 48}, {50, 40}, 17, PixelLayout{1, 8}, stop);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, status::kFileIo);
    EXPECT_FALSE(file_exists(target));
    EXPECT_EQ(read_file(file.path()), image);
}

// Lines a short file lacks read as outside pixels; nothing past its end is
// read.
TEST(RotationCore, ShortSourceReadsMissingLinesAsOutside) {
    const auto image = pattern(8 * 6, 9);
    std::vector<uint8_t> short_file(image.begin(), image.begin() + 8 * 4);
    std::vector<uint8_t> padded = short_file;
    padded.resize(image.size(), 0xFF);
    int32_t result = -99;
    const auto out = rotate_file(short_file, {8, 6}, {8, 6}, 17, PixelLayout{1, 8}, &result);
    EXPECT_EQ(result, status::kOk);
    EXPECT_EQ(out, reference_rotation(padded, 8, 6, 8, 6, 17, 1, 8));
}

}  // namespace

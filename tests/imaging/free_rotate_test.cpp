// The free rotation of raw files against Pillow's bilinear rotate, in small
// bands and one-column blocks, and at the edges of the source.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/rotation_core.h"
#include "imaging_fixture.h"
#include "interfaces/status.h"
#include "raw_files.h"
#include "rotation_reference.h"

namespace {

using namespace imaging;
using imaging_test::pattern;
using imaging_test::read_file;
using imaging_test::TempFile;
using imaging_test::write_file;

std::vector<uint8_t> rotate_file(const std::vector<uint8_t>& source, RasterSize from, RasterSize to, double angle,
                                 PixelLayout layout) {
    TempFile file("Rot");
    write_file(file.path(), source);
    std::atomic<bool> stop{false};
    EXPECT_EQ(RotateFileBanded(file.path(), file.path() + "1a", from, to, angle, layout, stop), status::kOk);
    return read_file(file.path());
}

class ScopedBandBudget {
public:
    explicit ScopedBandBudget(uint64_t bytes) { set_rotation_band_budget_for_tests(bytes); }
    ~ScopedBandBudget() { set_rotation_band_budget_for_tests(0); }
};

// One row of a 5-pixel source in a 9-pixel target at 0 degrees: the target
// overhangs the source, so points fall on the last column and beyond it.
TEST(FreeRotate, EdgesTakeTheNearestPixelOrWhite) {
    const std::vector<uint8_t> source = {10, 20, 30, 40, 50, 11, 21, 31, 41, 51};
    const auto file = rotate_file(source, {5, 2}, {9, 2}, 0, PixelLayout{1, 8});
    EXPECT_EQ(file, (std::vector<uint8_t>{10, 10, 20, 30, 40, 50, 255, 255, 255,  //
                                          11, 11, 21, 31, 41, 51, 255, 255, 255}));
    std::vector<uint8_t> memory(18, 0);
    RotateInMemory(source.data(), {5, 2}, memory.data(), {9, 2}, 0, PixelLayout{1, 8});
    EXPECT_EQ(memory, (std::vector<uint8_t>{10, 10, 20, 30, 40, 40, 255, 255, 255,  //
                                            10, 10, 20, 30, 40, 40, 255, 255, 255}));
}

// Bands of a few rows, and of one row with blocks of one column at steep
// angles, give the bytes of the rotation in one band.
TEST(FreeRotate, SmallBandsGiveTheBytesOfOneBand) {
    struct Case { RasterSize source, target; double angle; int bytes_per_pixel, bits; uint64_t budget; };
    const Case cases[] = {
        {{41, 37}, {33, 29}, 7, 3, 8, 600},     // bands of a few rows
        {{41, 37}, {33, 29}, 33, 6, 16, 1500},  //
        {{23, 31}, {23, 31}, 80, 1, 8, 1},      // one row, one column a block
        {{31, 23}, {29, 21}, 271, 2, 16, 1},    //
        {{17, 9}, {17, 9}, 89, 3, 8, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " degrees, budget " << c.budget);
        const auto image = pattern(static_cast<size_t>(c.source.width) * c.source.height * c.bytes_per_pixel, 5);
        const PixelLayout layout{c.bytes_per_pixel, c.bits};
        const auto whole = rotate_file(image, c.source, c.target, c.angle, layout);
        EXPECT_EQ(whole, imaging_test::reference_rotation(image, c.source.width, c.source.height, c.target.width,
                                                          c.target.height, c.angle, c.bytes_per_pixel, c.bits));
        ScopedBandBudget budget(c.budget);
        EXPECT_EQ(rotate_file(image, c.source, c.target, c.angle, layout), whole);
    }
}

bool pillow_available() { return std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0; }

// The fixed oracle: Pillow's bilinear rotate at the same size with a white
// fill; 16-bit samples go through its 32-bit integer mode.
const char kPillowScript[] = R"(import sys
from PIL import Image
mode, w, h, angle, src, dst = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), sys.argv[5], sys.argv[6]
data = open(src, 'rb').read()
if mode == 'RGB':
    im = Image.frombytes('RGB', (w, h), data)
    out = im.rotate(angle, resample=Image.BILINEAR, fillcolor=(255, 255, 255))
    open(dst, 'wb').write(out.tobytes())
else:
    im = Image.new('I', (w, h))
    im.putdata([data[2 * i] | data[2 * i + 1] << 8 for i in range(w * h)])
    out = im.rotate(angle, resample=Image.BILINEAR, fillcolor=65535)
    values = [max(0, min(65535, v)) for v in out.getdata()]
    open(dst, 'wb').write(b''.join(v.to_bytes(2, 'little') for v in values))
)";

std::vector<uint8_t> pillow_rotate(const std::vector<uint8_t>& image, bool deep, int w, int h, double angle) {
    TempFile script("rotate.py");
    std::ofstream(script.path()) << kPillowScript;
    const std::string in = script.dir() + "/in.raw";
    const std::string out = script.dir() + "/out.raw";
    write_file(in, image);
    const std::string command = "/usr/bin/python3 " + script.path() + " " + (deep ? "I" : "RGB") + " " +
                                std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(angle) + " " +
                                in + " " + out;
    std::vector<uint8_t> result;
    if (std::system(command.c_str()) == 0)
        result = read_file(out);
    std::remove(in.c_str());
    std::remove(out.c_str());
    return result;
}

TEST(FreeRotate, AgreesWithPillowInsideTheSource) {
    if (!pillow_available())
        GTEST_SKIP() << "Pillow is not installed under /usr/bin/python3";
    struct Case { double angle; bool deep; };
    for (const Case c : {Case{7, false}, Case{33, false}, Case{7, true}, Case{33, true}}) {
        SCOPED_TRACE(testing::Message() << c.angle << " degrees, " << (c.deep ? "16-bit grey" : "8-bit RGB"));
        const int w = 61, h = 47;
        const int samples = c.deep ? 1 : 3;
        const int bytes = c.deep ? 2 : 1;
        // A smooth image with some texture, so neighbours differ in their
        // high byte too.
        std::vector<uint8_t> image(static_cast<size_t>(w) * h * samples * bytes);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < samples; ++k) {
                    const size_t i = (static_cast<size_t>(y) * w + x) * samples + k;
                    if (c.deep) {
                        const uint16_t v = static_cast<uint16_t>(300 * x + 700 * y + 5000 * ((x * 7 + y * 3) % 5));
                        std::memcpy(&image[2 * i], &v, 2);
                    } else {
                        image[i] = static_cast<uint8_t>(3 * x + 2 * y + 40 * k + 20 * ((x + 2 * y) % 3));
                    }
                }
        const PixelLayout layout{samples * bytes, 8 * bytes};
        const auto ours = rotate_file(image, {w, h}, {w, h}, c.angle, layout);
        const auto theirs = pillow_rotate(image, c.deep, w, h, c.angle);
        ASSERT_EQ(theirs.size(), ours.size());
        const RotationFrame frame = SetRotation(w, h, c.angle);
        int compared = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double dx = x - frame.centre_x, dy = y - frame.centre_y;
                const double fx = frame.centre_x + dx * frame.cosine - dy * frame.sine;
                const double fy = frame.centre_y + dx * frame.sine + dy * frame.cosine;
                if (fx < 2 || fy < 2 || fx > w - 3 || fy > h - 3)
                    continue;
                ++compared;
                for (int k = 0; k < samples; ++k) {
                    const size_t i = (static_cast<size_t>(y) * w + x) * samples + k;
                    int a, b;
                    if (c.deep) {
                        uint16_t u, v;
                        std::memcpy(&u, &ours[2 * i], 2);
                        std::memcpy(&v, &theirs[2 * i], 2);
                        a = u, b = v;
                    } else {
                        a = ours[i], b = theirs[i];
                    }
                    ASSERT_NEAR(a, b, 2) << "pixel " << x << ", " << y << " sample " << k;
                }
            }
        EXPECT_GT(compared, w * h / 2);
    }
}

}  // namespace

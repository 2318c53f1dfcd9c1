// The vector kernels of 8-bit RGB rotation against the plain reference, on
// the kernels the processor allows and on the baseline ones: sizes and
// angles that put runs of pixels against every edge of the source and the
// last pixel of a line next to the end of the file rotation's line cache.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "imaging/rotation_core.h"
#include "imaging_fixture.h"
#include "interfaces/status.h"
#include "raw_files.h"
#include "rotation_reference.h"

namespace {

using namespace imaging;
using imaging_test::read_file;
using imaging_test::reference_rotation;
using imaging_test::TempFile;
using imaging_test::write_file;

// Every byte different from its neighbours in the line and the lines
// around it, so a sample taken from the wrong pixel or channel shows.
std::vector<uint8_t> rgb_noise(int width, int height) {
    std::vector<uint8_t> image(static_cast<size_t>(width) * height * 3);
    uint32_t x = 0x9E3779B9u;
    for (uint8_t& b : image) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x >> 24);
    }
    return image;
}

struct KernelCase {
    RasterSize source;
    RasterSize target;
    double angle;
    uint64_t band_budget;  // 0: the plan for the whole image
};

const KernelCase kCases[] = {
    {{150, 97}, {150, 97}, 7, 0},
    {{150, 97}, {131, 80}, 33, 0},
    {{64, 130}, {90, 150}, 151, 0},  // a larger target: white beyond the source
    {{97, 61}, {97, 61}, 263, 0},
    {{200, 40}, {200, 40}, 1, 3 * 200 * 40 / 6},  // small bands: runs cut at block edges
    {{2, 75}, {2, 75}, 5, 0},  // lines of one pair of pixels
    {{301, 3}, {301, 3}, 0.5, 0},
};

class RotationKernels : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { allow_wide_rotation_kernels_for_tests(GetParam()); }
    void TearDown() override {
        allow_wide_rotation_kernels_for_tests(true);
        set_rotation_band_budget_for_tests(0);
    }
};

TEST_P(RotationKernels, GiveTheReferenceBytesInFilesAndMemory) {
    const PixelLayout layout{3, 8};
    for (const KernelCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.source.width << "x" << c.source.height << " at " << c.angle);
        const std::vector<uint8_t> image = rgb_noise(c.source.width, c.source.height);

        std::vector<uint8_t> memory(static_cast<size_t>(c.target.width) * c.target.height * 3, 0xA5);
        RotateInMemory(image.data(), c.source, memory.data(), c.target, c.angle, layout);
        EXPECT_TRUE(memory == reference_rotation(image, c.source.width, c.source.height, c.target.width,
                                                 c.target.height, c.angle, 3, 8, true))
            << "memory";

        TempFile file("RotKer");
        write_file(file.path(), image);
        set_rotation_band_budget_for_tests(c.band_budget);
        std::atomic<bool> stop{false};
        ASSERT_EQ(RotateFileBanded(file.path(), file.path() + "1a", c.source, c.target, c.angle, layout, stop),
                  status::kOk);
        set_rotation_band_budget_for_tests(0);
        EXPECT_TRUE(read_file(file.path()) == reference_rotation(image, c.source.width, c.source.height,
                                                                 c.target.width, c.target.height, c.angle, 3, 8))
            << "file";
        std::remove((file.path() + "1a").c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(WideAndBaseline, RotationKernels, ::testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Wide" : "Baseline");
                         });

}  // namespace

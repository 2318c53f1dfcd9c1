// Whole pages through ventora-acquire: the 600 dpi page's pixels, pinned so
// that no speed work changes a byte of them.

#include <gtest/gtest.h>

#include <string>

#include "real_scan_fixture.h"

namespace {

using acquire_test::RealScan;

// The pixels of the A4 colour page at 600 dpi from the simulated scanner,
// through the data source's default job, as Pillow decodes them.
constexpr char kPage600Sha256[] = "62afad5bd3799f561ae26522afdca9b139c5b6244ffd26a314508b87b946b3c2";

TEST_F(RealScan, A4ColourPageAt600DpiKeepsItsPixels) {
    const auto r = acquire({"--transfer", "memory", "--size", "a4", "--resolution", "600", "--out", "page.tiff"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const std::string digest = acquire_test::run_capture(
        "/usr/bin/python3 -c \"import hashlib; from PIL import Image; im = Image.open('" + m_folder +
        "page.tiff'); print(im.size, im.mode, hashlib.sha256(im.tobytes()).hexdigest())\" 2>&1");
    EXPECT_EQ(digest, std::string("(4956, 7014) RGB ") + kPage600Sha256 + "\n");
}

}  // namespace

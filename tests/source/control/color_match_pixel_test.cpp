// CColorMatch's one-pixel transform through Little CMS profiles: RGB, Lab
// and CMYK out, CMYK as 255 minus each ink, and every refusal leaving the
// pixel as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win/temp_system_folder.h"
#include "tests/platform/icm/profile_fixtures.h"
#include "source/control/color_match.h"

namespace {

// Sends single pixels through CColorMatch::TransformPixel using real ICC profiles, which setup
// writes into a scratch folder. The through() helper returns all four bytes of the pixel buffer,
// so a test sees the converted values and also what happened to a byte that should not change.
class ColorMatchPixel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(icc_fixtures::write_srgb(srgb));
        ASSERT_TRUE(icc_fixtures::write_lab(lab));
        ASSERT_TRUE(icc_fixtures::write_cmyk_printer(cmyk));
    }
    std::vector<int> through(const std::string& source, const std::string& target, std::vector<BYTE> pixel,
                             int target_bytes, BOOL* ok) {
        // The buffer is four bytes long whatever the target, because a CMYK result needs them. A
        // three-byte pixel gets 0 as its fourth.
        pixel.resize(4, 0);
        CColorMatch match;
        *ok = match.TransformPixel(source.c_str(), target.c_str(), pixel.data(), target_bytes);
        return std::vector<int>(pixel.begin(), pixel.end());
    }

    // Has to stay ahead of the three paths: members are initialised in the order of declaration,
    // and the paths are built from the folder.
    platform::TempSystemFolder folder;
    const std::string srgb = folder.scratch_path() + "srgb.icc";
    const std::string lab = folder.scratch_path() + "lab.icc";
    const std::string cmyk = folder.scratch_path() + "cmyk.icc";
};

TEST_F(ColorMatchPixel, RefusalsLeaveThePixelAsItWas) {
    const std::string missing = folder.scratch_path() + "missing.icc";
    const struct {
        const char* name;
        std::string source, target;
        int target_bytes;
    } cases[] = {
        {"no source", missing, srgb, 3},
        {"no target", srgb, missing, 3},
        {"empty paths", "", "", 3},
        {"four bytes into RGB", srgb, srgb, 4},
        {"three bytes into CMYK", srgb, cmyk, 3},
        {"a source that is not RGB", lab, srgb, 3},
        {"two bytes", srgb, srgb, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as TRUE, so the FALSE checked below must come from the call.
        BOOL ok = TRUE;
        // The fourth byte is 9 and not the padding's 0, so clearing or overwriting it would show
        // as well.
        EXPECT_EQ(through(c.source, c.target, {200, 100, 50, 9}, c.target_bytes, &ok),
                  (std::vector<int>{200, 100, 50, 9}));
        EXPECT_FALSE(ok);
    }
}

TEST_F(ColorMatchPixel, RgbLabAndCmykComeOutInTheReadoutsEncoding) {
    BOOL ok = FALSE;
    const std::vector<int> rgb = through(srgb, srgb, {200, 100, 50}, 3, &ok);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(rgb[0], 200, 1);
    EXPECT_NEAR(rgb[1], 100, 1);
    EXPECT_NEAR(rgb[2], 50, 1);

    // 8-bit Lab: a* and b* about 128 for a neutral grey.
    const std::vector<int> grey = through(srgb, lab, {128, 128, 128}, 3, &ok);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(grey[1], 128, 1);
    EXPECT_NEAR(grey[2], 128, 1);
    EXPECT_NEAR(grey[0], 137, 2);  // L* 53.6 of 100, on 255
    EXPECT_EQ(grey[3], 0);

    // White takes no ink, so every byte stays near 255; black takes a lot.
    const std::vector<int> white = through(srgb, cmyk, {255, 255, 255}, 4, &ok);
    EXPECT_TRUE(ok);
    for (int v : white) EXPECT_GE(v, 245);
    const std::vector<int> black = through(srgb, cmyk, {0, 0, 0}, 4, &ok);
    EXPECT_TRUE(ok);
    // A byte is 255 minus the ink, so a value below 100 means more than 155 of 255 for at least
    // one ink.
    EXPECT_LT(*std::min_element(black.begin(), black.end()), 100);
}

}  // namespace

#include "platform/icm/icm.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstring>

#include "platform/icm/icm_hooks.h"
#include "platform/win/files.h"
#include "platform/win/system_info.h"
#include "platform/win/temp_system_folder.h"
#include "tests/platform/icm/profile_fixtures.h"

namespace {

class Icm : public testing::Test {
protected:
    void SetUp() override {
        platform::reset_icm_for_tests();
        platform::clear_debug_output();
        srgb = folder.scratch_path() + "srgb.icc";
        cmyk = folder.scratch_path() + "cmyk.icc";
        lab = folder.scratch_path() + "lab.icc";
        ASSERT_TRUE(icc_fixtures::write_srgb(srgb));
        ASSERT_TRUE(icc_fixtures::write_cmyk_printer(cmyk));
        ASSERT_TRUE(icc_fixtures::write_lab(lab));
    }
    void TearDown() override {
        platform::reset_icm_for_tests();
        EXPECT_EQ(platform::icm_open_profiles(), 0);
        EXPECT_EQ(platform::icm_open_transforms(), 0);
    }
    HPROFILE open(const std::string& path) {
        PROFILE p{PROFILE_FILENAME, const_cast<char*>(path.c_str()), static_cast<DWORD>(path.size() + 1)};
        return platform::OpenColorProfileA(&p, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
    }
    HTRANSFORM chain(std::vector<HPROFILE> profiles, DWORD flags) {
        std::vector<DWORD> intents(profiles.size(), INTENT_PERCEPTUAL);
        return platform::CreateMultiProfileTransform(profiles.data(), static_cast<DWORD>(profiles.size()),
                                                     intents.data(), static_cast<DWORD>(intents.size()),
                                                     flags, INDEX_DONT_CARE);
    }
    platform::TempSystemFolder folder;
    std::string srgb, cmyk, lab;
};

TEST_F(Icm, NeutralGreyGivesLabWithAAndBAt128) {
    HPROFILE a = open(srgb);
    HPROFILE b = open(lab);
    ASSERT_TRUE(a && b);
    HTRANSFORM t = chain({a, b}, BEST_MODE | ENABLE_GAMUT_CHECKING);
    ASSERT_NE(t, nullptr);
    uint8_t pixels[9] = {128, 128, 128, 0, 0, 0, 255, 255, 255};
    ASSERT_TRUE(platform::TranslateBitmapBits(t, pixels, BM_BGRTRIPLETS, 3, 1, 9, pixels,
                                              BM_LabTRIPLETS, 9, nullptr, 0));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(pixels[3 * i + 1], 128, 1);
        EXPECT_NEAR(pixels[3 * i + 2], 128, 1);
    }
    EXPECT_NEAR(pixels[0], 255 * 0.536, 2);  // L* 53.6 of sRGB grey 128
    EXPECT_EQ(pixels[3], 0);
    EXPECT_NEAR(pixels[6], 255, 1);
    EXPECT_EQ(platform::icm_last_lcms_flags(), unsigned{cmsFLAGS_NOCACHE | cmsFLAGS_HIGHRESPRECALC});
    EXPECT_TRUE(platform::DeleteColorTransform(t));
    EXPECT_TRUE(platform::CloseColorProfile(a));
    EXPECT_TRUE(platform::CloseColorProfile(b));
}

TEST_F(Icm, CmykBytesLieCyanMagentaYellowBlack) {
    HPROFILE a = open(srgb);
    HPROFILE b = open(cmyk);
    HTRANSFORM t = chain({a, b}, FAST_TRANSLATE | FAST_PROOF);
    ASSERT_NE(t, nullptr);
    const uint8_t red[3] = {255, 0, 0};
    uint8_t out[4] = {};
    ASSERT_TRUE(platform::TranslateBitmapBits(t, const_cast<uint8_t*>(red), BM_BGRTRIPLETS, 1, 1, 3, out,
                                              BM_KYMCQUADS, 4, nullptr, 0));
    EXPECT_LT(out[0], 40);   // cyan low
    EXPECT_GT(out[1], 200);  // magenta
    EXPECT_GT(out[2], 200);  // yellow
    EXPECT_EQ(platform::icm_last_lcms_flags(), unsigned{cmsFLAGS_NOCACHE | cmsFLAGS_LOWRESPRECALC});
    platform::DeleteColorTransform(t);
    platform::CloseColorProfile(a);
    platform::CloseColorProfile(b);
}

TEST_F(Icm, ProfilesClosedBeforeTranslationStillServeTheTransform) {
    HPROFILE a = open(srgb);
    HPROFILE b = open(lab);
    HTRANSFORM t = chain({a, b}, BEST_MODE);
    platform::CloseColorProfile(a);
    platform::CloseColorProfile(b);
    uint16_t rgb16[3] = {65535, 65535, 65535};
    uint8_t out[3];
    // A pair not made before: built now from the kept profile bytes.
    EXPECT_TRUE(platform::TranslateBitmapBits(t, rgb16, BM_48bppRGB, 1, 1, 6, out, BM_LabTRIPLETS, 3,
                                              nullptr, 0));
    EXPECT_NEAR(out[0], 255, 1);
    platform::DeleteColorTransform(t);
}

TEST_F(Icm, AChainThatCannotBeBuiltFailsAtCreation) {
    // A profile of no use for colour: a header and a copyright only.
    std::string bytes(128, '\0');
    bytes.replace(12, 4, "scnr");
    bytes.replace(16, 4, "RGB ");
    bytes.replace(20, 4, "XYZ ");
    bytes.replace(36, 4, "acsp");
    bytes[8] = 2;
    bytes += std::string("\0\0\0\1cprt\0\0\0\x90\0\0\0\x0c", 16);
    bytes += std::string("text\0\0\0\0abc\0", 12);
    bytes[3] = static_cast<char>(bytes.size());
    ASSERT_TRUE(folder.write_scratch_file("useless.icc", bytes));
    HPROFILE a = open(folder.scratch_path() + "useless.icc");
    HPROFILE b = open(lab);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(chain({a, b}, BEST_MODE), nullptr);
    EXPECT_EQ(platform::icm_open_transforms(), 0);
    platform::CloseColorProfile(a);
    platform::CloseColorProfile(b);
    bool logged = false;
    for (const std::string& line : platform::debug_output())
        logged = logged || line.find("lcms2 error") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(Icm, ValidityNeedsATagTableInsideTheFile) {
    std::string bytes;
    FILE* f = std::fopen(srgb.c_str(), "rb");
    char buffer[8192];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, n);
    std::fclose(f);
    // The first entry's size runs far past the file.
    bytes[132 + 8] = 0x7F;
    ASSERT_TRUE(folder.write_scratch_file("damaged.icc", bytes));
    HPROFILE good = open(srgb);
    HPROFILE bad = open(folder.scratch_path() + "damaged.icc");
    BOOL valid = TRUE;
    ASSERT_TRUE(platform::IsColorProfileValid(good, &valid));
    EXPECT_TRUE(valid);
    ASSERT_NE(bad, nullptr);  // Little CMS skips the entry and opens it
    ASSERT_TRUE(platform::IsColorProfileValid(bad, &valid));
    EXPECT_FALSE(valid);
    platform::CloseColorProfile(bad);
    PROFILEHEADER header;
    ASSERT_TRUE(platform::GetColorProfileHeader(good, &header));
    EXPECT_EQ(header.phDataColorSpace, 0x52474220u);
    EXPECT_EQ(header.phClass, 0x6D6E7472u);  // Little CMS's sRGB is a monitor profile
    EXPECT_EQ(header.phRenderingIntent, INTENT_PERCEPTUAL);
    platform::CloseColorProfile(good);
}

TEST_F(Icm, InjectedFailuresAndFakeEngines) {
    platform::IcmFaults faults;
    faults.open = true;
    platform::set_icm_faults(faults);
    EXPECT_EQ(open(srgb), nullptr);
    faults = {};
    faults.create = true;
    platform::set_icm_faults(faults);
    HPROFILE a = open(srgb);
    HPROFILE b = open(lab);
    EXPECT_EQ(chain({a, b}, BEST_MODE), nullptr);
    ASSERT_EQ(platform::icm_chains().size(), 1u);
    EXPECT_EQ(platform::icm_chains()[0].profiles, (std::vector<std::string>{"srgb.icc", "lab.icc"}));
    EXPECT_EQ(platform::icm_chains()[0].flags, BEST_MODE);

    faults = {};
    faults.translate = true;
    faults.delete_transform = true;
    faults.close_profile = true;
    platform::set_icm_faults(faults);
    HTRANSFORM t = chain({a, b}, BEST_MODE);
    ASSERT_NE(t, nullptr);
    uint8_t px[3] = {1, 2, 3};
    EXPECT_FALSE(platform::TranslateBitmapBits(t, px, BM_BGRTRIPLETS, 1, 1, 3, px, BM_BGRTRIPLETS, 3,
                                               nullptr, 0));
    EXPECT_FALSE(platform::DeleteColorTransform(t));
    EXPECT_FALSE(platform::CloseColorProfile(a));
    platform::set_icm_faults({});

    platform::set_icm_engine(platform::IcmEngine::SwapChannels);
    t = chain({b, b}, BEST_MODE);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(platform::TranslateBitmapBits(t, px, BM_BGRTRIPLETS, 1, 1, 3, px, BM_BGRTRIPLETS, 3,
                                              nullptr, 0));
    EXPECT_EQ(px[0], 3);
    EXPECT_EQ(px[2], 1);
    platform::DeleteColorTransform(t);
    platform::CloseColorProfile(b);
}

TEST_F(Icm, ColourDirectoryIsInTheSystemFolder) {
    char buffer[4096];
    DWORD size = sizeof buffer;
    ASSERT_TRUE(platform::GetColorDirectoryA(nullptr, buffer, &size));
    EXPECT_EQ(std::string(buffer), folder.path() + "color");
    DWORD small = 3;
    EXPECT_FALSE(platform::GetColorDirectoryA(nullptr, buffer, &small));
    EXPECT_EQ(small, folder.path().size() + 6);
}

}  // namespace

// Colour matching of previews and strips against Little CMS float
// transforms through the same profiles, in every layout the strip chain
// hands over; the failure texts through injected failures.
#include "imaging/colour_match.h"

#include <gtest/gtest.h>

#include "imaging/library_state.h"
#include "imaging/process_image.h"
#include "interfaces/status.h"
#include "platform/icm/icm_hooks.h"
#include "platform/win/system_info.h"
#include "tests/imaging/colour_fixture.h"

namespace {

using namespace colour_test;

constexpr int kWidth = 28;  // a multiple of 4: the frame keeps its width
constexpr int kLines = 23;

class ColourMatchTest : public testing::Test {
protected:
    void SetUp() override {
        imaging::reset_library_for_tests();
        platform::reset_icm_for_tests();
        platform::clear_debug_output();
    }
    void TearDown() override {
        imaging::process_image(QV_CMD_CLOSE_PREVIEW, nullptr);
        imaging::reset_library_for_tests();
        platform::reset_icm_for_tests();
        EXPECT_EQ(platform::icm_open_transforms(), 0);
        EXPECT_EQ(platform::icm_open_profiles(), 0);
    }
    std::unique_ptr<ScanJob> matched_job(const char* target, uint32_t colour_space = 1) {
        auto job = colour_job(kWidth, kLines, m_rect);
        job->ColorMatch = 1;
        job->ColorSpace = colour_space;
        std::strcpy(job->SourceProfile, kScanner);
        std::strcpy(job->TargetProfile, target);
        return job;
    }
    ColourFolder m_folder;
    int32_t m_rect[4];
};

void expect_near_bytes(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, int tolerance) {
    ASSERT_EQ(got.size(), want.size());
    int worst = 0;
    size_t at = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        const int d = std::abs(int{got[i]} - int{want[i]});
        if (d > worst) {
            worst = d;
            at = i;
        }
    }
    EXPECT_LE(worst, tolerance) << "byte " << at << ": " << int{got[at]} << " for " << int{want[at]};
}

std::vector<uint8_t> raw_rgb() { return imaging_test::pattern(static_cast<size_t>(kWidth) * 3 * kLines, 5); }

TEST_F(ColourMatchTest, PreviewToSrgbAgreesWithLittleCms) {
    imaging_test::TempFile preview("preview.raw");
    const auto pixels = raw_rgb();
    write_raw_preview(preview.path(), kWidth, kLines, pixels);
    auto job = matched_job(kTarget);
    job->RawFilePath = const_cast<char*>(preview.path().c_str());
    ASSERT_EQ(imaging::process_image(QV_CMD_REFRESH_PREVIEW, job.get()), status::kOk);
    const Oracle oracle({m_folder.path(kScanner), m_folder.path(kTarget)}, Space::Rgb);
    const std::vector<uint8_t> got(job->Data, job->Data + pixels.size());
    expect_near_bytes(got, oracle.run8(pixels.data(), pixels.size() / 3), 3);
}

TEST_F(ColourMatchTest, CmykAndLabPreviewsGoOnToSrgbAndFallBackToAProof) {
    imaging_test::TempFile preview("preview.raw");
    const auto pixels = raw_rgb();
    write_raw_preview(preview.path(), kWidth, kLines, pixels);
    for (uint32_t space : {4u, 6u}) {
        SCOPED_TRACE(space);
        auto job = matched_job(space == 4 ? kCmyk : kLab, space);
        job->RawFilePath = const_cast<char*>(preview.path().c_str());
        ASSERT_EQ(imaging::process_image(QV_CMD_REFRESH_PREVIEW, job.get()), status::kOk);
        const Oracle oracle({m_folder.path(kScanner), m_folder.path(job->TargetProfile), m_folder.path(kSrgb)},
                            Space::Rgb);
        const std::vector<uint8_t> got(job->Data, job->Data + pixels.size());
        expect_near_bytes(got, oracle.run8(pixels.data(), pixels.size() / 3), 3);
    }
    std::vector<platform::IcmChain> chains = platform::icm_chains();
    ASSERT_GE(chains.size(), 2u);
    EXPECT_EQ(chains[0].profiles, (std::vector<std::string>{kScanner, kCmyk, kSrgb}));
    EXPECT_EQ(chains[0].flags, 0x10003u);
    EXPECT_EQ(chains[1].profiles, (std::vector<std::string>{kScanner, kCmyk}));
    EXPECT_EQ(chains[1].flags, 0x10003u);

    // Without the display profile the preview is a two-profile proof.
    ASSERT_TRUE(m_folder.remove_srgb());
    platform::reset_icm_for_tests();
    platform::set_icm_engine(platform::IcmEngine::Identity);
    auto job = matched_job(kCmyk, 4);
    job->RawFilePath = const_cast<char*>(preview.path().c_str());
    ASSERT_EQ(imaging::process_image(QV_CMD_REFRESH_PREVIEW, job.get()), status::kOk);
    chains = platform::icm_chains();
    ASSERT_EQ(chains.size(), 2u);
    EXPECT_EQ(chains[0].profiles, (std::vector<std::string>{kScanner, kCmyk}));
    EXPECT_EQ(chains[0].flags, 0x40001u);
    EXPECT_TRUE(any_debug_line("Error - Unable to open color profile..."));
}

// Matching is per pixel, so a matched scan must be the oracle applied to the
// same scan unmatched, whatever the chain did before.
struct LayoutCase {
    const char* name;
    uint32_t orientation;
    int lines_per_strip;
};

TEST_F(ColourMatchTest, StripsToSrgbInEveryLayout) {
    const LayoutCase cases[] = {
        {"in place", 0, 7}, {"one strip", 0, kLines}, {"mirrored", 1, 5}, {"orientation 3", 3, 4},
        {"orientation 4", 4, 6}, {"orientation 6", 6, 7}, {"orientation 7", 7, 3},
    };
    const auto raw = raw_rgb();
    const Oracle oracle({m_folder.path(kScanner), m_folder.path(kTarget)}, Space::Rgb);
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto plain = matched_job(kTarget);
        plain->ColorMatch = 0;
        plain->Orientation = c.orientation;
        plain->Gamma[2] = 130;
        auto matched = matched_job(kTarget);
        matched->Orientation = c.orientation;
        matched->Gamma[2] = 130;
        const ScanRun a = run_scan(*plain, kWidth, kLines, raw, kWidth * 3, c.lines_per_strip);
        const ScanRun b = run_scan(*matched, kWidth, kLines, raw, kWidth * 3, c.lines_per_strip);
        ASSERT_EQ(a.begin, 0);
        ASSERT_EQ(b.begin, 0);
        EXPECT_EQ(b.strip_lines, a.strip_lines);
        expect_near_bytes(b.bytes, oracle.run8(a.bytes.data(), a.bytes.size() / 3), 3);
    }
}

TEST_F(ColourMatchTest, StripsToCmykLieInvertedInTheirOwnBuffer) {
    const auto raw = raw_rgb();
    const Oracle oracle({m_folder.path(kScanner), m_folder.path(kCmyk)}, Space::Cmyk);
    for (uint32_t orientation : {0u, 6u}) {
        SCOPED_TRACE(orientation);
        auto plain = matched_job(kTarget);
        plain->ColorMatch = 0;
        plain->Orientation = orientation;
        auto matched = matched_job(kCmyk, 4);
        matched->Orientation = orientation;
        const ScanRun a = run_scan(*plain, kWidth, kLines, raw, kWidth * 3, 5);
        const ScanRun b = run_scan(*matched, kWidth, kLines, raw, kWidth * 3, 5);
        ASSERT_EQ(b.begin, 0);
        EXPECT_EQ(b.samples, 4);
        EXPECT_EQ(b.bytes_per_line, kWidth * 4);
        expect_near_bytes(b.bytes, oracle.run8(a.bytes.data(), a.bytes.size() / 3), 3);
    }
    // Mid-grey: four inverted bytes a pixel, in the CMYK buffer.
    std::vector<uint8_t> grey(static_cast<size_t>(kWidth) * 3 * kLines, 128);
    auto job = matched_job(kCmyk, 4);
    job->Flags = 0;
    int32_t rect[4];
    job->Rect = rect;
    rect[0] = 0, rect[1] = 0, rect[2] = kWidth, rect[3] = kLines;
    ASSERT_EQ(imaging::process_image(QV_CMD_BEGIN_SCAN, job.get()), status::kOk);
    uint8_t* input = job->Data;
    std::memcpy(input, grey.data(), static_cast<size_t>(std::min(job->StripLines, kLines)) * kWidth * 3);
    ASSERT_EQ(imaging::process_image(QV_CMD_PROCESS_STRIP, job.get()), status::kOk);
    EXPECT_NE(job->Data, input);
    const auto want = oracle.run8(grey.data(), 1);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(job->Data[c], want[c], 3) << c;
    EXPECT_EQ(imaging::process_image(QV_CMD_END_SCAN, job.get()), status::kOk);
}

TEST_F(ColourMatchTest, StripsToLabKeepNeutralGreyAt128) {
    auto raw = raw_rgb();
    for (int x = 0; x < kWidth; ++x)
        for (int c = 0; c < 3; ++c)
            raw[3 * x + c] = static_cast<uint8_t>(9 * x);  // the first line grey
    const Oracle oracle({m_folder.path(kScanner), m_folder.path(kLab)}, Space::Lab);
    auto plain = matched_job(kTarget);
    plain->ColorMatch = 0;
    plain->Flags = 0;
    auto matched = matched_job(kLab, 6);
    matched->Flags = 0;
    const ScanRun a = run_scan(*plain, kWidth, kLines, raw, kWidth * 3, 6);
    const ScanRun b = run_scan(*matched, kWidth, kLines, raw, kWidth * 3, 6);
    ASSERT_EQ(b.begin, 0);
    expect_near_bytes(b.bytes, oracle.run8(a.bytes.data(), a.bytes.size() / 3), 3);
    // The scanner profile's white is D50, so its greys are neutral in Lab.
    for (int x = 0; x < kWidth; ++x) {
        EXPECT_NEAR(b.bytes[3 * x + 1], 128, 1) << x;
        EXPECT_NEAR(b.bytes[3 * x + 2], 128, 1) << x;
    }
}

TEST_F(ColourMatchTest, SixteenBitStripsBothWays) {
    // From a device that delivers 16 bits: matched at 16 bits at the end.
    const auto raw16 = imaging_test::pattern(static_cast<size_t>(kWidth) * 6 * kLines, 9);
    const Oracle oracle({m_folder.path(kScanner), m_folder.path(kTarget)}, Space::Rgb);
    auto plain = matched_job(kTarget);
    plain->ColorMatch = 0;
    plain->BitsPerSample = 16;
    plain->Flags = QV_FLAG_ALL_TABLES | QV_FLAG_DEVICE_LAYOUT | QV_FLAG_DEVICE_16BIT;
    auto matched = matched_job(kTarget);
    matched->BitsPerSample = 16;
    matched->Flags = plain->Flags;
    const ScanRun a = run_scan(*plain, kWidth, kLines, raw16, kWidth * 6, 4);
    const ScanRun b = run_scan(*matched, kWidth, kLines, raw16, kWidth * 6, 4);
    ASSERT_EQ(b.begin, 0);
    ASSERT_EQ(a.bytes.size(), b.bytes.size());
    const auto* in = reinterpret_cast<const uint16_t*>(a.bytes.data());
    const auto* got = reinterpret_cast<const uint16_t*>(b.bytes.data());
    const auto want = oracle.run16(in, a.bytes.size() / 6);
    int worst = 0;
    size_t wi = 0;
    for (size_t i = 0; i < want.size(); ++i)
        if (std::abs(int{got[i]} - int{want[i]}) > worst) { worst = std::abs(int{got[i]} - int{want[i]}); wi = i; }
    EXPECT_LE(worst, 3 * 257) << wi << " in " << in[wi/3*3] << "," << in[wi/3*3+1] << "," << in[wi/3*3+2] << " got " << got[wi] << " want " << want[wi];

    // 8-bit data before its expansion: matched first, then widened.
    const auto raw = raw_rgb();
    auto deep = matched_job(kTarget);
    deep->BitsPerSample = 16;
    deep->Flags = 0;  // no tone tables, so the output is the widened match
    const ScanRun c = run_scan(*deep, kWidth, kLines, raw, kWidth * 3, 7);
    ASSERT_EQ(c.begin, 0);
    const auto want8 = oracle.run8(raw.data(), raw.size() / 3);
    ASSERT_EQ(c.bytes.size(), 2 * want8.size());
    for (size_t i = 0; i < want8.size(); ++i) {
        ASSERT_EQ(c.bytes[2 * i], c.bytes[2 * i + 1]) << i;
        ASSERT_NEAR(c.bytes[2 * i], want8[i], 3) << i;
    }
}

TEST_F(ColourMatchTest, FailureTextsAndResults) {
    imaging_test::TempFile preview("preview.raw");
    write_raw_preview(preview.path(), kWidth, kLines, raw_rgb());
    const auto refresh = [&](ScanJob& job) {
        job.RawFilePath = const_cast<char*>(preview.path().c_str());
        return imaging::process_image(QV_CMD_REFRESH_PREVIEW, &job);
    };
    {
        auto job = matched_job("missing.icc");
        EXPECT_EQ(refresh(*job), status::kDspColorMatch);
        EXPECT_TRUE(any_debug_line("Error - Unable to open color profile..."));
    }
    {
        ASSERT_TRUE(icc_fixtures::write_srgb(m_folder.scratch("x.icc")));
        std::FILE* f = std::fopen(m_folder.scratch("x.icc").c_str(), "r+b");
        std::fseek(f, 132 + 8, SEEK_SET);
        std::fputc(0x7F, f);  // the first tag now runs past the file
        std::fclose(f);
        ASSERT_TRUE(m_folder.install_profile(m_folder.scratch("x.icc"), "x.icc"));
        platform::clear_debug_output();
        auto job = matched_job("x.icc");
        EXPECT_EQ(refresh(*job), status::kDspColorMatch);
        EXPECT_TRUE(any_debug_line("Error - Invalid Color profile..."));
    }
    {
        platform::clear_debug_output();
        platform::IcmFaults faults;
        faults.create = true;
        platform::set_icm_faults(faults);
        auto job = matched_job(kTarget);
        EXPECT_EQ(refresh(*job), status::kDspColorMatch);
        EXPECT_TRUE(any_debug_line("Error - ColorTransform could not be created..."));
        EXPECT_EQ(imaging::process_image(QV_CMD_BEGIN_SCAN, job.get()), status::kDspColorMatch);
        platform::set_icm_faults({});
    }
    {
        platform::clear_debug_output();
        auto job = matched_job(kTarget);
        ASSERT_EQ(imaging::process_image(QV_CMD_BEGIN_SCAN, job.get()), status::kOk);
        platform::IcmFaults faults;
        faults.translate = true;
        faults.delete_transform = true;
        faults.close_profile = true;
        platform::set_icm_faults(faults);
        // An unmatched strip is never delivered as matched.
        EXPECT_EQ(imaging::process_image(QV_CMD_PROCESS_STRIP, job.get()), status::kDspColorMatch);
        EXPECT_TRUE(any_debug_line("Error - Could not translate the color values..."));
        EXPECT_EQ(refresh(*job), status::kDspColorMatch);
        EXPECT_EQ(imaging::process_image(QV_CMD_END_SCAN, job.get()), status::kOk);
        EXPECT_TRUE(any_debug_line("Error - Could not delete the color transform..."));
        EXPECT_TRUE(any_debug_line("Error - Color profile could not be closed..."));
        platform::set_icm_faults({});
    }
}

TEST_F(ColourMatchTest, NamesWithSeparatorsArePaths) {
    EXPECT_EQ(imaging::profile_path("plain.icc"), m_folder.system() + "color\\plain.icc");
    EXPECT_EQ(imaging::profile_path("C:\\profiles\\a.icc"), "C:\\profiles\\a.icc");
    EXPECT_EQ(imaging::profile_path("/abs/a.icc"), "/abs/a.icc");
    imaging_test::TempFile preview("preview.raw");
    write_raw_preview(preview.path(), kWidth, kLines, raw_rgb());
    auto job = matched_job(kTarget);
    const std::string elsewhere = "C:" + m_folder.path(kTarget);
    std::snprintf(job->TargetProfile, sizeof job->TargetProfile, "%s", elsewhere.c_str());
    job->RawFilePath = const_cast<char*>(preview.path().c_str());
    EXPECT_EQ(imaging::process_image(QV_CMD_REFRESH_PREVIEW, job.get()), status::kOk);
    EXPECT_EQ(platform::icm_chains().back().profiles.back(), kTarget);
}

TEST_F(ColourMatchTest, PreviewAndScanKeepTheirOwnHandles) {
    imaging_test::TempFile preview("preview.raw");
    write_raw_preview(preview.path(), kWidth, kLines, raw_rgb());
    auto scan = matched_job(kTarget);
    ASSERT_EQ(imaging::process_image(QV_CMD_BEGIN_SCAN, scan.get()), status::kOk);
    EXPECT_EQ(platform::icm_open_transforms(), 1);  // a scan needs no display transform
    auto view = matched_job(kTarget);
    view->RawFilePath = const_cast<char*>(preview.path().c_str());
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(imaging::process_image(QV_CMD_REFRESH_PREVIEW, view.get()), status::kOk);
    // Each refresh closed what it replaced; the scan's transform is untouched.
    EXPECT_EQ(platform::icm_open_transforms(), 3);
    EXPECT_EQ(platform::icm_open_profiles(), 5);
    const auto raw = raw_rgb();
    std::memcpy(scan->Data, raw.data(), static_cast<size_t>(std::min(scan->StripLines, kLines)) * kWidth * 3);
    EXPECT_EQ(imaging::process_image(QV_CMD_PROCESS_STRIP, scan.get()), status::kOk);
    EXPECT_EQ(imaging::process_image(QV_CMD_END_SCAN, scan.get()), status::kOk);
    EXPECT_EQ(platform::icm_open_transforms(), 2);
    // A new scan over an unfinished one releases the old handles too.
    scan = matched_job(kTarget);
    ASSERT_EQ(imaging::process_image(QV_CMD_BEGIN_SCAN, scan.get()), status::kOk);
    ASSERT_EQ(imaging::process_image(QV_CMD_BEGIN_SCAN, scan.get()), status::kOk);
    EXPECT_EQ(platform::icm_open_transforms(), 3);
    EXPECT_EQ(imaging::process_image(QV_CMD_END_SCAN, scan.get()), status::kOk);
    EXPECT_EQ(imaging::process_image(QV_CMD_CLOSE_PREVIEW, view.get()), status::kOk);
    EXPECT_EQ(platform::icm_open_transforms(), 0);
}

TEST_F(ColourMatchTest, DeepCmykAndUnmatchedConversionsAreRefused) {
    auto deep = matched_job(kCmyk, 4);
    deep->BitsPerSample = 16;
    EXPECT_EQ(imaging::process_image(QV_CMD_BEGIN_SCAN, deep.get()), status::kUnsupportedFunction);
    auto lab = matched_job(kLab, 6);
    lab->ColorMatch = 0;
    EXPECT_EQ(imaging::process_image(QV_CMD_BEGIN_SCAN, lab.get()), status::kUnsupportedFunction);
}

}  // namespace

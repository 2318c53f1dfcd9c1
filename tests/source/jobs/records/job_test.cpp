// A job's defaults, presets by original, per-channel rules, derived values
// and the record sharing of assignment.
#include "source/jobs/job.h"

#include <gtest/gtest.h>

#include "fake_engine.h"
#include "platform/win/profile.h"
#include "source/jobs/scanner_model.h"

namespace jobs_test {
namespace {

class JobTest : public JobsFixture {};

struct Four { int master, red, green, blue; };

void expect_four(const QChannel& channel, const Four& want) {
    EXPECT_EQ(*channel.At(QChannel::kMaster), want.master);
    EXPECT_EQ(*channel.At(QChannel::kRed), want.red);
    EXPECT_EQ(*channel.At(QChannel::kGreen), want.green);
    EXPECT_EQ(*channel.At(QChannel::kBlue), want.blue);
}

TEST_F(JobTest, NewJobHasTheDefaults) {
    CJob job;
    EXPECT_EQ(job.GetOriginal(), 32810);
    EXPECT_EQ(job.GetScanMode(), 32828);
    EXPECT_EQ(job.GetResolutionId(), 6302);
    EXPECT_EQ(job.GetResolutionDpi(), 100);
    EXPECT_EQ(job.GetDescreenId(), 32836);
    EXPECT_EQ(job.GetFilterId(), 32846);
    EXPECT_EQ(job.GetUsmWeight(), 50);
    EXPECT_EQ(job.GetFlipRotateId(), 6871);
    EXPECT_EQ(job.GetFileFormat(), 1);
    EXPECT_EQ(job.GetJpegOption(), 0);
    EXPECT_EQ(job.GetActiveChannel(), 3);
    EXPECT_EQ(job.GetLensControl(), 32797);
    EXPECT_EQ(job.GetStatus(), 21014);
    EXPECT_EQ(job.GetAutoAdjust(), 1);
    EXPECT_FALSE(job.IsScanToFile());
    EXPECT_EQ(job.GetJobName(TRUE), "Tessaro0.tif");
    EXPECT_EQ(job.GetJobName(FALSE), "Tessaro0");
    EXPECT_EQ(job.GetJobPath(), m_folder->path());
    const RECT frame = job.GetScanRect();
    EXPECT_EQ(frame.left, 1200);
    EXPECT_EQ(frame.top, 1200);
    EXPECT_EQ(frame.right, 3600);
    EXPECT_EQ(frame.bottom, 3600);
    EXPECT_EQ(*job.GetCustomResDpi().At(2), 200);
    EXPECT_EQ(*job.GetCustomDescreenLpi().At(0), 85);
    EXPECT_FALSE(job.GetScaleInfo().IsActive());
    EXPECT_FLOAT_EQ(job.GetImageBytes(), 120000.0f);
    EXPECT_EQ(job.GetSizeText(), "117.19 KB");
    const ScanJob& record = *job.GetScanJob();
    EXPECT_EQ(record.ImageKind, 0u);
    EXPECT_EQ(record.RawFilePath, nullptr);
    EXPECT_EQ(job.GetScanJob(), job.own_scan_job());
}

TEST_F(JobTest, DuruzaziHostStartsJobsScanningToFile) {
    m_environment.dururazi_host = true;
    CJob job;
    EXPECT_TRUE(job.IsScanToFile());
}

TEST_F(JobTest, TonePresetsByOriginal) {
    struct Case { int original; Four highlight, shadow, gamma; };
    const Case cases[] = {
        {32811, {255, 73, 52, 63}, {0, 2, 2, 2}, {100, 160, 160, 160}},
        {32813, {240, 240, 255, 255}, {0, 0, 0, 0}, {100, 100, 100, 100}},
        {32816, {240, 240, 255, 255}, {0, 0, 0, 0}, {100, 100, 100, 100}},
        {32814, {230, 245, 255, 255}, {0, 0, 0, 0}, {100, 100, 100, 100}},
        {32815, {240, 245, 255, 255}, {0, 0, 0, 0}, {100, 100, 100, 100}},
        {32817, {230, 240, 255, 255}, {0, 0, 0, 0}, {100, 100, 100, 100}},
        {6273, {255, 255, 255, 255}, {0, 0, 0, 0}, {100, 100, 100, 100}},
        {32823, {255, 255, 255, 255}, {0, 0, 0, 0}, {100, 100, 100, 100}},
        {32810, {225, 225, 225, 225}, {0, 0, 0, 0}, {140, 150, 150, 130}},
        {32819, {225, 225, 225, 225}, {0, 0, 0, 0}, {140, 150, 150, 130}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.original);
        CJob job;
        job.GetCurve(0).AddPoint(100, 50, TRUE);
        job.GetBalance().SetCyan(1, 30);
        job.SetOriginal(c.original);
        job.ResetToneSettings();
        expect_four(job.GetHighlights(), c.highlight);
        expect_four(job.GetShadows(), c.shadow);
        expect_four(job.GetGammas(), c.gamma);
        EXPECT_EQ(job.GetHighlight(QChannel::kGrey), 255);
        EXPECT_EQ(job.GetShadow(QChannel::kGrey), 0);
        EXPECT_EQ(job.GetGamma(QChannel::kGrey), 100);
        EXPECT_TRUE(job.GetCurve(0).IsIdentity());
        EXPECT_TRUE(job.GetBalance().IsDefault());
    }
}

TEST_F(JobTest, MatchModeLevelsKeepNegativesAndTheGreySlot) {
    CJob positive;
    positive.SetOriginal(32811);
    positive.SetGamma(170, QChannel::kGrey);
    positive.ResetLevels();
    expect_four(positive.GetHighlights(), {220, 220, 255, 255});
    expect_four(positive.GetGammas(), {140, 140, 140, 140});
    EXPECT_EQ(positive.GetGamma(QChannel::kGrey), 170);
    CJob flatbed;
    flatbed.ResetLevels();
    expect_four(flatbed.GetHighlights(), {245, 245, 255, 255});
    expect_four(flatbed.GetGammas(), {120, 120, 120, 120});
    CJob negative;
    negative.SetOriginal(32815);
    negative.ResetToneSettings();
    negative.ResetLevels();
    expect_four(negative.GetHighlights(), {240, 245, 255, 255});
}

TEST_F(JobTest, ModelLevelsByModeClass) {
    ASSERT_TRUE(OpenScanner(make_capabilities("Lumora C")));
    CJob colour;
    colour.ApplyModelLevels();
    expect_four(colour.GetHighlights(), {225, 210, 210, 210});
    EXPECT_EQ(colour.GetGamma(QChannel::kMaster), 150);
    EXPECT_EQ(colour.GetGamma(QChannel::kRed), 150);
    CJob grey;
    ASSERT_EQ(grey.SetScanMode(32830), 1);
    grey.SetOriginal(32811);
    grey.ApplyModelLevels();
    EXPECT_EQ(grey.GetHighlight(QChannel::kGrey), 175);
    EXPECT_EQ(grey.GetGamma(QChannel::kGrey), 150);
    CJob line_art;
    ASSERT_EQ(line_art.SetScanMode(32831), 1);
    line_art.ApplyModelLevels();
    EXPECT_EQ(line_art.GetBrightness(), 20);
    CJob negative;
    negative.SetOriginal(32813);
    negative.ApplyModelLevels();
    EXPECT_EQ(negative.GetHighlight(QChannel::kRed), 255);
    EXPECT_EQ(negative.GetGamma(QChannel::kMaster), 100);
}

TEST_F(JobTest, HighlightAndShadowStayApart) {
    CJob job;
    job.SetShadow(20, 0);
    job.SetHighlight(10, 0);
    EXPECT_EQ(job.GetHighlight(0), 21);
    job.SetHighlight(240, 0);
    job.SetShadow(300, 0);
    EXPECT_EQ(job.GetShadow(0), 239);
    job.SetShadow(-5, 0);
    EXPECT_EQ(job.GetShadow(0), 0);
    job.SetHighlight(400, 1);
    EXPECT_EQ(job.GetHighlight(1), 255);
}

TEST_F(JobTest, ResolutionIds) {
    const struct { int id; int dpi; } cases[] = {
        {6304, 100}, {6305, 100}, {6306, 50}, {6308, 200}, {6291, 1400},
        {6303, 75},  {6346, 15240}, {6335, 2440}, {1, 100},
    };
    for (const auto& c : cases) {
        CJob job;
        job.SetResolutionId(c.id);
        EXPECT_EQ(job.GetResolutionDpi(), c.dpi) << c.id;
    }
    EXPECT_EQ(ResolutionFromId(6306), 0);
    CJob job;
    job.SetCustomResolution(333);
    EXPECT_EQ(job.GetResolutionId(), 6306);
    EXPECT_EQ(job.GetResolutionDpi(), 333);
}

TEST_F(JobTest, FilterDescreenOrientationAndFileTypeCodes) {
    CJob job;
    job.SetFilterId(6490);
    EXPECT_EQ(job.GetScanJob()->FilterCode, 5);
    EXPECT_EQ(job.GetScanJob()->SharpenStrength, 150);
    CJob line_art;
    ASSERT_EQ(line_art.SetScanMode(32831), 1);
    line_art.GetScanJob()->SharpenStrength = 7;
    line_art.SetFilterId(6490);
    EXPECT_EQ(line_art.GetScanJob()->FilterCode, 0);
    EXPECT_EQ(line_art.GetScanJob()->SharpenStrength, 7);
    line_art.SetDescreenId(32837);
    EXPECT_EQ(line_art.GetScanJob()->ScreenRuling, 0);

    const struct { int id; int lpi; } screens[] = {
        {32836, 0}, {32837, 175}, {32838, 133}, {32839, 85}, {32842, 130}, {32840, 0}};
    for (const auto& c : screens) {
        job.SetDescreenId(c.id);
        EXPECT_EQ(job.GetScanJob()->ScreenRuling, c.lpi) << c.id;
    }
    const struct { int id; uint32_t code; BOOL quarter; } turns[] = {
        {6871, 0, FALSE}, {6872, 3, TRUE}, {6873, 5, FALSE}, {6874, 4, TRUE},
        {6875, 1, FALSE}, {6876, 2, FALSE}, {6877, 6, TRUE}, {6878, 7, TRUE}, {6879, 0, FALSE}};
    for (const auto& c : turns) {
        job.UpdateFlipRotate(c.id);
        EXPECT_EQ(job.GetScanJob()->OrientationCode, c.code) << c.id;
        EXPECT_EQ(job.IsRotated90(), c.quarter) << c.id;
    }
    const struct { int format; int option; int type; } types[] = {
        {1, 0, 8}, {2, 0, 5}, {3, 0, 2}, {4, 0, 7}, {5, 0, 4}, {5, 3, 11}, {5, 6, 4}, {0, 0, 3}, {9, 0, 3}};
    for (const auto& c : types) {
        job.SetFileFormat(c.format, c.option);
        EXPECT_EQ(job.GetOutputFileType(), c.type) << c.format << "/" << c.option;
    }
}

TEST_F(JobTest, OutputResolutionFollowsTheOutputSize) {
    CJob job;
    job.SetResolutionId(6299);  // 300 dpi
    EXPECT_EQ(job.GetOutputXDpi(), 300);
    CScaleInfo half;
    half.SetWidth(50.0f).SetHeight(25.0f).SetLocked(0);
    job.SetScale(half);
    EXPECT_EQ(job.GetOutputXDpi(), 150);
    EXPECT_EQ(job.GetOutputYDpi(), 75);
}

TEST_F(JobTest, SizeEstimateAndItsText) {
    CJob grey;
    ASSERT_EQ(grey.SetScanMode(32830), 1);
    CScaleInfo pixels;
    pixels.SetUnit(5).SetWidth(1024.0f).SetHeight(1024.0f);
    grey.SetScale(pixels);
    EXPECT_EQ(grey.GetSizeText(), "1024.00 KB");
    pixels.SetWidth(1048577.0f).SetHeight(1.0f);
    grey.SetScale(pixels);
    EXPECT_EQ(grey.GetSizeText(), "1.00 MB");

    CJob cmyk;
    cmyk.SetScanMode(32827);
    EXPECT_FLOAT_EQ(cmyk.GetImageBytes(), 160000.0f);
    CJob line_art;
    line_art.SetScanMode(32831);
    EXPECT_FLOAT_EQ(line_art.GetImageBytes(), 5000.0f);
    CJob deep;
    deep.SetMoreBits(1);
    EXPECT_FLOAT_EQ(deep.GetImageBytes(), 240000.0f);
    m_environment.operator_type = 6941;
    EXPECT_FLOAT_EQ(deep.GetImageBytes(), 120000.0f);
}

TEST_F(JobTest, NameWithoutExtension) {
    const struct { const char* name; const char* base; } cases[] = {
        {"a.tif", "a"}, {"scan", "scan"}, {"a.b", "a.b"}, {"x.jpeg", "x.jpeg"}, {"ab.c", "ab"}};
    for (const auto& c : cases) {
        CJob job;
        job.SetJobName(c.name);
        EXPECT_EQ(job.GetJobName(FALSE), c.base) << c.name;
    }
}

TEST_F(JobTest, ScanModeIsAllOrNothing) {
    CJob job;
    job.SetFileFormat(5, 0);
    job.BuildScanJob(0);
    EXPECT_EQ(job.SetScanMode(32831), 0);
    EXPECT_EQ(job.GetScanMode(), 32828);
    EXPECT_EQ(job.GetScanJob()->ImageKind, QV_IMAGE_COLOR);
    EXPECT_EQ(job.GetScanJob()->OutputColor, 5u);
    job.SetFileFormat(1, 0);
    EXPECT_EQ(job.SetScanMode(32831), 1);
    EXPECT_EQ(job.GetScanJob()->ImageKind, QV_IMAGE_LINE_ART);
}

TEST_F(JobTest, AssignmentSharesTheSourceRecordUntilPutBack) {
    auto source = std::make_unique<CJob>();
    source->SetBrightness(33);
    ScanJob* source_record = source->GetScanJob();
    {
        CJob target;
        ScanJob* own = target.GetScanJob();
        target.CopySettings(*source);
        EXPECT_EQ(target.GetScanJob(), source_record);
        EXPECT_EQ(target.GetBrightness(), 33);
        target.SetRotation(-12.7f);
        EXPECT_EQ(source_record->RotationAngle, -12);
        target.SetScanJob(own);
        target.SetRotation(40.0f);
        EXPECT_EQ(source_record->RotationAngle, -12);
        target.SetScanJob(source_record);
    }
    // The target went without taking the record it referred to.
    source->BuildScanJob(0);
    EXPECT_EQ(source->GetScanJob(), source_record);
    CJob copy(*source);
    EXPECT_NE(copy.GetScanJob(), source_record);
    EXPECT_TRUE(copy.same_settings(*source));
}

TEST_F(JobTest, LookupTablesReadButNeverChangeTheJob) {
    CJob job;
    const QChannel gammas = job.GetGammas();
    CLkTable red(256), green(256), blue(256);
    EXPECT_EQ(job.BuildRgbLuts(red, green, blue, FALSE), 1);
    EXPECT_TRUE(job.GetGammas() == gammas);
    // Master highlight 225 then red highlight 225: full output well before 255.
    EXPECT_EQ(*red.At(225), 255);
    EXPECT_LT(*red.At(100), 255);
    CLkTable untouched(256);
    *untouched.At(3) = 77;
    EXPECT_EQ(job.BuildChannelLut(3, untouched, FALSE), 0);
    EXPECT_EQ(*untouched.At(3), 77);

    CJob plain;
    plain.SetOriginal(6273);
    plain.ResetToneSettings();
    CLkTable grey(256);
    EXPECT_EQ(plain.BuildGrayLut(grey, FALSE), 0);
    EXPECT_TRUE(grey.IsIdentity());
    EXPECT_EQ(plain.BuildGrayLut(grey, TRUE), 1);
    EXPECT_EQ(*grey.At(0), 255);
}

TEST_F(JobTest, ThresholdTableShiftsByBrightness) {
    CJob job;
    CLkTable table(256);
    job.SetBrightness(0);
    job.BuildThresholdLut(table, FALSE);
    EXPECT_EQ(*table.At(10), 10);
    job.SetBrightness(100);
    job.BuildThresholdLut(table, FALSE);
    EXPECT_EQ(*table.At(0), 128);
    EXPECT_EQ(*table.At(200), 255);
}

TEST_F(JobTest, OrientedFrameIsTheRotatedBoundingBox) {
    CJob job;
    EXPECT_EQ(job.GetOrientedScanRect().left, 1200);
    job.SetRotation(45.0f);
    const RECT box = job.GetOrientedScanRect();
    EXPECT_LT(box.left, 1200);
    EXPECT_GT(box.right, 3600);
    m_environment.preview_dpi = 50;
    const RECT shown = job.GetScanRectInPreviewPixels(TRUE);
    EXPECT_EQ(shown.left, 50);
    EXPECT_EQ(shown.right, 150);
    EXPECT_EQ(GetMinFrameSize().cx, 120);
}

// The lens area is the transparency area (3060, 600, 6660, 11400) moved to
// the model's lens offset: with 3100 it runs from 3100 to 6700. A frame,
// or a turned frame's bounding box, lies in it only when wholly inside.
TEST_F(JobTest, FramesInTheLensAreaOfAModelWithALensOffset) {
    struct Frame {
        const char* name;
        RECT rect;
        float rotation;
        bool inside;
    };
    const Frame frames[] = {
        {"inside", {3200, 1000, 5000, 4000}, 0.0f, true},
        {"the whole area, edges included", {3100, 600, 6700, 11400}, 0.0f, true},
        {"across the lens offset, inside the unmoved area", {3080, 1000, 5000, 4000}, 0.0f, false},
        {"across the bottom", {3200, 11000, 5000, 11500}, 0.0f, false},
        {"across the right", {6000, 1000, 6701, 4000}, 0.0f, false},
        {"outside", {100, 100, 1000, 1000}, 0.0f, false},
        {"a quarter turn stays inside", {3150, 1000, 5150, 3000}, 90.0f, true},
        {"turned by 45 degrees reaches past the offset", {3150, 1000, 5150, 3000}, 45.0f, false},
    };
    struct Scanner {
        const char* product;
        const char* offset;
        bool has_lens_area;
    };
    const Scanner scanners[] = {
        {"Lumora 900", "3100", true},
        {"Lumora 900", "0", false},     // not a valid offset
        {"Lumora 900", "3203", false},  // beyond the tolerance
        {"Lumora 525", "3100", false},  // no high-resolution lens
    };
    for (const Scanner& scanner : scanners) {
        platform::WriteProfileStringA("NELO", "LM900HiLensOffset", scanner.offset);
        ASSERT_TRUE(OpenScanner(make_capabilities(scanner.product)));
        for (const Frame& f : frames) {
            SCOPED_TRACE(testing::Message() << scanner.product << " at " << scanner.offset << ": " << f.name);
            CJob job;
            job.SetScanRect(f.rect.left, f.rect.top, f.rect.right, f.rect.bottom);
            job.SetRotation(f.rotation);
            EXPECT_EQ(job.IsFrameInLensArea(), scanner.has_lens_area && f.inside ? TRUE : FALSE);
        }
    }
    CScannerModel().CloseScanner();
    CJob job;
    job.SetScanRect(3200, 1000, 5000, 4000);
    EXPECT_FALSE(job.IsFrameInLensArea());
}

}  // namespace
}  // namespace jobs_test

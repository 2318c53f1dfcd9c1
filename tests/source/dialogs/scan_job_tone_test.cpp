// The tone settings a job hands the image library, checked as the bytes of
// the record's tone block at their offsets.
#include "source/dialogs/scan_job_tone.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "interfaces/scan_job.h"
#include "source/jobs/job.h"

namespace {

// The record's plain fields from Invert (offset 84) on keep their offsets
// relative to each other, so the tone block is read through that base.
const uint8_t* at_offset(const ScanJob& record, size_t offset) {
    return reinterpret_cast<const uint8_t*>(&record) + offsetof(ScanJob, Invert) - 84 + offset;
}

int16_t i16(const ScanJob& record, size_t offset) {
    const uint8_t* p = at_offset(record, offset);
    return static_cast<int16_t>(p[0] | p[1] << 8);
}

uint32_t u32(const ScanJob& record, size_t offset) {
    const uint8_t* p = at_offset(record, offset);
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Each slot (red, green, blue, master, grey) of each set its own value.
void give_distinct_levels(CJob& job) {
    job.SetHighlights(QChannel(250, 245, 240, 235, 230));
    job.SetShadows(QChannel(11, 12, 13, 14, 15));
    job.SetGammas(QChannel(121, 122, 123, 124, 125));
    job.SetOutHighlights(QChannel(201, 202, 203, 204, 205));
    job.SetOutShadows(QChannel(31, 32, 33, 34, 35));
}

void give_distinct_curves(CJob& job) {
    job.GetCurve(3).AddPoint(64, 80, TRUE);   // master
    job.GetCurve(3).AddPoint(128, 150, TRUE);
    job.GetCurve(0).AddPoint(30, 10, TRUE);   // red
    for (int i = 0; i < 25; ++i) job.GetCurve(2).AddPoint(10 + 9 * i, 5 + 8 * i, TRUE);  // blue: 27 points
}

struct Point { int x, y; };

void expect_curve(const ScanJob& record, size_t offset, size_t count_offset, const std::vector<Point>& points) {
    EXPECT_EQ(i16(record, count_offset), static_cast<int16_t>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "point " << i);
        EXPECT_EQ(u32(record, offset + 8 * i), static_cast<uint32_t>(points[i].x));
        EXPECT_EQ(u32(record, offset + 8 * i + 4), static_cast<uint32_t>(points[i].y));
    }
}

std::vector<Point> blue_curve_as_stored() {
    std::vector<Point> points{{0, 0}};
    for (int i = 0; i < 18; ++i) points.push_back({10 + 9 * i, 5 + 8 * i});
    points.push_back({255, 255});  // the high end outlives the inner points cut
    return points;
}

struct Field { size_t offset; int16_t value; };

TEST(ScanJobTone, ColourJobWritesEveryToneField) {
    CJob job;
    ASSERT_FALSE(job.IsGrayMode());
    give_distinct_levels(job);
    give_distinct_curves(job);
    CColorBalance& balance = job.GetBalance();
    for (int range = 0; range < 3; ++range) {
        balance.SetCyan(range, 10 * range + 1);
        balance.SetMagenta(range, -(10 * range + 2));
        balance.SetYellow(range, 10 * range + 3);
    }
    job.GetAdjust().Set(0, 100, 100);        // pure red
    job.GetNeutralize().Set(240, 100, 100);  // pure blue
    ASSERT_NE(job.GetScanJob(), nullptr);
    UpdateScanJobTone(&job);
    const ScanJob& record = *job.GetScanJob();

    const Field fields[] = {
        {90, 14}, {92, 11}, {94, 12}, {96, 13},          // shadows: master, red, green, blue
        {98, 235}, {100, 250}, {102, 245}, {104, 240},   // highlights
        {106, 124}, {108, 121}, {110, 122}, {112, 123},  // gammas
        {114, 1}, {116, -2}, {118, 3},                   // balance: shadows
        {120, 21}, {122, -22}, {124, 23},                // highlights
        {126, 11}, {128, -12}, {130, 13},                // midtones
        {140, 204}, {142, 34}, {144, 201}, {146, 31},    // output high, low: master, red
        {148, 202}, {150, 32}, {152, 203}, {154, 33},    // green, blue
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(testing::Message() << "offset " << f.offset);
        EXPECT_EQ(i16(record, f.offset), f.value);
    }
    EXPECT_EQ(u32(record, 132), 0x000000FFu);  // red in bits 0-7
    EXPECT_EQ(u32(record, 136), 0x00FF0000u);  // blue in bits 16-23

    expect_curve(record, 156, 796, {{0, 0}, {64, 80}, {128, 150}, {255, 255}});
    expect_curve(record, 316, 798, {{0, 0}, {30, 10}, {255, 255}});
    expect_curve(record, 476, 800, {{0, 0}, {255, 255}});
    expect_curve(record, 636, 802, blue_curve_as_stored());
}

TEST(ScanJobTone, GreyJobWritesOnlyItsGreyLevelsAndTheCurves) {
    CJob job;
    ASSERT_EQ(job.SetScanMode(job_ids::kModeGrey), 1);
    give_distinct_levels(job);
    give_distinct_curves(job);
    job.GetBalance().SetCyan(1, 50);
    job.GetAdjust().Set(0, 100, 100);
    ScanJob& record = *job.GetScanJob();
    // What a colour job would write is marked beforehand and must stay.
    for (int k = 1; k < 4; ++k) {
        record.Shadow[k] = 0x5A5A;
        record.Highlight[k] = 0x5A5A;
        record.Gamma[k] = 0x5A5A;
    }
    for (int k = 2; k < 8; ++k) record.OutputRange[k] = 0x5A5A;
    for (auto& b : record.Balance) b = 0x5A5A;
    record.AdjustColor = 0x5A5A5A5A;
    record.NeutralizeColor = 0x5A5A5A5A;
    UpdateScanJobTone(&job);

    const Field fields[] = {{140, 205}, {142, 35}, {90, 15}, {98, 230}, {106, 125}};
    for (const auto& f : fields) {
        SCOPED_TRACE(testing::Message() << "offset " << f.offset);
        EXPECT_EQ(i16(record, f.offset), f.value);
    }
    const size_t untouched[] = {92, 94, 96, 100, 102, 104, 108, 110, 112, 114, 116, 118, 120, 122,
                                124, 126, 128, 130, 132, 134, 136, 138, 144, 146, 148, 150, 152, 154};
    for (size_t offset : untouched) {
        SCOPED_TRACE(testing::Message() << "offset " << offset);
        EXPECT_EQ(i16(record, offset), 0x5A5A);
    }
    expect_curve(record, 156, 796, {{0, 0}, {64, 80}, {128, 150}, {255, 255}});
    expect_curve(record, 636, 802, blue_curve_as_stored());
}

}  // namespace

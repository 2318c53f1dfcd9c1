// A separation preset's curves on a job: where each lands by scan mode, the
// ends it may move, the limits that refuse it, and the record that follows.
#include "source/jobs/job.h"

#include <gtest/gtest.h>

#include <vector>

#include "fake_engine.h"
#include "source/jobs/job_context.h"

namespace jobs_test {
namespace {

class JobPresetCurves : public JobsFixture {};

std::vector<POINT> points_of(const CDlgCurve& curve) {
    std::vector<POINT> points;
    for (int i = 0; i < curve.GetCount(); ++i)
        points.push_back(curve.GetPoint(i));
    return points;
}

void expect_points(const std::vector<POINT>& got, const std::vector<POINT>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].x, want[i].x) << "point " << i;
        EXPECT_EQ(got[i].y, want[i].y) << "point " << i;
    }
}

TEST_F(JobPresetCurves, EachCurveLandsOnItsChannelForColourAndOnTheMasterOtherwise) {
    struct Case {
        int mode;
        int index;
        int channel;  // GetCurve's: 0 red, 1 green, 2 blue, 3 master
    };
    const Case cases[] = {
        {32826, 0, 3}, {32826, 1, 0}, {32826, 2, 1}, {32826, 3, 2},
        {32827, 2, 1}, {32829, 3, 2}, {6247, 1, 0},
        {32834, 3, 2}, {32830, 1, 3}, {32830, 3, 3}, {32831, 2, 3}, {32832, 1, 3},
    };
    const POINT points[] = {{40, 61}, {128, 150}, {201, 190}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", curve " << c.index);
        CJob job;
        job.SetScanMode(c.mode);
        ASSERT_EQ(job.GetScanMode(), c.mode);
        EXPECT_EQ(job.WriteCurvePoints(c.index, points, 3), 1);
        for (int channel = 0; channel < 4; ++channel) {
            if (channel == c.channel)
                expect_points(points_of(job.GetCurve(channel)),
                              {{0, 0}, {40, 61}, {128, 150}, {201, 190}, {255, 255}});
            else
                EXPECT_TRUE(job.GetCurve(channel).IsIdentity()) << "channel " << channel;
        }
    }
}

TEST_F(JobPresetCurves, PointsAreExactEndsMoveAndTheTargetStartsStraight) {
    CJob job;
    job.SetScanMode(32830);
    const POINT first[] = {{90, 20}, {150, 170}};
    ASSERT_EQ(job.WriteCurvePoints(0, first, 2), 1);
    // A second curve on the same target replaces the first, points placed
    // one level apart stay apart, and the grid's ends move.
    const POINT second[] = {{0, 12}, {100, 90}, {101, 96}, {255, 241}};
    ASSERT_EQ(job.WriteCurvePoints(2, second, 4), 1);
    expect_points(points_of(job.GetCurve(3)), {{0, 12}, {100, 90}, {101, 96}, {255, 241}});

    const ScanJob& r = *job.GetScanJob();
    ASSERT_EQ(r.MasterCurveCount, 4);
    const int want[4][2] = {{0, 12}, {100, 90}, {101, 96}, {255, 241}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.MasterCurve[i].x, want[i][0]) << i;
        EXPECT_EQ(r.MasterCurve[i].y, want[i][1]) << i;
    }
    EXPECT_EQ(r.RedCurveCount, 2);
}

TEST_F(JobPresetCurves, AnIndexOrCountOutOfRangeChangesNothing) {
    struct Case {
        int index;
        int count;
    };
    const Case cases[] = {{-1, 2}, {4, 2}, {0, 26}, {1, -1}};
    POINT points[26];
    for (int i = 0; i < 26; ++i)
        points[i] = POINT{5 + 9 * i, 7 + 9 * i};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "curve " << c.index << ", " << c.count << " points");
        CJob job;
        job.SetScanMode(32826);
        const POINT kept[] = {{60, 80}};
        ASSERT_EQ(job.WriteCurvePoints(1, kept, 1), 1);
        EXPECT_EQ(job.WriteCurvePoints(c.index, points, c.count), 0);
        expect_points(points_of(job.GetCurve(0)), {{0, 0}, {60, 80}, {255, 255}});
        EXPECT_TRUE(job.GetCurve(3).IsIdentity());
    }
}

TEST_F(JobPresetCurves, ACurveLongerThanTheRecordKeepsItsPointsAndTheRecordTheLine) {
    CJob job;
    job.SetScanMode(32826);
    POINT points[25];
    for (int i = 0; i < 25; ++i)
        points[i] = POINT{3 + 10 * i, 4 + 10 * i};
    ASSERT_EQ(job.WriteCurvePoints(1, points, 25), 1);
    EXPECT_EQ(job.GetCurve(0).GetCount(), 27);
    const ScanJob& r = *job.GetScanJob();
    EXPECT_EQ(r.RedCurveCount, 2);
    EXPECT_EQ(r.RedCurve[1].x, 255);
    EXPECT_EQ(r.RedCurve[1].y, 255);
}

TEST_F(JobPresetCurves, TheJobAsksTheInstalledLoaderForItsPreset) {
    struct Asked {
        CJob* job;
        int warn;
    };
    std::vector<Asked> asked;
    CJob job;
    for (const int answer : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "loader answers " << answer);
        asked.clear();
        jobs::set_ipm_preset_loader([&asked, answer](CJob& target, int warn) {
            asked.push_back({&target, warn});
            return answer;
        });
        EXPECT_EQ(job.ApplyIpmPreset(1), 1);
        EXPECT_EQ(job.ApplyIpmPreset(0), 1);
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0].job, &job);
        EXPECT_EQ(asked[0].warn, 1);
        EXPECT_EQ(asked[1].warn, 0);
    }
    jobs::set_ipm_preset_loader(nullptr);
    const int highlight = job.GetHighlight(0);
    EXPECT_EQ(job.ApplyIpmPreset(1), 1);
    EXPECT_EQ(job.GetHighlight(0), highlight);
}

}  // namespace
}  // namespace jobs_test

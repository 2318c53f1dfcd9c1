// The engine's thread rests after each separation job before it moves on,
// so the program can take the file it was handed; a stopped wait and the
// other operator modes move on at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "interfaces/engine_records.h"
#include "platform/win/clock.h"
#include "source/control/scan_batch_run.h"
#include "source/control/scan_notify.h"
#include "source/control/separation_output.h"

namespace {

struct RestCase {
    const char* name;
    bool separation;
    bool stopped;  // the wait was cancelled (Abort, a stop, the host's disable)
    uint64_t rest_ms;
};

class SeparationJobRest : public ::testing::TestWithParam<RestCase> {
protected:
    // As a batch's start does: a stop in an earlier test of the process
    // leaves the wait cancelled.
    void SetUp() override { control::ResetSeparationWait(); }
    void TearDown() override {
        control::SetRunningBatch(nullptr);
        control::ResetSeparationWait();
    }
};

TEST_P(SeparationJobRest, AJobDoneRestsOnTheClockBeforeTheNextJob) {
    const RestCase& c = GetParam();
    // An automatic clock jumps a timed wait to its deadline, so the rest
    // shows as clock time passed during the notification.
    const platform::ScopedClock clock(platform::ClockMode::Automatic);
    control::RunningBatch batch(2);
    batch.separation = c.separation;
    if (c.separation)
        batch.separation_plans.resize(2);
    control::SetRunningBatch(&batch);
    if (c.stopped)
        control::CancelSeparationWait();

    const uint64_t start = platform::Clock::now_ms();
    control::ScanNotify(nullptr, 0, NOTIFY_SCAN_DONE);
    EXPECT_EQ(platform::Clock::now_ms() - start, c.rest_ms);
    EXPECT_EQ(batch.position.load(), 1);
    EXPECT_FALSE(batch.ended.load());
}

INSTANTIATE_TEST_SUITE_P(Modes, SeparationJobRest,
                         ::testing::Values(RestCase{"Separation", true, false, 3000},
                                           RestCase{"SeparationStopped", true, true, 0},
                                           RestCase{"OtherModes", false, false, 0}),
                         [](const ::testing::TestParamInfo<RestCase>& info) { return std::string(info.param.name); });

}  // namespace

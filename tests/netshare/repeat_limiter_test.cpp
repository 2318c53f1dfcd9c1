// The log's repeat limit on times the test gives: a few of one text pass,
// the rest are counted and told once the window has passed, the oldest
// text makes room when too many are remembered, and a flush tells all.
#include "netshare/repeat_limiter.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

TEST(RepeatLimiter, AFewOfOneTextPassThenTheRestAreCounted) {
    netshare::RepeatLimiter limiter(2, 1000, 8);
    EXPECT_EQ(limiter.offer("A", 0), Lines{"A"});
    EXPECT_EQ(limiter.offer("B", 10), Lines{"B"});
    EXPECT_EQ(limiter.offer("A", 20), Lines{"A"});
    for (uint64_t t = 30; t < 80; t += 10)
        EXPECT_EQ(limiter.offer("A", t), Lines{});
    EXPECT_EQ(limiter.offer("B", 500), Lines{"B"}) << "each text has a burst of its own";
    // The window of A has passed: its count first, then A afresh.
    EXPECT_EQ(limiter.offer("A", 1000), (Lines{"Repeated 5 more times within 1 s: A", "A"}));
    EXPECT_EQ(limiter.offer("C", 1010), Lines{"C"}) << "B had nothing held back";
}

TEST(RepeatLimiter, TheOldestTextMakesRoomAndAFlushTellsTheRest) {
    netshare::RepeatLimiter limiter(1, 60000, 2);
    EXPECT_EQ(limiter.offer("A", 0), Lines{"A"});
    EXPECT_EQ(limiter.offer("A", 1), Lines{});
    EXPECT_EQ(limiter.offer("B", 2), Lines{"B"});
    EXPECT_EQ(limiter.offer("B", 3), Lines{});
    EXPECT_EQ(limiter.offer("B", 4), Lines{});
    EXPECT_EQ(limiter.offer("C", 5), (Lines{"Repeated 1 more time within 60 s: A", "C"}));
    EXPECT_EQ(limiter.flush(), Lines{"Repeated 2 more times within 60 s: B"});
    EXPECT_EQ(limiter.flush(), Lines{});
    EXPECT_EQ(limiter.offer("B", 6), Lines{"B"});
}

}  // namespace

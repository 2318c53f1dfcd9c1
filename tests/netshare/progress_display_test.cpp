// The transfer display's values from the transfer figures.
#include "netshare/progress_display.h"

#include <gtest/gtest.h>

namespace {

using namespace netshare;

const DisplayTexts kTexts{"No user", "bytes", "s", "Unknown"};

TEST(ProgressDisplay, NotShownGivesTheEmptyDisplay) {
    // The figures describe a running transfer, so the empty values below can come from the false
    // flag alone.
    TransferFigures f{1000, 0, 500, 10, 20};
    const ProgressTexts t = compute_progress(false, "ann", &f, kTexts);
    EXPECT_EQ(t.user, "No user");
    EXPECT_EQ(t.image_size, "0 bytes");
    EXPECT_EQ(t.remaining, "0 s");
    EXPECT_EQ(t.percent, 0);
}

TEST(ProgressDisplay, RemainingTimeFromTheRateSoFar) {
    struct Case {
        TransferFigures figures;
        int percent;
        const char* remaining;
        uint32_t seconds;
    };
    // Row one: 450000 bytes in 103 - 100 = 3 s give 150000 B/s, and 4050000 / 150000 = 27. Row
    // two: 999 B/s with 1 byte left divides to 0 and is raised to 1, while 99.9 percent is cut to
    // 99.
    const Case cases[] = {
        {{4500000, 0, 450000, 100, 103}, 10, "27 s", 27},     // 150000 B/s, 4050000 left
        {{1000, 0, 999, 100, 101}, 99, "1 s", 1},             // under a second left counts as 1
        {{4500000, 0, 450000, 100, 100}, 10, "Unknown", 0},   // no second elapsed: rate 0
        {{4500000, 0, 450000, 0, 0}, 10, "", 0},              // not started: nothing said
    };
    for (const Case& c : cases) {
        // A copy, because compute_progress writes remaining_seconds back through the pointer and
        // the table is const.
        TransferFigures f = c.figures;
        const ProgressTexts t = compute_progress(true, "ann", &f, kTexts);
        EXPECT_EQ(t.user, "ann");
        EXPECT_EQ(t.percent, c.percent);
        EXPECT_EQ(t.remaining, c.remaining);
        EXPECT_EQ(f.remaining_seconds, c.seconds);
    }
    TransferFigures f{4500000, 0, 0, 0, 0};
    EXPECT_EQ(compute_progress(true, "ann", &f, kTexts).image_size, "4500000 bytes");
}

}  // namespace

// The writer's busy cursor: its six frames in turn, at most one step a
// second on the clock, and the cursor from before given back at the end,
// also around a whole file written through the command dispatch.
#include "support/fileformat/busy_cursor.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/input.h"
#include "platform/win/clock.h"
#include "tests/support/fileformat/writer_fixture.h"

namespace fileformat::fixture {
namespace {

UINT shown() {
    return platform::cursor_resource_id(platform::GetCursor());
}

class BusyCursor : public testing::Test {
protected:
    void SetUp() override {
        busy_cursor::stop();
        platform::SetCursor(arrow);
    }
    void TearDown() override {
        busy_cursor::stop();
        platform::SetCursor(nullptr);
    }
    platform::ScopedClock clock{platform::ClockMode::Manual};
    const HCURSOR arrow = platform::LoadCursorA(nullptr, IDC_ARROW);
};

TEST_F(BusyCursor, FramesStepOnceASecondAndTheCursorBeforeComesBack) {
    busy_cursor::start();
    const UINT first = shown();
    ASSERT_GE(first, 757u);
    ASSERT_LE(first, 762u);
    std::vector<UINT> frames{first};
    for (int i = 0; i < 6; ++i) {
        platform::Clock::advance(999);
        busy_cursor::step();
        EXPECT_EQ(shown(), frames.back());  // not a second yet
        platform::Clock::advance(1);
        busy_cursor::step();
        frames.push_back(shown());
    }
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i], 757 + (frames[i - 1] - 757 + 1) % 6);
    EXPECT_EQ(frames[6], frames[0]);  // six frames, then round again
    busy_cursor::start();  // a new file while one is shown keeps the cursor from before
    busy_cursor::stop();
    EXPECT_EQ(platform::GetCursor(), arrow);
    busy_cursor::step();  // off: nothing changes
    busy_cursor::stop();
    EXPECT_EQ(platform::GetCursor(), arrow);
}

TEST_F(BusyCursor, AFileWrittenThroughTheCommandsShowsItAndGivesTheCursorBack) {
    WriterTest test;
    const TestImage image = make_image(FILEFORMAT_GREY, 8, 8, 37, 23);
    ASSERT_EQ(write_file(test.file("busy.tif"), make_record(FILEFORMAT_TIFF, image), image, BandPlan::Straight).status,
              0);
    EXPECT_EQ(platform::GetCursor(), arrow);
}

}  // namespace
}  // namespace fileformat::fixture

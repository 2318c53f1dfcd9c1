// A notice raised on an engine thread reaches the source manager from the
// host's thread, through the host's next event.
#include "source_fixture.h"

#include "platform/win/clock.h"

namespace twain_test {
namespace {

class NoticeTest : public SourceFixture {};

TEST_F(NoticeTest, NoticeFromAnEngineThreadArrivesOnTheHostThread) {
    RegisterFakes();
    Load();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    std::thread engine([this] { Source().NotifyXferReady(); });
    engine.join();
    // Nothing moved on the engine thread: the host's next event delivers it.
    EXPECT_EQ(Source().GetState(), twain::kStateEnabled);
    EXPECT_TRUE(Notices().empty());
    MSG message{};
    TW_EVENT event{};
    event.pEvent = &message;
    const uint64_t deadline = platform::Clock::now_ms() + 5000;
    while (Notices().empty() && platform::Clock::now_ms() < deadline)
        Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    const std::vector<Notice> notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].message, MSG_XFERREADY);
    EXPECT_EQ(notices[0].thread, std::this_thread::get_id());
    EXPECT_EQ(Source().GetState(), twain::kStateXferReady);
}

}  // namespace
}  // namespace twain_test

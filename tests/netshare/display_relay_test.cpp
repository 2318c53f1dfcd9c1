// The relay between the scan server's threads and the window thread: one
// posted notice however many updates come before the window takes them,
// nothing posted without a target (and nothing lost), the newest progress
// and every row change and error in order.
#include "netshare/ui/display_relay.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "tests/netshare/windows_fixture.h"

namespace netshare_test {
namespace {

constexpr UINT kNotice = WM_APP + 5;

class DisplayRelayTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::WNDCLASSA wc{};
        wc.lpfnWndProc = platform::DefWindowProcA;
        wc.lpszClassName = "RelayTarget";
        platform::RegisterClassA(&wc);
        m_window = platform::CreateWindowExA(0, "RelayTarget", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
    }
    void TearDown() override {
        platform::DestroyWindow(m_window);
        MSG msg;
        while (platform::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // The notices waiting for the window, taken from its queue.
    int notices() {
        int count = 0;
        MSG msg;
        while (platform::PeekMessageA(&msg, m_window, kNotice, kNotice, PM_REMOVE))
            ++count;
        return count;
    }
    static netshare::ProgressTexts progress(int percent) {
        netshare::ProgressTexts t;
        t.user = "Hoven";
        t.percent = percent;
        return t;
    }
    HWND m_window = nullptr;
};

TEST_F(DisplayRelayTest, ManyUpdatesFromAnotherThreadMakeOneNoticeAndTheNewestProgress) {
    auto relay = std::make_shared<netshare::DisplayRelay>();
    relay->set_target(m_window, kNotice);
    const netshare::DisplaySink sink = relay->sink();
    std::thread server([&sink] {
        for (int percent = 1; percent <= 40; ++percent)
            sink.progress(progress(percent));
        sink.list_status(3, true);
        sink.list_status(1, false);
    });
    server.join();
    relay->post_error("Network Scanning", "no server");
    EXPECT_EQ(notices(), 1);
    const netshare::PendingDisplay taken = relay->take();
    ASSERT_TRUE(taken.progress.has_value());
    EXPECT_EQ(taken.progress->percent, 40);
    EXPECT_EQ(taken.rows, (std::vector<std::pair<int, bool>>{{3, true}, {1, false}}));
    ASSERT_EQ(taken.errors.size(), 1u);
    EXPECT_EQ(taken.errors[0].text, "no server");
    const netshare::PendingDisplay again = relay->take();
    EXPECT_FALSE(again.progress.has_value());
    EXPECT_TRUE(again.rows.empty());
    sink.progress(progress(41));
    EXPECT_EQ(notices(), 1) << "a take makes room for the next notice";
}

TEST_F(DisplayRelayTest, WithoutATargetUpdatesWaitAndATargetGetsOneNotice) {
    auto relay = std::make_shared<netshare::DisplayRelay>();
    const netshare::DisplaySink sink = relay->sink();
    struct Step {
        const char* what;
        HWND target;
        int notices;
    };
    const Step steps[] = {{"no target yet", nullptr, 0}, {"target set", m_window, 1}, {"target gone", nullptr, 0}};
    sink.list_status(2, true);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        relay->set_target(step.target, kNotice);
        sink.progress(progress(10));
        EXPECT_EQ(notices(), step.notices);
    }
    const netshare::PendingDisplay taken = relay->take();
    EXPECT_EQ(taken.rows.size(), 1u) << "kept while nobody looked";
    ASSERT_TRUE(taken.progress.has_value());
}

TEST_F(DisplayRelayTest, TheSinkKeepsTheRelayAliveAfterItsOwnerLetsGo) {
    netshare::DisplaySink sink;
    std::weak_ptr<netshare::DisplayRelay> watch;
    {
        auto relay = std::make_shared<netshare::DisplayRelay>();
        watch = relay;
        sink = relay->sink();
    }
    EXPECT_FALSE(watch.expired());
    sink.progress(progress(5));  // no target: kept, nothing posted
    EXPECT_EQ(notices(), 0);
    sink = netshare::DisplaySink{};
    EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace netshare_test

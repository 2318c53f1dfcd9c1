// The transfer watchdog for the one host that shows its own progress dialog.
#include "source_fixture.h"

#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "platform/win/clock.h"
#include "source/control/ventora_control.h"

namespace twain_test {
namespace {

// Fixture that watches a transfer through the length of the scan queue. StartTransfer names the
// host, loads and enables the source and queues one item, so a count of 1 means the transfer still
// stands and 0 that it was cancelled. Time passes only through Advance, because the clock is
// manual.
class Watchdog : public SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        m_clock = std::make_unique<platform::ScopedClock>(platform::ClockMode::Manual);
    }
    void TearDown() override {
        if (m_dialog != nullptr)
            platform::DestroyWindow(m_dialog);
        // The base teardown runs while the manual clock is still installed; the clock goes last.
        SourceFixture::TearDown();
        m_clock.reset();
    }

    void StartTransfer(const char* product) {
        set_identity(m_app, "Maker", "Family", product);
        RegisterFakes();
        Load();
        ASSERT_EQ(Open(), TWRC_SUCCESS);
        GetControlWindow()->GetScanQueue()->Add(std::make_unique<CScanQueueItem>());
        ASSERT_EQ(Enable(1), TWRC_SUCCESS);
        Source().NotifyXferReady();
    }

    void Advance(uint64_t ms) {
        // The clock moves before the pump, so messages are handled at the new time.
        platform::Clock::advance(ms);
        platform::PumpMessages();
    }

    void ShowDialog(const char* title) {
        m_dialog = platform::CreateWindowExA(0, "#32770", title, WS_POPUP | WS_VISIBLE, 0, 0, 100, 40, nullptr,
                                             nullptr, nullptr, nullptr);
        ASSERT_NE(m_dialog, nullptr);
    }

    int QueueCount() { return GetControlWindow()->GetScanQueue()->GetCount(); }

    std::unique_ptr<platform::ScopedClock> m_clock;
    HWND m_dialog = nullptr;
};

TEST_F(Watchdog, CancelsWhenTheProgressDialogNeverAppears) {
    StartTransfer("Photoshop");
    Advance(899000);
    EXPECT_EQ(QueueCount(), 1);
    // The total is now 899000 + 1500 = 900500 ms, which puts the limit between 899 and 900.5
    // seconds.
    Advance(1500);
    EXPECT_EQ(QueueCount(), 0);
}

TEST_F(Watchdog, CancelsWhenTheProgressDialogCloses) {
    StartTransfer("Photoshop");
    ShowDialog("Twain");
    Advance(600);
    EXPECT_EQ(QueueCount(), 1);
    ASSERT_FALSE(platform::responder_log().empty());
    EXPECT_EQ(platform::responder_log().back().kind, "MessageBeep");
    platform::DestroyWindow(m_dialog);
    // Cleared so that TearDown does not destroy the same window again.
    m_dialog = nullptr;
    Advance(600);
    EXPECT_EQ(QueueCount(), 0);
}

TEST_F(Watchdog, AVisibleDialogKeepsTheTransferAlive) {
    StartTransfer("Photoshop");
    ShowDialog("Twain_32");
    Advance(600);
    // This goes well past the roughly 900 second limit that applies when no dialog appears.
    Advance(1000000);
    EXPECT_EQ(QueueCount(), 1);
}

TEST_F(Watchdog, OtherHostsAreNeverWatched) {
    StartTransfer("Some Editor");
    Advance(1000000);
    Advance(1000);
    EXPECT_EQ(QueueCount(), 1);
}

}  // namespace
}  // namespace twain_test

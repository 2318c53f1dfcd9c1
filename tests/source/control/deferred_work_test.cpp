// The deferred work of the value and frame commands on the manual clock: a
// value out of range waits 1.7 s for its correction, a valid one before it
// leaves the correction nothing to do, and a frame being dragged or turned
// is looked at once, when it has rested.
#include "platform/win/clock.h"
#include "platform/ui/message_queue.h"
#include "open_control_window.h"
#include "recording_child_windows.h"
#include "source/control/ventora_control.h"

namespace twain_test {
namespace {

class DeferredWork : public OpenControlWindow {
protected:
    void SetUp() override {
        OpenControlWindow::SetUp();
        Control().SetOperatorType(6940);
        Reset();
        Control().SetChildWindows(m_windows.windows());
    }
    // A Full Control RGB job on its master channel, 200 over 10, gamma 1.
    void Reset() {
        CJob& job = Job();
        ASSERT_EQ(job.SetScanMode(32826), 1);
        job.SetActiveChannel(3);
        job.SetAutoAdjust(0);
        job.SetHighlights(QChannel(200, 200, 200, 200, 200));
        job.SetShadows(QChannel(10, 10, 10, 10, 10));
        job.SetGammas(QChannel(100, 100, 100, 100, 100));
        job.BuildScanJob(0);
    }
    void TearDown() override {
        if (GetControlWindow() != nullptr)
            Control().SetChildWindows(ChildWindows{});
        SourceFixture::TearDown();
    }
    // The clock moves on and the timers that came due run.
    void Wait(uint64_t ms) {
        platform::Clock::advance(ms);
        platform::PumpMessages();
    }

    platform::ScopedClock m_clock{platform::ClockMode::Manual};
    RecordingChildWindows m_windows;
};

TEST_F(DeferredWork, ValuesOutOfRangeAreCorrectedAMomentLater) {
    struct Case {
        const char* what;
        UINT command;
        int value;
        int (*read)(const CJob&);
        int corrected;
    };
    auto highlight = [](const CJob& job) { return job.GetHighlight(3); };
    auto shadow = [](const CJob& job) { return job.GetShadow(3); };
    auto gamma = [](const CJob& job) { return job.GetGamma(3); };
    const Case cases[] = {
        {"highlight 0 over a shadow of 10", 20011, 0, highlight, 11},
        {"highlight 300", 20011, 300, highlight, 255},
        {"shadow 250 under a highlight of 200", 20012, 250, shadow, 199},
        {"shadow -5", 20012, -5, shadow, 0},
        {"gamma 5000", 20010, 5000, gamma, 1000},
        {"gamma 3", 20010, 3, gamma, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Control().OnValueCommand(c.command, c.value);
        Wait(1699);
        EXPECT_EQ(c.read(Job()), c.value);
        Wait(1);
        EXPECT_EQ(c.read(Job()), c.corrected);
    }
}

TEST_F(DeferredWork, AValidValueTypedOnLeavesTheCorrectionNothingToDo) {
    // "3" then "30": the first waits for its correction, the second is
    // valid and re-renders; the correction then finds 30 and keeps it.
    Control().OnValueCommand(20010, 3);
    Wait(500);
    Control().OnValueCommand(20010, 30);
    EXPECT_EQ(Job().GetGamma(3), 30);
    Wait(100);
    EXPECT_EQ(m_windows.count("Refresh 0"), 1);  // the re-render
    Wait(1100);
    EXPECT_EQ(Job().GetGamma(3), 30);
    EXPECT_EQ(Job().GetScanJob()->Gamma[QV_TONE_MASTER], 30);
}

TEST_F(DeferredWork, AFrameBeingDraggedIsLookedAtOnceItRests) {
    struct Case {
        const char* what;
        bool turn;
        uint64_t step_ms;
        uint64_t rest_ms;
    };
    const Case cases[] = {{"moved", false, 50, 100}, {"turned", true, 500, 1700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_windows.log.clear();
        for (uint64_t t = 0; t < 3000; t += c.step_ms) {
            if (c.turn)
                Control().OnFrameAngleCommand(6228, static_cast<float>(t / 100));
            else
                Control().OnFrameRectCommand(6226, RECT{LONG(t), 0, LONG(t) + 2400, 2400});
            Wait(c.step_ms);
        }
        EXPECT_EQ(m_windows.count("DrawFrame"), 0);
        Wait(c.rest_ms - c.step_ms - 1);
        EXPECT_EQ(m_windows.count("DrawFrame"), 0);
        Wait(1);
        EXPECT_EQ(m_windows.count("DrawFrame"), 1);
        Wait(5000);
        EXPECT_EQ(m_windows.count("DrawFrame"), 1);
    }
}

}  // namespace
}  // namespace twain_test

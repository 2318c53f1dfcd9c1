// The control window's one-shot timers on the manual clock: typed values
// corrected only after the user stopped, a dragged frame looked at once
// after the last move, the preview rendered again except while it runs,
// and timers armed on another thread run on the host's.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fake_engine.h"
#include "open_control_window.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/timers.h"
#include "platform/win/clock.h"
#include "platform/win/responder.h"
#include "platform/win/thread.h"
#include "recording_child_windows.h"
#include "source/control/control_timers.h"
#include "source/control/control_window_calls.h"
#include "source/control/preview_notify.h"
#include "source/control/ventora_control.h"

namespace twain_test {
namespace {

constexpr uint64_t kShortestDelayMs = 10;

// Records the thread each frame drawing ran on.
class ThreadRecordingWindows : public RecordingChildWindows {
public:
    std::vector<DWORD> draw_threads;
    void DrawFrame(const RECT& frame, float degrees) override {
        draw_threads.push_back(platform::GetCurrentThreadId());
        RecordingChildWindows::DrawFrame(frame, degrees);
    }
};

class ControlTimers : public OpenControlWindow {
protected:
    void SetUp() override {
        OpenControlWindow::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Control().SetChildWindows(m_windows.windows());
        m_clock = std::make_unique<platform::ScopedClock>(platform::ClockMode::Manual);
    }
    void TearDown() override {
        m_clock.reset();
        if (GetControlWindow() != nullptr)
            Control().SetChildWindows(ChildWindows{});
        OpenControlWindow::TearDown();
    }

    void Arm(UINT_PTR id, UINT delay_ms) { platform::SetTimer(Control().GetSafeHwnd(), id, delay_ms, nullptr); }
    void Advance(uint64_t ms) {
        platform::Clock::advance(ms);
        platform::PumpMessages();
    }

    ThreadRecordingWindows m_windows;
    std::unique_ptr<platform::ScopedClock> m_clock;
};

TEST_F(ControlTimers, ATypedValueIsCorrectedOnceTheUserStopped) {
    struct Case {
        const char* what;
        UINT_PTR timer;
        int scan_mode;
        int highlight, shadow, gamma, brightness;  // as typed
        int highlight_after, shadow_after, gamma_after, brightness_after;
    };
    const Case cases[] = {
        {"highlight 0 over shadow 10", 100, 32826, 0, 10, 100, 0, 11, 10, 100, 0},
        {"highlight 300", 100, 32826, 300, 10, 100, 0, 255, 10, 100, 0},
        {"shadow 250 under highlight 200", 101, 32826, 200, 250, 100, 0, 200, 199, 100, 0},
        {"shadow -5", 101, 32826, 200, -5, 100, 0, 200, 0, 100, 0},
        {"gamma 5000", 102, 32826, 200, 10, 5000, 0, 200, 10, 1000, 0},
        {"gamma 3", 102, 32826, 200, 10, 3, 0, 200, 10, 10, 0},
        {"line-art brightness 150", 100, 32831, 200, 10, 100, 150, 200, 10, 100, 100},
        {"line-art brightness -120", 100, 32831, 200, 10, 100, -120, 200, 10, 100, -100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Job().SetScanMode(c.scan_mode), 1);
        Job().SetActiveChannel(3);
        *Job().GetHighlights().At(3) = c.highlight;
        *Job().GetShadows().At(3) = c.shadow;
        *Job().GetGammas().At(3) = c.gamma;
        Job().SetBrightness(c.brightness);
        m_windows.log.clear();
        Arm(c.timer, control::kValueFixDelayMs);
        Advance(control::kValueFixDelayMs - 1);
        EXPECT_EQ(Job().GetHighlight(3), c.highlight);
        EXPECT_EQ(Job().GetShadow(3), c.shadow);
        EXPECT_EQ(Job().GetGamma(3), c.gamma);
        EXPECT_EQ(Job().GetBrightness(), c.brightness);
        Advance(1);
        EXPECT_EQ(Job().GetHighlight(3), c.highlight_after);
        EXPECT_EQ(Job().GetShadow(3), c.shadow_after);
        EXPECT_EQ(Job().GetGamma(3), c.gamma_after);
        EXPECT_EQ(Job().GetBrightness(), c.brightness_after);
        EXPECT_EQ(m_windows.count("RefreshJob"), 1);
        // One-shot: nothing more happens later.
        Advance(5000);
        EXPECT_EQ(m_windows.count("RefreshJob"), 1);
    }
}

TEST_F(ControlTimers, AFrameKeptMovingIsLookedAtOnceAfterItsLastMove) {
    struct Case {
        const char* what;
        UINT delay_ms;
    };
    const Case cases[] = {{"moved", control::kFrameMoveDelayMs}, {"turned", control::kFrameTurnDelayMs}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_windows.log.clear();
        // Three seconds of movement, every 50 ms.
        for (int ms = 0; ms < 3000; ms += 50) {
            Arm(control::kTimerFrame, c.delay_ms);
            Advance(50);
        }
        EXPECT_EQ(m_windows.count("DrawFrame"), c.delay_ms <= 50 ? 1 : 0);
        Advance(c.delay_ms - 50 - 1);
        EXPECT_EQ(m_windows.count("DrawFrame"), 0);
        Advance(1);
        EXPECT_EQ(m_windows.count("DrawFrame"), 1);
        Advance(5000);
        EXPECT_EQ(m_windows.count("DrawFrame"), 1);
    }
}

TEST_F(ControlTimers, TheRenderingTimerRendersOnlyWhenNoPreviewRuns) {
    // A preview image with a display buffer of its size.
    ASSERT_TRUE(Control().GetPreviewImage()->Create(small_rgb_header(12, 2)));
    ASSERT_TRUE(AllocateDisplayBuffer(*Control().GetPreviewImage()));
    const std::vector<uint8_t> pixels(24, 9);
    ASSERT_TRUE(Control().GetPreviewImage()->WriteLine(0, pixels.data(), 24));

    struct Case {
        bool running;
        size_t render_commands;  // command 3 after the timer
    };
    const Case cases[] = {{true, 0}, {false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.running ? "while a preview runs" : "after it");
        control::SetPreviewRunning(c.running);
        reset_fake_engine();
        m_windows.log.clear();
        Arm(control::kTimerRender, control::kRenderDelayMs);
        Advance(control::kRenderDelayMs);
        std::vector<int32_t> commands = fake_preview_log().commands;
        EXPECT_EQ(static_cast<size_t>(std::count(commands.begin(), commands.end(), 3)), c.render_commands);
        // The display buffer holds the preview either way, and the job's
        // record points the library at it with every step asked for.
        std::vector<uint8_t> shown(24);
        ASSERT_TRUE(GetDisplayBuffer()->ReadLine(0, shown.data(), 24));
        EXPECT_EQ(shown, pixels);
        const ScanJob& record = *Job().GetScanJob();
        ASSERT_NE(record.DisplayImage, nullptr);
        EXPECT_EQ(record.DisplayImage->width, 4);
        EXPECT_EQ(record.DisplayImage->height, 2);
        EXPECT_EQ(record.DisplayImage->bytes_per_line, 12);
        EXPECT_EQ(record.DisplayImage->samples, 3);
        EXPECT_EQ(record.DisplayImage->bits_per_pixel, 24);
        EXPECT_EQ(record.Flags, 0x3FFFu);
        EXPECT_EQ(m_windows.count("RefreshJob"), 1);
    }
    control::SetPreviewRunning(false);
}

// As the preview's notification arms them for a failure: the error first,
// the end of the preview 100 ms later, as after a normal end.
TEST_F(ControlTimers, AFailedPreviewShowsItsErrorThenFinishesAsAfterAnEnd) {
    ASSERT_TRUE(Control().GetPreviewImage()->Create(small_rgb_header(12, 2)));
    Control().SetErrorCode(-12);
    control::SetPreviewRunning(true);
    platform::responder_clear();
    Arm(control::kTimerPreviewBand, 0);
    Arm(control::kTimerShowError, 0);
    Arm(control::kTimerPreviewDone, control::kPreviewDoneDelayMs);
    // A delay of 0 is the platform's shortest, 10 ms.
    Advance(kShortestDelayMs);
    EXPECT_EQ(m_windows.count("RedrawDocRect"), 1);
    EXPECT_EQ(responder_records(platform::responder_kind::kMessageBox).size(), 1u);
    EXPECT_TRUE(Control().IsPreviewRunning());
    EXPECT_EQ(m_windows.count("EnableFrameTimer 1"), 0);
    Advance(control::kPreviewDoneDelayMs - kShortestDelayMs);
    EXPECT_FALSE(Control().IsPreviewRunning());
    EXPECT_EQ(m_windows.count("EnableFrameTimer 1"), 1);
    EXPECT_EQ(m_windows.count("RebuildThumbnails"), 1);
    EXPECT_EQ(responder_records(platform::responder_kind::kMessageBox).size(), 1u);
}

// The error box runs a modal loop: a frame timer that falls due while it
// is open is handled inside it, not after the user closed it.
TEST_F(ControlTimers, TimersRunInsideTheModalErrorBox) {
    Control().SetErrorCode(-12);
    platform::responder_clear();
    bool drawn_inside = false;
    // The user takes their time: the clock moves while the box is open,
    // a bounded number of steps, from a thread of its own.
    std::atomic<bool> closed{false};
    std::thread user;
    platform::ResponderStep step;
    step.action = [&](HWND) {
        user = std::thread([&] {
            for (int i = 0; i < 500 && !closed.load(); ++i) {
                platform::Clock::advance(kShortestDelayMs);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    };
    step.until = [&](HWND) {
        drawn_inside = m_windows.count("DrawFrame") > 0;
        return drawn_inside;
    };
    step.timeout_ms = 2000;
    platform::responder_script_step(platform::responder_kind::kMessageBox, step);
    Arm(control::kTimerShowError, 0);
    Arm(control::kTimerFrame, control::kFrameMoveDelayMs);
    Advance(kShortestDelayMs);
    closed = true;
    if (user.joinable())
        user.join();
    EXPECT_TRUE(drawn_inside);
    EXPECT_EQ(responder_records(platform::responder_kind::kMessageBox).size(), 1u);
    EXPECT_EQ(m_windows.count("DrawFrame"), 1);
}

TEST_F(ControlTimers, TimersArmedOnAnotherThreadRunOnTheHostsThread) {
    std::thread engine([this] { Arm(control::kTimerFrame, control::kFrameMoveDelayMs); });
    engine.join();
    Advance(control::kFrameMoveDelayMs - 1);
    EXPECT_TRUE(m_windows.draw_threads.empty());
    Advance(1);
    ASSERT_EQ(m_windows.draw_threads.size(), 1u);
    EXPECT_EQ(m_windows.draw_threads[0], platform::GetCurrentThreadId());
}

}  // namespace
}  // namespace twain_test

// The wait for the separation program's result, on an engine-like thread:
// the host is told only once the result is complete, a file set aside for
// checking gives its warning from the host's thread, and a program that
// never answers is left by the host's disable in bounded time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fake_file_writer.h"
#include "open_control_window.h"
#include "platform/twain/twain.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/messages.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/responder.h"
#include "platform/win/thread.h"
#include "source/control/file_format_binding.h"
#include "source/control/separation_output.h"
#include "source/twain/shell/status_window.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace twain_test {
namespace {

using Clock = std::chrono::steady_clock;

class SeparationWait : public FullControlWindow {
protected:
    void SetUp() override {
        FullControlWindow::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(CLocalizer().Load());
        ASSERT_TRUE(FakeWriter::bind());
        ASSERT_EQ(Enable(1), TWRC_SUCCESS);
        Control().SetOperatorType(6941);
        platform::responder_clear();
        m_clock = std::make_unique<platform::ScopedClock>(platform::ClockMode::Automatic);
    }
    void TearDown() override {
        m_clock.reset();
        control::ResetSeparationWait();
        FullControlWindow::TearDown();
    }

    control::SeparationPlan Plan() {
        control::SeparationPlan plan = rgb_handoff_plan(m_folder->scratch_path() + "QIPM.TIF", FILEFORMAT_TIFF, 3, 2);
        plan.destination_path = m_folder->user_path() + "QIPM.TIF";
        plan.result_path = m_folder->user_path() + "QIPM.TIF";
        plan.check_path = m_folder->scratch_path() + "tocheck.tif";
        return plan;
    }

    // The job's close on a thread of its own, as the engine's batch thread
    // runs it, while the host's thread pumps; the answer, or -1 when the
    // wait outlasted the deadline.
    int CloseOnEngineThread(const control::SeparationPlan& plan, const std::function<void(int pumps)>& meanwhile) {
        std::atomic<int> answer{-1};
        std::atomic<bool> done{false};
        std::thread engine([&] {
            answer = control::CloseJobOutput(plan);
            done = true;
        });
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        int pumps = 0;
        while (!done && Clock::now() < deadline) {
            platform::PumpMessages();
            meanwhile(++pumps);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!done) {
            control::CancelSeparationWait();
            engine.join();
            return -1;
        }
        engine.join();
        // Long enough for the shortest timer, by which the host's thread
        // takes what was left for it.
        platform::run_until([] { return false; }, platform::Clock::now_ms() + 50);
        return answer;
    }

    size_t XferReadyNotices() {
        const std::vector<Notice> notices = Notices();
        return static_cast<size_t>(std::count_if(notices.begin(), notices.end(),
                                                 [](const Notice& n) { return n.message == MSG_XFERREADY; }));
    }

    std::unique_ptr<platform::ScopedClock> m_clock;
};

TEST_F(SeparationWait, TheHostIsToldOnlyOnceTheResultIsCompleteAndNotForAPoorImage) {
    struct Case {
        const char* what;
        bool result_held;  // the program still writes it for a while
        bool set_aside;
        int answer;
        size_t notices;
        int text_id;
    };
    const Case cases[] = {
        {"a result already complete", false, false, 1, 1, 0},
        {"a result still being written", true, false, 1, 1, 0},
        {"the image set aside for checking", false, true, 0, 0, text::kTextIPMImagePoor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::responder_clear();
        // As each batch's start does: the last one's reset stopped its wait.
        control::ResetSeparationWait();
        const control::SeparationPlan plan = Plan();
        ASSERT_EQ(control::OpenJobOutput(plan), 1);
        const size_t before = XferReadyNotices();
        HANDLE holder = nullptr;
        if (c.set_aside) {
            ASSERT_TRUE(m_folder->write_scratch_file("tocheck.tif", "poor"));
        } else {
            ASSERT_TRUE(m_folder->write_user_file("QIPM.TIF", "result"));
            if (c.result_held)
                holder = platform::CreateFileA(plan.result_path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                               FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        }
        bool told_while_held = false;
        const int answer = CloseOnEngineThread(plan, [&](int pumps) {
            if (holder == nullptr)
                return;
            told_while_held = told_while_held || XferReadyNotices() != before;
            if (pumps == 40) {
                platform::CloseHandle(holder);
                holder = nullptr;
            }
        });
        if (holder != nullptr)
            platform::CloseHandle(holder);
        EXPECT_EQ(answer, c.answer);
        EXPECT_FALSE(told_while_held);
        EXPECT_EQ(XferReadyNotices() - before, c.notices);
        const auto boxes = responder_records(platform::responder_kind::kMessageBox);
        if (c.text_id == 0) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, CLocalizer().GetText(c.text_id));
            EXPECT_EQ(boxes[0].thread, std::this_thread::get_id());
        }
        platform::DeleteFileA(plan.check_path.c_str());
        platform::DeleteFileA(plan.result_path.c_str());
        // Back to enabled, where the next notice can be sent.
        TW_PENDINGXFERS pending{};
        Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
    }
}

TEST_F(SeparationWait, AProgramThatNeverAnswersIsLeftByTheHostsDisable) {
    const control::SeparationPlan plan = Plan();
    ASSERT_EQ(control::OpenJobOutput(plan), 1);
    const size_t before = XferReadyNotices();
    const auto start = Clock::now();
    const int answer = CloseOnEngineThread(plan, [&](int pumps) {
        if (pumps == 30)
            Control().StopRunningScan();
    });
    EXPECT_EQ(answer, 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(XferReadyNotices(), before);
    EXPECT_TRUE(responder_records(platform::responder_kind::kMessageBox).empty());
}

// The wait runs on the engine's thread, which has no business with
// messages: one waiting in its own queue is still there afterwards, and the
// status window changes only when the host's thread takes what the wait
// posted, showing the program's name and the progress of the 500 ms looks.
TEST_F(SeparationWait, TheWaitPumpsNothingAndItsProgressReachesTheStatusWindowThroughTheHost) {
    m_clock.reset();
    m_clock = std::make_unique<platform::ScopedClock>(platform::ClockMode::Manual);
    const control::SeparationPlan plan = Plan();
    ASSERT_EQ(control::OpenJobOutput(plan), 1);
    CDlgStatu* window = Control().GetStatusWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(window->IsWindowVisible());
    const std::string shown_message = "dururazi IPM " + CLocalizer().GetText(text::kTextMsgScanStatusProcessing);

    constexpr UINT kEngineOwn = WM_USER + 71;
    std::atomic<int> answer{-1};
    std::atomic<bool> done{false};
    std::atomic<bool> posted{false};
    std::atomic<bool> kept{false};
    std::thread engine([&] {
        MSG msg{};
        platform::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue
        posted = platform::PostThreadMessageA(platform::GetCurrentThreadId(), kEngineOwn, 7, 0) != FALSE;
        answer = control::CloseJobOutput(plan);
        kept = platform::PeekMessageA(&msg, nullptr, kEngineOwn, kEngineOwn, PM_REMOVE) != FALSE &&
               msg.wParam == 7;
        done = true;
    });

    std::vector<int> progress;  // as the window showed it after each pump
    bool changed_unpumped = false;
    bool message_right = true;
    bool result_written = false;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!done && Clock::now() < deadline) {
        const bool visible = window->IsWindowVisible() != FALSE;
        const int percent = window->percent();
        platform::Clock::advance(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        // Only the host's own pump may change what the window shows.
        changed_unpumped = changed_unpumped || visible != (window->IsWindowVisible() != FALSE) ||
                           percent != window->percent();
        platform::PumpMessages();
        platform::PumpMessages();
        if (window->IsWindowVisible()) {
            message_right = message_right && window->message() == shown_message;
            if (progress.empty() || progress.back() != window->percent())
                progress.push_back(window->percent());
        }
        if (!result_written && progress.size() >= 4) {
            ASSERT_TRUE(m_folder->write_user_file("QIPM.TIF", "result"));
            result_written = true;
        }
    }
    if (!done)
        control::CancelSeparationWait();
    engine.join();
    EXPECT_TRUE(done);
    EXPECT_TRUE(posted);
    EXPECT_TRUE(kept) << "the engine's thread took a message from its queue";
    EXPECT_EQ(answer, 1);
    EXPECT_FALSE(changed_unpumped) << "the window changed without the host's thread";
    EXPECT_TRUE(message_right);
    // Shown at 0, then the first look after the 2 s settling is 2.5 s in.
    ASSERT_GE(progress.size(), 4u);
    EXPECT_EQ(progress[0], 0);
    EXPECT_NEAR(progress[1], 5, 1);
    for (size_t i = 2; i < progress.size(); ++i)
        EXPECT_GT(progress[i], progress[i - 1]) << "look " << i;
    platform::DeleteFileA(plan.result_path.c_str());
}

}  // namespace
}  // namespace twain_test

// A file turn in the status window: Abort pressed in the window as a user
// would stops it and keeps the old target; a failure is told in a box once
// the window is out of sight.
#include "source/control/file_turn_window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/ui/input.h"
#include "platform/ui/timers.h"
#include "platform/ui/window.h"
#include "platform/win/clock.h"
#include "source/jobs/buffer_file.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/shell/shell_services.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"
#include "source_fixture.h"

namespace twain_test {
namespace {

// Global because a timer procedure is a plain function with no context of its own; press_abort
// needs the id to end its timer.
UINT_PTR g_abort_timer = 0;
int g_abort_presses = 0;

// Presses Abort in the status window as a user would.
void press_abort(HWND, UINT, UINT_PTR, DWORD) {
    // Ended first, so the timer acts once. Left running, it would come round every 10 ms and could
    // abort the second turn of the test too.
    platform::KillTimer(nullptr, g_abort_timer);
    // Two null arguments match any top-level window; the Abort button looked up next tells whether
    // it is the right one.
    HWND status = platform::FindWindowA(nullptr, nullptr);
    HWND button = status != nullptr ? platform::GetDlgItem(status, CDlgStatu::kAbortButton) : nullptr;
    // Nothing is counted here, so a button that was not found shows up as g_abort_presses staying
    // 0.
    if (button == nullptr)
        return;
    RECT r{};
    // The rectangle is in screen coordinates, and the click goes to its middle: a button from 100
    // to 180 across is hit at 140.
    platform::GetWindowRect(button, &r);
    platform::inject_left_click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ++g_abort_presses;
}

class FileTurnWindowTest : public SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        // Done here and again in TearDown, so that an injected click does not reach into another
        // test.
        platform::reset_input_state();
        RegisterFakes();
        Load();
        ASSERT_TRUE(CLocalizer().Load());
        // 40 × 30 RGB samples that differ everywhere.
        BufferFileHeader header = buffer_file::empty_header();
        header.pixel_type = buffer_file::kRgb;
        header.bits_per_sample = 8;
        header.origin_unit = 1200;
        header.bytes_per_line = 40 * 3;
        header.lines = 30;
        header.x_dpi = header.y_dpi = 100;
        uint8_t raw[buffer_file::kHeaderSize];
        buffer_file::encode(header, raw);
        std::string bytes(reinterpret_cast<const char*>(raw), sizeof raw);
        // The line number i / 120 is added so that lines differ as well as samples: sample 0 is 0,
        // and sample 120, the first of the next line, is 840 + 1 = 841, kept as 73 in a byte.
        for (int i = 0; i < 40 * 3 * 30; ++i)
            bytes += static_cast<char>(i * 7 + i / 120);
        m_folder->write_scratch_file("source.raw", bytes);
        platform::responder_clear();
    }
    void TearDown() override {
        platform::reset_input_state();
        SourceFixture::TearDown();
    }
    std::string Path(const char* name) const { return m_folder->scratch_path() + name; }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(FileTurnWindowTest, AbortInTheWindowStopsTheTurnAndKeepsTheOldTarget) {
    // The target exists beforehand with other contents, so a turn that touched it before being
    // aborted would show.
    m_folder->write_scratch_file("target.raw", "the user's old file");
    // Time moves only when the test advances it: the 10 ms timer is overdue after the step of 20,
    // however fast the machine runs.
    platform::ScopedClock clock(platform::ClockMode::Manual);
    g_abort_presses = 0;
    g_abort_timer = platform::SetTimer(nullptr, 0, 10, &press_abort);
    platform::Clock::advance(20);  // due at the first poll
    // Passed in as 1 and written by the turn: it is still 1 after the abort and 0 after the turn
    // that completes.
    int abortable = 1;
    EXPECT_FALSE(RotateRawFileInWindow(Path("source.raw"), Path("target.raw"), 40, 30, 10.0f, 6871, 0, &abortable,
                                       TRUE));
    EXPECT_EQ(g_abort_presses, 1);
    EXPECT_EQ(abortable, 1);
    // An abort is the user's own choice and is not reported as a failure.
    EXPECT_TRUE(responder_records(platform::responder_kind::kMessageBox).empty());
    EXPECT_EQ(Read(Path("target.raw")), "the user's old file");

    // The same call again, now with the timer gone, so it runs to its end and replaces the old
    // file.
    ASSERT_TRUE(RotateRawFileInWindow(Path("source.raw"), Path("target.raw"), 40, 30, 10.0f, 6871, 0, &abortable,
                                      TRUE));
    EXPECT_EQ(abortable, 0);
    // The 44 bytes are the header and 40 * 3 * 30 = 3600 the samples, 3644 in all, for the 40 by
    // 30 output asked for.
    EXPECT_EQ(Read(Path("target.raw")).size(), 44u + 40 * 3 * 30);
}

TEST_F(FileTurnWindowTest, AFailureIsToldInABox) {
    // SetUp writes only source.raw, so opening this source fails. The null shows that a caller
    // need not pass an abort flag.
    EXPECT_FALSE(RotateRawFileInWindow(Path("missing.raw"), Path("target.raw"), 40, 30, 0.0f, 6873, 0, nullptr,
                                       TRUE));
    const auto boxes = responder_records(platform::responder_kind::kMessageBox);
    // Fatal, since boxes[0] is read next and must exist.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, TextOrGenericError(text::kTextMsgErrorOpenFile));
    EXPECT_EQ(boxes[0].owner, shell_owner_window());
}

}  // namespace
}  // namespace twain_test

// The shell's windows on a display: what the screen shows of each (its
// client area when the window manager draws the frame, else all of it) is
// what the layer drew, when it is first shown and after a repaint.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/message_box_window.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/paint.h"
#include "platform/ui/presenter.h"
#include "platform/ui/snapshot.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"
#include "source/twain/shell/about_window.h"
#include "source/twain/shell/engine_error_dialog.h"
#include "source/twain/shell/status_window.h"
#include "tests/platform/ui/x11/xvfb_server.h"

namespace twain_test {
namespace {

bool pump_until(const std::function<bool()>& done, int ms = 8000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        platform::PumpMessages();
        if (done())
            return true;
        platform::wait_for_message(5);
    }
    return done();
}

class PresentedShellWindows : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_server.start())
            GTEST_SKIP() << "no X server: " << m_server.why();
        setenv("DISPLAY", m_server.display().c_str(), 1);
        unsetenv("VENTORA_HEADLESS_WINDOWS");
        ASSERT_TRUE(platform::start_presenter());
    }
    void TearDown() override {
        platform::stop_presenter();
        setenv("DISPLAY", "", 1);
        m_server.stop();
    }

    // Pixels that differ between the screen and the layer's drawing of the
    // part the display shows, once they agree or the deadline passes.
    size_t differences(HWND hwnd) {
        RECT wr{};
        platform::GetWindowRect(hwnd, &wr);
        RECT shown = wr;
        const DWORD style = static_cast<DWORD>(platform::GetWindowLongPtrA(hwnd, GWL_STYLE));
        if ((style & WS_CAPTION) == WS_CAPTION) {
            RECT client{};
            platform::GetClientRect(hwnd, &client);
            POINT origin{0, 0};
            platform::ClientToScreen(hwnd, &origin);
            shown = RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
        }
        const int w = shown.right - shown.left, h = shown.bottom - shown.top;
        size_t diff = SIZE_MAX;
        pump_until([&] {
            int ww = 0, wh = 0;
            const std::vector<uint32_t> drawn = platform::window_pixels(hwnd, &ww, &wh);
            std::vector<uint32_t> screen;
            if (drawn.empty() || !x11_test::screen_part(m_server.display(), shown.left, shown.top, w, h, &screen))
                return false;
            diff = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    diff += screen[static_cast<size_t>(y) * w + x] !=
                                    (drawn[static_cast<size_t>(y + shown.top - wr.top) * ww + x + shown.left -
                                           wr.left] &
                                     0xFFFFFFu)
                                ? 1
                                : 0;
            return diff == 0;
        });
        return diff;
    }

    void expect_shown_as_drawn(HWND hwnd, const char* what) {
        ASSERT_NE(hwnd, nullptr) << what;
        EXPECT_EQ(differences(hwnd), 0u) << what << " when first shown";
        platform::InvalidateRect(hwnd, nullptr, TRUE);
        platform::UpdateWindow(hwnd);
        EXPECT_EQ(differences(hwnd), 0u) << what << " after a repaint";
    }

    x11_test::XvfbServer m_server;
};

TEST_F(PresentedShellWindows, AboutStatusMessageBoxesAndTheEngineErrorShowAsDrawn) {
    {
        CWndAbout about;
        ASSERT_TRUE(about.Create(nullptr));
        expect_shown_as_drawn(about.GetSafeHwnd(), "the about window");
        about.DestroyWindow();
    }
    {
        CDlgStatu status(nullptr);
        ASSERT_TRUE(status.Create(CDlgStatu::IDD));
        status.Show(TRUE);
        status.SetProgress(40, TRUE);
        expect_shown_as_drawn(status.GetSafeHwnd(), "the status window");
        status.DestroyWindow();
    }
    for (UINT style : {MB_OK | MB_ICONHAND, MB_OKCANCEL | MB_ICONQUESTION, MB_OK | MB_ICONEXCLAMATION,
                       MB_YESNO | MB_ICONASTERISK}) {
        HWND box = platform::create_message_box_window(nullptr, "The scanner is not ready.\nTry again.",
                                                       "Tessaro", style);
        platform::ShowWindow(box, SW_SHOW);
        expect_shown_as_drawn(box, "a message box");
        platform::DestroyWindow(box);
    }
    {
        QVgError dialog(nullptr);
        dialog.SetErrorCode(4);
        ASSERT_TRUE(dialog.Create(385));
        dialog.ShowWindow(SW_SHOW);
        expect_shown_as_drawn(dialog.GetSafeHwnd(), "the engine error dialog");
        dialog.DestroyWindow();
    }
}

}  // namespace
}  // namespace twain_test

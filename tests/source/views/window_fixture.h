// A top-level frame for the image windows' tests, message pumping with a
// bound, and pixels read back from a window.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/afx.h"
#include "platform/ui/gdi.h"
#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/paint.h"

namespace views_test {

// Gives window tests a visible 400 by 300 popup frame to hang children on, a message pump that
// stops after 10000 messages so that a window which keeps posting cannot hang a test, and a pixel
// reader. A derived fixture calls the base SetUp() before it creates children and the base
// TearDown() after it destroys them.
inline void pump() {
    MSG m;
    for (int guard = 0; guard < 10000 && platform::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
        platform::TranslateMessage(&m);
        platform::DispatchMessageA(&m);
    }
}

// The client pixels of a window, rows top first.
inline std::vector<COLORREF> client_pixels(HWND window) {
    RECT client;
    platform::GetClientRect(window, &client);
    HDC dc = platform::GetDC(window);
    std::vector<COLORREF> out;
    for (int y = client.top; y < client.bottom; ++y)
        for (int x = client.left; x < client.right; ++x) out.push_back(platform::GetPixel(dc, x, y));
    platform::ReleaseDC(window, dc);
    return out;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::reset_input_state();
        ASSERT_TRUE(frame.CreateEx(0, platform::AfxRegisterWndClass(0, nullptr, reinterpret_cast<void*>(COLOR_BTNFACE + 1)),
                                   "frame", WS_POPUP | WS_VISIBLE, platform::CRect(100, 100, 500, 400), nullptr, 0));
    }
    void TearDown() override {
        frame.DestroyWindow();
        platform::reset_input_state();
        // Pumped last, so that messages left over from the destroyed frame do not reach the next
        // test.
        pump();
    }
    static POINT screen_point(platform::CWnd& wnd, int x, int y) {
        POINT p{x, y};
        wnd.ClientToScreen(&p);
        return p;
    }
    static LPCSTR child_class() { return platform::AfxRegisterWndClass(0); }

    platform::CWnd frame;
};

}  // namespace views_test

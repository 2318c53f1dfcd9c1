// What the tone pages' tests share: an enhancement dialog stand-in that
// counts what the pages ask of it, a top-level window to hold a page, a
// pump that runs posted messages through the pages' key filters, and typed
// or dragged input.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/afx.h"
#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"
#include "platform/win/clock.h"
#include "source/dialogs/enhance_host.h"

namespace dialogs_test {

// The WM_COMMAND word of a click on button id.
inline WPARAM clicked(int id) { return static_cast<WPARAM>(id) | static_cast<WPARAM>(BN_CLICKED) << 16; }

class RecordingHost : public EnhanceHost {
public:
    RecordingHost() { SetEnhanceHost(this); }
    ~RecordingHost() override { SetEnhanceHost(nullptr); }
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;
    void RefreshSamples(int index) override {
        ++refreshes;
        last_index = index;
    }
    void OkFromPanel() override { ++oks; }

    int refreshes = 0;
    int last_index = -1;
    int oks = 0;
};

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::reset_input_state();
        ASSERT_TRUE(m_frame.CreateEx(0, platform::AfxRegisterWndClass(0, nullptr, reinterpret_cast<void*>(COLOR_BTNFACE + 1)),
                                     "Enhancement", WS_POPUP | WS_VISIBLE, platform::CRect(40, 30, 560, 400), nullptr, 0));
    }
    void TearDown() override {
        platform::ClipCursor(nullptr);
        m_frame.DestroyWindow();
        pump();
        platform::reset_input_state();
    }

    // Runs every posted message, offering it to the windows' key filters as
    // the dialog's loop does, then pending paint.
    static void pump() {
        MSG m;
        for (int guard = 0; guard < 10000 && platform::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
            if (platform::walk_pre_translate_tree(&m)) continue;
            platform::TranslateMessage(&m);
            platform::DispatchMessageA(&m);
        }
    }
    static void advance(uint64_t ms) {
        platform::Clock::advance(ms);
        pump();
    }
    static POINT screen(const platform::CWnd& wnd, int x, int y) {
        POINT p{x, y};
        wnd.ClientToScreen(&p);
        return p;
    }
    // Types text into a control of dialog as the user would.
    static void type_into(platform::CWnd& dialog, int id, const char* text) {
        dialog.GetDlgItem(id)->SetFocus();
        platform::inject_text(text);
        pump();
    }
    static std::string text_of(const platform::CWnd& dialog, int id) {
        std::string text;
        dialog.GetDlgItem(id)->GetWindowText(text);
        return text;
    }
    static void press(const platform::CWnd& wnd, int x, int y) {
        const POINT p = screen(wnd, x, y);
        platform::inject_left_down(p.x, p.y);
        pump();
    }
    static void move_to(const platform::CWnd& wnd, int x, int y) {
        const POINT p = screen(wnd, x, y);
        platform::inject_mouse_move(p.x, p.y);
        pump();
    }
    static void release(const platform::CWnd& wnd, int x, int y) {
        const POINT p = screen(wnd, x, y);
        platform::inject_left_up(p.x, p.y);
        pump();
    }

    platform::ScopedClock m_clock{platform::ClockMode::Manual};
    platform::CWnd m_frame;
};

}  // namespace dialogs_test

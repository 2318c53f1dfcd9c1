// What the dialog tests share: texts distinct from the templates', a
// control-window stand-in, the manual clock, and a user's hands on a modal
// dialog (typing into a field, clicking a control) as steps of the
// responder's script, so each check runs inside the dialog's own loop.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/window.h"
#include "platform/win/clock.h"
#include "platform/win/responder.h"
#include "source/control/control_window_calls_stub.h"
#include "source/twain/text/text_table.h"

namespace dialogs_test {

inline std::string window_text(HWND hwnd) {
    char buffer[256] = "";
    platform::GetWindowTextA(hwnd, buffer, sizeof buffer);
    return buffer;
}

inline std::string item_text(HWND dialog, int id) { return window_text(platform::GetDlgItem(dialog, id)); }

inline POINT centre_of(HWND control) {
    RECT r{};
    platform::GetWindowRect(control, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The user replaces a field's text by typing. The focus moves at once, as
// the user's click would move it, so the keys that follow go to the field.
inline void type_into(HWND dialog, int id, const char* typed) {
    const HWND edit = platform::GetDlgItem(dialog, id);
    platform::SetFocus(edit);
    platform::SendMessageA(edit, EM_SETSEL, 0, -1);
    platform::inject_text(typed);
}

class PreviewResolutionSource : public ControlWindowCallsStub {
public:
    int ComputePreviewDpi() const override { return maximum; }
    int maximum = 200;
};

class DialogTest : public testing::Test {
protected:
    void SetUp() override {
        text::shared_text_table().clear();
        for (const auto& [id, text] : texts())
            text::shared_text_table().add(id, text);
        platform::responder_clear();
        platform::reset_input_state();
        SetControlWindowCalls(&m_control);
    }
    void TearDown() override {
        SetControlWindowCalls(nullptr);
        text::shared_text_table().clear();
        platform::responder_clear();
        platform::reset_input_state();
        EXPECT_TRUE(platform::top_level_windows().empty());
    }
    virtual std::vector<std::pair<int, std::string>> texts() const { return {}; }

    // One step inside the dialog's loop: the action, then what it caused is
    // delivered before the next step.
    static void Step(std::function<void(HWND)> action) {
        platform::responder_script_step(platform::responder_kind::kDialog,
                                        platform::ResponderStep{std::move(action), nullptr, 0});
    }
    static void Answer(int answer) { platform::responder_script(platform::responder_kind::kDialog, answer); }

    platform::ScopedClock m_clock{platform::ClockMode::Manual};
    PreviewResolutionSource m_control;
};

}  // namespace dialogs_test

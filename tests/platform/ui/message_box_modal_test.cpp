// Message boxes raised on the window thread run as a box window in their
// own loop: input inside the loop answers them, the owner is disabled, the
// owner's timers go on, and each box is logged once however it ended.
#include <string>
#include <vector>

#include "control_test_support.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/presenter.h"
#include "platform/win/responder.h"

using namespace platform;

namespace ui_test {
namespace {

void act_on_box(std::function<void(HWND)> action) {
    responder_script_step(responder_kind::kMessageBox, ResponderStep{std::move(action), nullptr, 0});
}

POINT centre_of(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class ModalBoxes : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        responder_clear();
    }
    void TearDown() override {
        responder_clear();
        ControlTest::TearDown();
    }
    static size_t boxes_logged() {
        size_t n = 0;
        for (const ResponderRecord& r : responder_log())
            n += r.kind == responder_kind::kMessageBox ? 1 : 0;
        return n;
    }
};

TEST_F(ModalBoxes, InputInsideTheLoopAnswersTheBox) {
    enum class Input { Return, Escape, Click };
    struct Case {
        const char* what;
        UINT style;
        Input input;
        int clicked;  // the button clicked
        int answer;
    };
    const Case cases[] = {
        {"Return presses the default", MB_YESNO | MB_DEFBUTTON2, Input::Return, 0, IDNO},
        {"Escape cancels", MB_OKCANCEL, Input::Escape, 0, IDCANCEL},
        {"Escape on OK alone is OK", MB_OK, Input::Escape, 0, IDOK},
        {"a click on Retry", MB_RETRYCANCEL | MB_ICONEXCLAMATION, Input::Click, IDRETRY, IDRETRY},
        {"a click on Ignore", MB_ABORTRETRYIGNORE, Input::Click, IDIGNORE, IDIGNORE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        responder_clear();
        responder_set_strict(true);
        bool owner_disabled = false;
        std::string caption;
        int depth = 0;
        act_on_box([&](HWND box) {
            owner_disabled = !IsWindowEnabled(parent);
            char text[64] = "";
            GetWindowTextA(box, text, sizeof text);
            caption = text;
            depth = ModalLoop::depth();
            if (c.input == Input::Click) {
                const POINT p = centre_of(GetDlgItem(box, c.clicked));
                inject_left_click(p.x, p.y);
                return;
            }
            SetFocus(box);
            inject_key(c.input == Input::Return ? VK_RETURN : VK_ESCAPE);
        });
        testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBoxA(parent, "Scan the next page?", "Tessaro", c.style), c.answer);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(owner_disabled);
        EXPECT_EQ(caption, "Tessaro");
        EXPECT_EQ(depth, 1);
        EXPECT_TRUE(IsWindowEnabled(parent));
        EXPECT_EQ(FindWindowA("VentoraMessageBox", nullptr), nullptr);
        EXPECT_EQ(boxes_logged(), 1u);  // ended by input, still logged once
        EXPECT_EQ(responder_unscripted_count(), 0u);
    }
}

TEST_F(ModalBoxes, ScriptedAndDefaultAnswersStillEndThemAndTheOwnersTimersRun) {
    ScopedClock clock(ClockMode::Automatic);
    SetTimer(parent, 3, 100, nullptr);
    journal().clear();
    responder_script_step(responder_kind::kMessageBox,
                          ResponderStep{nullptr, [&](HWND) { return messages_of(parent, {WM_TIMER}).size() >= 2; },
                                        5000});
    responder_script(responder_kind::kMessageBox, IDRETRY);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(parent, "The scanner is warming up.", "Tessaro", MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(messages_of(parent, {WM_TIMER}).size(), 2u);
    // Unscripted: the default button, as before.
    EXPECT_EQ(MessageBoxA(parent, "Replace the file?", "Tessaro", MB_YESNO | MB_DEFBUTTON2), IDNO);
    testing::internal::GetCapturedStderr();
    KillTimer(parent, 3);
    const auto log = responder_log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].text, "The scanner is warming up.");
    EXPECT_EQ(log[0].owner, parent);
    EXPECT_EQ(log[1].style, MB_YESNO | MB_DEFBUTTON2);
}

// Only a display that shows the box brings a person to answer it: the
// presenter's flag alone (a host told windows can be seen) leaves an
// unscripted box to its default, so nothing waits for no one.
TEST_F(ModalBoxes, WithoutADisplayShowingItAnUnscriptedBoxTakesItsDefault) {
    set_presenter_running(true);
    responder_set_strict(false);
    testing::internal::CaptureStderr();
    const int answer = MessageBoxA(parent, "Replace the file?", "Tessaro", MB_YESNOCANCEL | MB_DEFBUTTON2);
    testing::internal::GetCapturedStderr();
    set_presenter_running(false);
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(boxes_logged(), 1u);
}

}  // namespace
}  // namespace ui_test

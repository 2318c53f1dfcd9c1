// The owner a message box gets when its caller names none: the caller's
// active window, else the window in front, whichever thread asks.
#include <thread>

#include "platform/win/responder.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace platform;
using ui_test::make_window;

class OwnerlessBoxes : public ui_test::UiTest {
protected:
    void TearDown() override {
        responder_clear();
        SetActiveWindow(nullptr);
        UiTest::TearDown();
    }
    // The owner logged for one box raised on this thread or on a worker.
    static HWND owner_of_box(HWND given, bool on_worker) {
        responder_clear();
        auto raise = [given] { MessageBoxA(given, "Calibration finished", "Calibration", MB_OK); };
        if (on_worker) {
            std::thread worker(raise);
            worker.join();
        } else {
            raise();
        }
        const auto log = responder_log();
        return log.size() == 1 ? log[0].owner : reinterpret_cast<HWND>(-1);
    }
};

TEST_F(OwnerlessBoxes, AreOwnedByTheActiveWindowElseTheOneInFront) {
    EXPECT_EQ(owner_of_box(nullptr, false), nullptr) << "no window shown";
    EXPECT_EQ(owner_of_box(nullptr, true), nullptr) << "no window shown";

    HWND back = make_window(WS_POPUP | WS_VISIBLE, nullptr, "back");
    HWND front = make_window(WS_POPUP | WS_VISIBLE, nullptr, "front");
    HWND hidden = make_window(WS_POPUP, nullptr, "hidden, on top");
    ASSERT_EQ(top_level_windows().front(), hidden);
    EXPECT_EQ(GetForegroundWindow(), front);

    struct Case {
        const char* what;
        HWND given;
        HWND active;
        bool on_worker;
        HWND owner;
    };
    const Case cases[] = {
        {"a given owner stays", back, nullptr, false, back},
        {"a given owner stays on a worker", back, front, true, back},
        {"the window in front", nullptr, nullptr, false, front},
        {"the caller's active window, though behind", nullptr, back, false, back},
        {"a worker has no active window: the one in front", nullptr, back, true, front},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetActiveWindow(c.active);
        EXPECT_EQ(owner_of_box(c.given, c.on_worker), c.owner);
    }
}

}  // namespace

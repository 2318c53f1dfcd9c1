// A host that registered DAT_CALLBACK and asks for the windows: they run on
// a thread of the source's own from MSG_ENABLEDS, and come back to the
// thread they were made on however the session ends.
#include "source_fixture.h"

#include <stdlib.h>

#include "platform/ui/window.h"
#include "platform/win/thread.h"
#include "source/control/ventora_control.h"
#include "source/twain/protocol/window_policy.h"

namespace twain_test {
namespace {

class InterfaceThread : public SourceFixture {
protected:
    void RegisterCallback() {
        TW_CALLBACK callback{};
        ASSERT_EQ(Call(DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback), TWRC_SUCCESS);
    }
};

TEST_F(InterfaceThread, TheWindowsRunElsewhereAndComeBackAtEveryEnd) {
    enum class End { kDisable, kDisableTwice, kCloseEnabled, kUnloadEnabled };
    struct EndCase {
        const char* name;
        End end;
    };
    const EndCase cases[] = {
        {"disabled, then closed", End::kDisable},
        {"disabled, enabled again, disabled, closed", End::kDisableTwice},
        {"closed while enabled", End::kCloseEnabled},
        {"unloaded while enabled", End::kUnloadEnabled},
    };
    setenv(twain::kHeadlessWindowsVariable, "1", 1);
    const DWORD self = platform::GetCurrentThreadId();
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        RegisterFakes();
        Load();
        ASSERT_EQ(Open(), TWRC_SUCCESS);
        RegisterCallback();
        QVgVentoraControl* control = GetControlWindow();
        const HWND control_window = control->GetSafeHwnd();
        ASSERT_EQ(Enable(1), TWRC_SUCCESS);
        const HWND frame = control->GetPreviewFrameWindow();
        ASSERT_TRUE(platform::IsWindow(frame));
        const DWORD interface_thread = platform::GetWindowThreadProcessId(frame, nullptr);
        EXPECT_NE(interface_thread, self);
        EXPECT_EQ(platform::GetWindowThreadProcessId(control_window, nullptr), interface_thread);
        // Calls are answered from there while it runs.
        EXPECT_EQ(Source().GetState(), twain::kStateEnabled);
        EXPECT_EQ(Condition(), TWCC_SUCCESS);

        TW_USERINTERFACE ui{};
        switch (c.end) {
        case End::kDisable:
            EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
            // Hidden and kept until the source is unloaded, back on the
            // host's thread with the control window.
            EXPECT_FALSE(platform::IsWindowVisible(frame));
            EXPECT_EQ(platform::GetWindowThreadProcessId(frame, nullptr), self);
            EXPECT_EQ(platform::GetWindowThreadProcessId(control_window, nullptr), self);
            {
                TW_IDENTITY given = m_given;
                EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &given), TWRC_SUCCESS);
            }
            break;
        case End::kDisableTwice: {
            EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
            // The kept windows go with the control window to the new
            // thread, which makes the windows anew and lets the old ones go.
            ASSERT_EQ(Enable(1), TWRC_SUCCESS);
            const HWND again = control->GetPreviewFrameWindow();
            EXPECT_FALSE(platform::IsWindow(frame));
            EXPECT_TRUE(platform::IsWindowVisible(again));
            EXPECT_NE(platform::GetWindowThreadProcessId(again, nullptr), self);
            EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
            EXPECT_EQ(platform::GetWindowThreadProcessId(again, nullptr), self);
            TW_IDENTITY given = m_given;
            EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &given), TWRC_SUCCESS);
            break;
        }
        case End::kCloseEnabled: {
            TW_IDENTITY given = m_given;
            EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &given), TWRC_SUCCESS);
            EXPECT_EQ(platform::GetWindowThreadProcessId(control_window, nullptr), self);
            break;
        }
        case End::kUnloadEnabled:
            break;
        }
        Unload();
        // Every window of the source went with it, on this thread.
        EXPECT_FALSE(platform::IsWindow(control_window));
        EXPECT_EQ(platform::live_window_count(), 0u);
    }
}

TEST_F(InterfaceThread, AHostThatPassesEventsKeepsTheWindowsOnItsThread) {
    setenv(twain::kHeadlessWindowsVariable, "1", 1);
    RegisterFakes();
    Load();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    const HWND frame = GetControlWindow()->GetPreviewFrameWindow();
    EXPECT_EQ(platform::GetWindowThreadProcessId(frame, nullptr), platform::GetCurrentThreadId());
    TW_USERINTERFACE ui{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
}

}  // namespace
}  // namespace twain_test

// ShowUI TRUE: the windows are made when someone can see them or when the
// headless-windows setting asks for them; otherwise the source enables
// without them, answers TWRC_CHECKSTATUS and notifies at once.
#include "source_fixture.h"

#include <stdlib.h>

#include "platform/ui/presenter.h"
#include "platform/ui/window.h"
#include "source/control/ventora_control.h"
#include "source/twain/protocol/window_policy.h"

namespace twain_test {
namespace {

class UserInterface : public SourceFixture {
protected:
    void TearDown() override {
        platform::set_presenter_running(false);
        SourceFixture::TearDown();
    }
};

TEST_F(UserInterface, WindowsOnlyWhereTheyCanBeSeenOrAreAskedForHeadless) {
    struct Case {
        const char* name;
        bool headless_setting;
        bool presenter;
        TW_UINT16 answer;
        bool windows;
    };
    const Case cases[] = {
        {"neither", false, false, TWRC_CHECKSTATUS, false},
        {"the setting", true, false, TWRC_SUCCESS, true},
        {"a presenter", false, true, TWRC_SUCCESS, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.headless_setting)
            setenv(twain::kHeadlessWindowsVariable, "1", 1);
        else
            unsetenv(twain::kHeadlessWindowsVariable);
        platform::set_presenter_running(c.presenter);
        {
            std::lock_guard<std::mutex> guard(world().lock);
            world().notices.clear();
        }
        RegisterFakes();
        Load();
        ASSERT_EQ(Open(), TWRC_SUCCESS);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Enable(1), c.answer);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Source().GetState(), c.windows ? twain::kStateEnabled : twain::kStateXferReady);
        EXPECT_EQ(platform::IsWindow(GetControlWindow()->GetPreviewFrameWindow()) != 0, c.windows);
        // Without windows the scan starts at once and the host is told.
        EXPECT_EQ(Notices().size(), c.windows ? 0u : 1u);
        EXPECT_EQ(said.find(twain::kHeadlessWindowsVariable) != std::string::npos, !c.windows) << said;
        TW_USERINTERFACE ui{};
        EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
        Unload();
    }
}

// The setting's off values.
TEST_F(UserInterface, TheHeadlessSettingIsOnForAnyValueButEmptyAndZero) {
    const struct {
        const char* value;  // null: unset
        bool on;
    } values[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
    for (const auto& v : values) {
        SCOPED_TRACE(v.value != nullptr ? v.value : "(unset)");
        if (v.value != nullptr)
            setenv(twain::kHeadlessWindowsVariable, v.value, 1);
        else
            unsetenv(twain::kHeadlessWindowsVariable);
        EXPECT_EQ(twain::HeadlessWindowsRequested(), v.on);
    }
}

}  // namespace
}  // namespace twain_test

// The control window hands the application shell its services for as long
// as it lives: boxes it owns, its preferences file, the device state the
// error dialog reads, and nothing of it once the module has gone.
#include <gtest/gtest.h>

#include "source/control/ventora_control.h"
#include "source/twain/protocol/app_startup.h"
#include "source/twain/shell/engine_status_report.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/shell/shell_services.h"
#include "source/twain/text/localizer.h"
#include "source_fixture.h"

namespace twain_test {
namespace {

class ShellServicesOfTheControlWindow : public SourceFixture {
protected:
    static std::vector<platform::ResponderRecord> Boxes() {
        return responder_records(platform::responder_kind::kMessageBox);
    }
};

TEST_F(ShellServicesOfTheControlWindow, LastFromStartUpToClose) {
    EXPECT_EQ(installed_shell_services(), nullptr);
    RegisterFakes();
    Load();
    ASSERT_TRUE(CLocalizer().Load());
    QVgVentoraControl* control = GetControlWindow();
    ASSERT_NE(control, nullptr);
    ASSERT_NE(control->GetSafeHwnd(), nullptr);
    EXPECT_NE(installed_shell_services(), nullptr);
    EXPECT_EQ(shell_owner_window(), control->GetSafeHwnd());
    EXPECT_EQ(shell_ini_path(), control->GetIniPath(FALSE));
    EXPECT_FALSE(shell_stop_scan());  // nothing runs yet

    platform::responder_clear();
    ShowWarning(21003);
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, control->GetSafeHwnd());

    // A device state reported on the host's thread is the one the control
    // window keeps for its error dialog.
    platform::responder_clear();
    ShowEngineStatus(5);
    EXPECT_EQ(control->GetErrorCode(), 5);
    EXPECT_EQ(shell_reported_status(), 5);

    Unload();
    EXPECT_EQ(installed_shell_services(), nullptr);
    EXPECT_EQ(shell_owner_window(), nullptr);
    EXPECT_FALSE(ReportEngineStatus(-1));  // no window can show it now
    platform::responder_clear();
    ShowWarning(21003);
    boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, nullptr);
}

}  // namespace
}  // namespace twain_test

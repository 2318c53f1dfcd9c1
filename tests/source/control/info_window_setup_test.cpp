// The information window as the control window makes it at an enable: the
// real window behind the control window's calls, the frame lines its
// refreshes write, the preview's reports on its lines, and gone at unload.
#include <string>

#include "platform/ui/window.h"
#include "source/control/ventora_control.h"
#include "source/views/preview_reports.h"
#include "source/views/wnd_info.h"
#include "source_fixture.h"

namespace twain_test {
namespace {

class InfoWindowSetup : public SourceFixture {};

TEST_F(InfoWindowSetup, TheEnableMakesTheWindowThatTheRefreshesAndReportsReach) {
    RegisterFakes();
    Load();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    QVgVentoraControl& control = *GetControlWindow();
    CWndInfo* info = control.GetInfoWindow();
    ASSERT_NE(info, nullptr);
    const HWND handle = control.GetInfoWindowHandle();
    EXPECT_EQ(info->GetSafeHwnd(), handle);
    // The enable's refresh wrote the frame lines in the stored unit.
    EXPECT_EQ(info->label_text(CWndInfo::kLineW).rfind("W:", 0), 0u) << info->label_text(CWndInfo::kLineW);
    EXPECT_NE(info->free_space_text(), "");

    // A unit the user picks comes back as whole pixels.
    control.DispatchCommand(1034);
    const std::string width = info->label_text(CWndInfo::kLineW);
    EXPECT_EQ(width.find('.'), std::string::npos) << width;
    EXPECT_GT(width.size(), 2u) << width;

    PreviewReports* reports = GetPreviewReports();
    ASSERT_NE(reports, nullptr);
    reports->SetCursorPosition(1.5, 2.25, FALSE);
    EXPECT_EQ(info->label_text(CWndInfo::kLineX), "X:  1.5");
    EXPECT_EQ(reports->GetMagnifierSize().cx, 7);

    Unload();
    EXPECT_FALSE(platform::IsWindow(handle));
}

}  // namespace
}  // namespace twain_test

// The preview frame window at enable: the control window makes it, reaches
// it, its view and its output-size panel through its call tables, fills
// them with the current job, and lets them go at disable.
#include <string>

#include "open_control_window.h"
#include "platform/ui/window.h"
#include "source/twain/widgets/tool_button.h"
#include "source/views/view_prev.h"
#include "source/views/wnd_prev.h"
#include "source/views/wnd_scale.h"

namespace twain_test {
namespace {

class PreviewFrameSetup : public OpenControlWindow {
protected:
    void TearDown() override {
        CWndPrev::reset_remembered_tool();
        SourceFixture::TearDown();
    }
};

TEST_F(PreviewFrameSetup, EnableMakesTheFrameAndTheRefreshesReachIt) {
    Job().GetScaleInfo().SetLocked(0).SetUnit(6).SetWidth(150.0f).SetHeight(75.0f);
    Control().SetScaleUnit(32869);
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    CWndPrev* frame = Control().GetPreviewFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetSafeHwnd(), Control().GetPreviewFrameWindow());
    EXPECT_EQ(Control().GetChildWindows().preview_frame, static_cast<PreviewFrameCalls*>(frame));
    EXPECT_EQ(Control().GetChildWindows().scale_panel(), static_cast<ScalePanelCalls*>(frame->scale_panel()));
    ASSERT_NE(Control().GetChildWindows().preview_view(), nullptr);

    // The job's output size in the panel, the job's area in the view.
    std::string width, height;
    frame->scale_panel()->width_edit()->GetWindowText(width);
    frame->scale_panel()->height_edit()->GetWindowText(height);
    EXPECT_EQ(width, "150");
    EXPECT_EQ(height, "75");
    platform::CRect area;
    frame->view()->GetArea(&area);
    EXPECT_FALSE(area.IsRectEmpty());
    // The tool of the preferences is pressed.
    EXPECT_TRUE(frame->button(6820)->IsPressed());

    // A disable hides the frame; it stays until the source is unloaded.
    const HWND window = frame->GetSafeHwnd();
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
    EXPECT_TRUE(platform::IsWindow(window));
    EXPECT_FALSE(platform::IsWindowVisible(window));
    EXPECT_EQ(Control().GetPreviewFrame(), frame);
}

TEST_F(PreviewFrameSetup, ASecondEnableGivesTheNewFrameTheJobAgain) {
    Job().GetScaleInfo().SetLocked(1).SetUnit(6).SetWidth(120.0f).SetHeight(120.0f);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(Enable(1), TWRC_SUCCESS);
        CWndPrev* frame = Control().GetPreviewFrame();
        ASSERT_NE(frame, nullptr);
        std::string width;
        frame->scale_panel()->width_edit()->GetWindowText(width);
        EXPECT_EQ(width, "120");
        platform::CRect area;
        frame->view()->GetArea(&area);
        EXPECT_FALSE(area.IsRectEmpty());
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
    }
}

}  // namespace
}  // namespace twain_test

// The preview frame window at enable: the control window makes it, reaches
// it, its view and its output-size panel through its call tables, fills
// them with the current job, and lets them go at disable.
#include <string>

#include "enabled_control_window.h"
#include "open_control_window.h"
#include "platform/win/responder.h"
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

// In the separation mode the frame's Proof button asks whether the
// separation library opens; the control window answers from the library
// it binds, so a library that opens keeps Proof usable and one that does
// not disables it.
TEST_F(PreviewFrameSetup, TheProofProbeReachesTheSeparationLibraryThroughTheControlWindow) {
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    CWndPrev* frame = Control().GetPreviewFrame();
    ASSERT_NE(frame, nullptr);
    RecordingSeparationLibrary library;
    Control().SetSeparationLibrary(&library);
    ASSERT_TRUE(Control().GetPreviewImage()->Create(small_rgb_header(30, 20)));
    Control().SetOperatorType(6941);
    const HWND proof = platform::GetDlgItem(frame->GetSafeHwnd(), 6931);

    frame->UpdateProofButton();
    EXPECT_EQ(library.log, (std::vector<std::string>{"1000", "1010"}));
    EXPECT_TRUE(platform::IsWindowEnabled(proof));

    library.log.clear();
    library.open_status = 0xFFFE;
    platform::responder_script(platform::responder_kind::kMessageBox, IDOK);
    frame->UpdateProofButton();
    EXPECT_EQ(library.log, (std::vector<std::string>{"1000"}));
    EXPECT_FALSE(platform::IsWindowEnabled(proof));

    Control().SetOperatorType(6940);
    Control().SetSeparationLibrary(nullptr);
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

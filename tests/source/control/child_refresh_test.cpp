// The refresh of the child windows against recording stand-ins: the full
// refresh's order, what a line-art or an sRGB job shows in the control
// panel, the preview rendered into the display buffer, and the
// pre-filter's keys and system commands for the whole window set.
#include <algorithm>

#include "fake_engine.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "open_control_window.h"
#include "recording_child_windows.h"
#include "source/control/control_panel.h"
#include "source/control/ventora_control.h"
#include "source/jobs/buffer_file.h"
#include "source/twain/shell/status_window.h"

namespace twain_test {
namespace {

// Drives the control window's refresh with its child windows replaced by recorders, so a test
// reads the calls made to them as an ordered list of strings in m_windows.log. Setup enables the
// source first, because the panel and frame windows used here need an enabled source, and then
// installs the recorders. A test changes the job or the control, runs a refresh, a command or the
// message filter, and compares the log, the panel's texts or the state of the windows. Most tests
// clear the log between two steps, so that each comparison covers one step alone.
class ChildRefresh : public OpenControlWindow {
protected:
    void SetUp() override {
        OpenControlWindow::SetUp();
        ASSERT_EQ(Enable(1), TWRC_SUCCESS);
        Control().SetChildWindows(m_windows.windows());
        // Whatever enabling or the swap itself recorded is dropped here, so a test's log starts
        // with its own calls.
        m_windows.log.clear();
    }
    void TearDown() override {
        // A test can end without a control window. Where there is one, an empty set replaces the
        // recorders before the base teardown, so that the control no longer refers to m_windows,
        // which goes with the fixture.
        if (GetControlWindow() != nullptr)
            Control().SetChildWindows(ChildWindows{});
        SourceFixture::TearDown();
    }
    // Dereferences without a check, so it may be used only while the source is enabled and the
    // panel exists.
    QWndControl& Panel() { return *Control().GetControlPanel(); }
    std::string PanelText(int id) {
        std::string text;
        Panel().GetControl(id)->GetWindowText(text);
        return text;
    }
    bool PopupEnabled(int id) { return Panel().GetControl(id)->IsWindowEnabled() != 0; }
    // A 4 x 2 colour preview and its display buffer.
    void MakePreview() {
        BufferFileHeader header = buffer_file::empty_header();
        header.pixel_type = buffer_file::kRgb;
        header.bits_per_sample = 8;
        // Four pixels of three one-byte samples fill 12 bytes without padding. No width is set
        // here; the render test expects it to come out as 12 / 3 = 4.
        header.bytes_per_line = 12;
        header.lines = 2;
        header.x_dpi = header.y_dpi = 100;
        CImageBuffer& image = *Control().GetPreviewImage();
        // A failing ASSERT in this helper returns from the helper only. The calling test is marked
        // as failed but runs on.
        ASSERT_TRUE(image.Create(header));
        const uint8_t line[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        ASSERT_TRUE(image.WriteLine(0, line, 12));
        ASSERT_TRUE(AllocateDisplayBuffer(image));
    }
    MSG Message(HWND window, UINT message, WPARAM wparam) {
        MSG m{};
        m.hwnd = window;
        m.message = message;
        m.wParam = wparam;
        return m;
    }
    // Hands the message straight to the filter without a message loop, so the effect is complete
    // when the call returns and the result is the filter's own.
    BOOL Filter(HWND window, UINT message, WPARAM wparam) {
        MSG m = Message(window, message, wparam);
        return Control().PreTranslateMessage(&m);
    }

    RecordingChildWindows m_windows;
};

// A unit chosen in a unit menu: the rulers and the information window's
// frame lines go over to it at once.
TEST_F(ChildRefresh, AUnitCommandReachesTheRulersAndTheFrameLines) {
    const struct {
        UINT command;
        std::vector<std::string> log;
    } cases[] = {
        {1034, {"SetUnit 1034", "ShowFrameInfo"}},
        {1032, {"SetUnit 1032", "ShowFrameInfo"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        m_windows.log.clear();
        EXPECT_EQ(Control().DispatchCommand(c.command), 1);
        // The command number is itself stored as the unit: command 1034 leaves GetViewUnit() at
        // 1034.
        EXPECT_EQ(Control().GetViewUnit(), static_cast<int>(c.command));
        EXPECT_EQ(m_windows.log, c.log);
    }
}

TEST_F(ChildRefresh, AFullRefreshRunsItsStepsInOrder) {
    Control().SetOperatorType(6940);
    Control().SetScaleUnit(32865);
    Control().SetViewUnit(1034);
    Control().SetScanType(6970);
    // The window is not told the command number: mode 32826 arrives in the list below as
    // "SetScanMode 0".
    ASSERT_EQ(Job().SetScanMode(32826), 1);
    // Read after the mode is set and before the refresh, so the expected text follows what the job
    // holds then and not a fixed number.
    const std::string dpi = std::to_string(Job().GetResolutionDpi());
    // The argument 0 asks for the full refresh; 1, used further down, leaves out the units and
    // rulers.
    Control().UpdateAll(0);
    // The whole list is compared, so an extra, missing or displaced call fails. The arguments of
    // ShowRulers and SelectTool are read from the control, so for these two the test fixes the
    // place and not a particular value.
    const std::vector<std::string> wanted = {
        // Full refresh only: the units and rulers.
        "SetUnitCommand 32865", "SetUnit 1034", "ShowRulers " + std::to_string(Control().GetShowRuler()),
        // The job's place, tools and output size.
        "SetHolderSwitch 1", "SetArea", "SelectTool " + std::to_string(Control().GetToolCommand()),
        "UpdateTransformButtons", "SetScaleInfo", "SetResolution " + dpi, "SetFrameSize",
        "EnableRenameButton 0", "EnableDeleteButton 0", "SetScanType 6970",
        // Its frames and mode.
        "ShowFrameInfo", "InvalidateAllFrames", "SetScanMode 0",
        // The preview rendered again and the job selected.
        "SetImage", "Refresh 1", "SelectJob 0",
    };
    EXPECT_EQ(m_windows.log, wanted);

    // Job-related only: no units; what did not change is not sent again.
    m_windows.log.clear();
    Control().UpdateAll(1);
    EXPECT_EQ(m_windows.count("SetUnitCommand 32865"), 0);
    // Both possible arguments are counted because the ruler setting is not fixed by the test; the
    // sum must be 0 either way.
    EXPECT_EQ(m_windows.count("ShowRulers 0") + m_windows.count("ShowRulers 1"), 0);
    EXPECT_EQ(m_windows.count("SetArea"), 0);
    EXPECT_EQ(m_windows.count("SetScaleInfo"), 1);  // forced
}

TEST_F(ChildRefresh, ThePanelShowsTheJobsLevelsOrItsBrightness) {
    Job().SetActiveChannel(1);
    ASSERT_EQ(Job().SetScanMode(32826), 1);
    Job().SetAutoAdjust(0);
    Control().SetOperatorType(6942);  // levels of its own, not Full Control's
    Job().SetHighlight(222, 1);
    Job().SetShadow(22, 1);
    // Gamma is held in hundredths: 175 must appear in the panel as "1.75".
    Job().SetGamma(175, 1);
    Control().UpdateAll(1);
    EXPECT_EQ(PanelText(20011), "222");
    EXPECT_EQ(PanelText(20012), "22");
    EXPECT_EQ(PanelText(20010), "1.75");
    EXPECT_EQ(Panel().GetChannelKind(), 2);  // green

    // In this mode field 20011 changes its meaning from highlight to brightness, so it goes from
    // "222" to "-35". The other two fields keep the text the first refresh wrote.
    ASSERT_EQ(Job().SetScanMode(32831), 1);
    Job().SetBrightness(-35);
    Control().UpdateAll(1);
    EXPECT_EQ(PanelText(20011), "-35");
    EXPECT_EQ(PanelText(20012), "22");  // untouched
    EXPECT_EQ(PanelText(20010), "1.75");
    // The kind changes from 2 to 5 although the job's active channel is still 1, so the mode
    // decides here and not the channel.
    EXPECT_EQ(Panel().GetChannelKind(), 5);
}

TEST_F(ChildRefresh, ThePrinterProfilePopupFollowsTheColourSpace) {
    struct Case {
        int mode;
        bool enabled;
    };
    // Disabled and enabled modes alternate, so each refresh after the first has to turn the popup
    // round; one that stuck in either state would fail.
    const Case cases[] = {{32828, false}, {32826, true}, {32829, false}, {32827, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(Job().SetScanMode(c.mode), 1);
        Control().UpdateAll(1);
        EXPECT_EQ(PopupEnabled(6523), c.enabled);
    }
}

TEST_F(ChildRefresh, ThePreviewIsRenderedIntoTheDisplayBufferWithTheJobsSettings) {
    // With this operator type no reference image is set. The second half switches to 6942 to see
    // that one extra call.
    Control().SetOperatorType(6940);
    MakePreview();
    // Comes after MakePreview, so the engine's log holds only what ReprocessPreview causes.
    reset_fake_engine();
    Control().ReprocessPreview(0);
    const FakePreviewLog log = fake_preview_log();
    EXPECT_EQ(log.commands, (std::vector<int32_t>{4, 3}));
    ASSERT_EQ(log.displays.size(), 1u);
    // The geometry follows from the preview's header: 12 bytes a line at 3 bytes a pixel give a
    // width of 4, and 3 samples of 8 bits give 24 bits a pixel.
    EXPECT_EQ(log.displays[0].width, 4);
    EXPECT_EQ(log.displays[0].height, 2);
    EXPECT_EQ(log.displays[0].bytes_per_line, 12);
    EXPECT_EQ(log.displays[0].samples, 3);
    EXPECT_EQ(log.displays[0].bits_per_pixel, 24);
    EXPECT_EQ(log.display_flags[0], 0x3FFFu);
    EXPECT_EQ(log.display_bytes[0], (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_NE(Job().GetScanJob()->DisplayImage, nullptr);
    EXPECT_TRUE(IsDisplayBufferValid());
    // The argument of ReprocessPreview is passed on to the view: 0 gives "Refresh 0", while the
    // full refresh above recorded "Refresh 1".
    EXPECT_EQ(m_windows.log, (std::vector<std::string>{"SetImage", "Refresh 0"}));

    // Ventora Match keeps the image as the view's reference too.
    Control().SetOperatorType(6942);
    m_windows.log.clear();
    Control().ReprocessPreview(0);
    EXPECT_EQ(m_windows.log, (std::vector<std::string>{"SetImage", "SetReferenceImage", "Refresh 0"}));
}

TEST_F(ChildRefresh, EnablingFollowsTheWholeWindowSet) {
    Control().EnableAll(FALSE);
    EXPECT_FALSE(Panel().IsWindowEnabled());
    EXPECT_FALSE(platform::IsWindowEnabled(Control().GetPreviewFrameWindow()));
    EXPECT_FALSE(platform::IsWindowEnabled(Control().GetJobListWindowHandle()));
    // With the scanner closed one more DisableCommandButtons is due in each pass: 2 when disabling
    // and 1 when enabling. With it open the numbers are 1 and 0.
    const int closed = Control().IsScannerOpen() ? 0 : 1;
    EXPECT_EQ(m_windows.count("EnableCommandButtons 0"), 1);
    EXPECT_EQ(m_windows.count("DisableCommandButtons"), 1 + closed);
    m_windows.log.clear();
    Control().EnableAll(TRUE);
    EXPECT_TRUE(Panel().IsWindowEnabled());
    EXPECT_TRUE(platform::IsWindowEnabled(Control().GetInfoWindowHandle()));
    EXPECT_EQ(m_windows.count("EnableCommandButtons 1"), 1);
    EXPECT_EQ(m_windows.count("UpdateProofButton"), 1);
    // Without a scanner its buttons stay disabled.
    EXPECT_EQ(m_windows.count("DisableCommandButtons"), closed);

    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
    m_windows.log.clear();
    Control().EnableAll(FALSE);  // no windows: nothing
    EXPECT_TRUE(m_windows.log.empty());
}

TEST_F(ChildRefresh, TheDeleteKeyDeletesTheFrame) {
    // This rectangle adds a second frame to the job list, which gives Delete a frame to take away.
    Control().OnFrameRectCommand(32800, RECT{1200, 1200, 2400, 2400});
    ASSERT_EQ(Control().GetJobList()->GetCount(), 2);
    // The filter answers 0 although it has deleted the frame, so the key is not reported as used
    // up.
    EXPECT_EQ(Filter(Control().GetPreviewFrameWindow(), WM_KEYDOWN, VK_DELETE), 0);
    EXPECT_EQ(Control().GetJobList()->GetCount(), 1);
    Filter(Control().GetPreviewFrameWindow(), WM_KEYDOWN, VK_BACK);
    EXPECT_EQ(Control().GetJobList()->GetCount(), 1);

    // In one of the panel's value fields Delete edits the text and the
    // frame stays.
    Control().OnFrameRectCommand(32800, RECT{1200, 1200, 2400, 2400});
    ASSERT_EQ(Control().GetJobList()->GetCount(), 2);
    const HWND edit = platform::GetDlgItem(Control().GetControlPanelWindow(), 20011);  // highlight
    ASSERT_NE(edit, nullptr);
    Filter(edit, WM_KEYDOWN, VK_DELETE);
    EXPECT_EQ(Control().GetJobList()->GetCount(), 2);
}

TEST_F(ChildRefresh, TheSystemMenuOfAnyOfTheWindowsActsOnTheWholeSet) {
    const HWND frame = Control().GetPreviewFrameWindow();
    const HWND windows[] = {frame, Control().GetControlPanelWindow(), Control().GetJobListWindowHandle(),
                            Control().GetInfoWindowHandle()};
    // True only if each of the four windows is in the asked state. all_visible(false) therefore
    // means that all are hidden, not merely that one is.
    auto all_visible = [&](bool visible) {
        for (HWND w : windows)
            if ((platform::IsWindowVisible(w) != 0) != visible)
                return false;
        return true;
    };
    ASSERT_TRUE(all_visible(true));
    // The menu's low four bits carry how it was chosen.
    Filter(frame, WM_SYSCOMMAND, SC_MINIMIZE | 0x2);
    // SC_MINIMIZE is 0xF020, so the filter was given 0xF022 and has to mask the last digit before
    // it compares.
    EXPECT_TRUE(Control().IsIconic());
    EXPECT_TRUE(all_visible(false));
    // Sent from another window than the one that was minimized, since any window of the set must
    // bring back the whole set.
    Filter(Control().GetInfoWindowHandle(), WM_SYSCOMMAND, SC_MAXIMIZE);
    EXPECT_FALSE(Control().IsIconic());
    EXPECT_TRUE(all_visible(true));

    // The same numbers in another message, or from a window of someone
    // else, are no command.
    const HWND stranger = platform::CreateWindowExA(0, platform::AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10,
                                                    nullptr, nullptr, nullptr, nullptr);
    Filter(frame, WM_COMMAND, SC_CLOSE);
    Filter(frame, WM_KEYDOWN, SC_MINIMIZE);
    Filter(stranger, WM_SYSCOMMAND, SC_CLOSE);
    Filter(stranger, WM_SYSCOMMAND, SC_MINIMIZE);
    platform::DestroyWindow(stranger);
    EXPECT_FALSE(Control().IsIconic());
    EXPECT_EQ(std::count_if(Notices().begin(), Notices().end(), [](const Notice& n) { return n.message == MSG_CLOSEDSREQ; }), 0);

    // Closing is the application's decision in TWAIN, so the command ends in one MSG_CLOSEDSREQ
    // notice to it.
    Filter(frame, WM_SYSCOMMAND, SC_CLOSE);
    const std::vector<Notice> notices = Notices();
    EXPECT_EQ(std::count_if(notices.begin(), notices.end(), [](const Notice& n) { return n.message == MSG_CLOSEDSREQ; }), 1);
}

TEST_F(ChildRefresh, AStatusWindowLeftShowingIsHiddenByTheNextMessage) {
    CDlgStatu* status = Control().GetStatusWindow();
    ASSERT_NE(status, nullptr);
    status->ShowWindow(SW_SHOW);
    ASSERT_TRUE(status->IsWindowVisible());
    // A mouse move is neither a key nor a system command, so the hiding cannot depend on the
    // branches of the filter that handle those.
    Filter(Control().GetPreviewFrameWindow(), WM_MOUSEMOVE, 0);
    EXPECT_FALSE(status->IsWindowVisible());
}

}  // namespace
}  // namespace twain_test

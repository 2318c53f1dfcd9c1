// The control window's bindings and windows: the four windows an enable with
// a user interface creates, where they go, and the missing chooser's trace.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/window.h"
#include "platform/win/system_info.h"
#include "source/control/control_window_calls.h"
#include "source/control/ventora_control.h"
#include "source/jobs/image_buffer.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"
#include "source/views/preview_frame_rules.h"
#include "source_fixture.h"

namespace twain_test {
namespace {

class ControlWindows : public SourceFixture {};

// Titles longer than 255 characters are cut, as the buffer also holds the closing zero.
std::string title_of(HWND window) {
    char text[256] = {};
    platform::GetWindowTextA(window, text, sizeof text);
    return text;
}

TEST_F(ControlWindows, EnableWithInterfaceCreatesTheFourWindowsAndDisableHidesThemUntilUnload) {
    RegisterFakes();
    Load();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    QVgVentoraControl& control = *GetControlWindow();
    CLocalizer texts;
    // The handles are copied here, so they can still be tested after Unload, when the control
    // window may no longer be used.
    struct Wanted { HWND window; int title; DWORD style; };
    const Wanted wanted[] = {
        {control.GetPreviewFrameWindow(), text::kTextMenuShortcutPreviewWnd,
         WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX},
        {control.GetControlPanelWindow(), text::kTextTipWindowScanControl, WS_POPUP | WS_VISIBLE | WS_CAPTION},
        {control.GetJobListWindowHandle(), text::kTextMenuShortcutJobListWnd, WS_POPUP | WS_VISIBLE | WS_CAPTION},
        {control.GetInfoWindowHandle(), text::kTextMenuInfo, WS_POPUP | WS_VISIBLE | WS_CAPTION},
    };
    for (const Wanted& w : wanted) {
        SCOPED_TRACE(w.title);
        ASSERT_TRUE(platform::IsWindow(w.window));
        // Without this, a text that could not be loaded would match an empty title and the
        // comparison would pass.
        EXPECT_FALSE(texts.GetText(w.title).empty());
        // The menus' texts without their access-key marks.
        EXPECT_EQ(title_of(w.window), views::without_mnemonics(texts.GetText(w.title)));
        EXPECT_EQ(title_of(w.window).find('&'), std::string::npos);
        // Masked and compared with the whole value, because WS_CAPTION is made of two bits and a
        // test for non-zero would accept one of them. Other style bits are ignored.
        EXPECT_EQ(static_cast<DWORD>(platform::GetWindowLongA(w.window, GWL_STYLE)) & w.style, w.style);
        EXPECT_TRUE(platform::IsWindowVisible(w.window));
    }
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
    // WindowsExist turns false on disable although the windows are only hidden, as the loop below
    // shows: their handles stay valid.
    EXPECT_FALSE(control.WindowsExist());
    for (const Wanted& w : wanted) {
        SCOPED_TRACE(w.title);
        EXPECT_TRUE(platform::IsWindow(w.window));
        EXPECT_FALSE(platform::IsWindowVisible(w.window));
    }
    // Only unloading destroys the windows.
    Unload();
    for (const Wanted& w : wanted)
        EXPECT_FALSE(platform::IsWindow(w.window));
}

// The windows' places go with the preferences; a minimised window's top is
// -1, so it is never brought back off the screen.
TEST_F(ControlWindows, SavedSettingsKeepWhereTheWindowsAre) {
    RegisterFakes();
    Load();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    QVgVentoraControl& control = *GetControlWindow();
    // Both windows are changed before SaveSettings, which is what copies their places into the
    // preferences.
    platform::MoveWindow(control.GetControlPanelWindow(), 40, 50, 200, 300, TRUE);
    platform::ShowWindow(control.GetInfoWindowHandle(), SW_MINIMIZE);
    control.SaveSettings(*control.GetCurrentJob());
    RECT panel{}, info{};
    platform::GetWindowRect(control.GetControlPanelWindow(), &panel);
    // Compared with the rectangle the window really has, not with the numbers passed to
    // MoveWindow.
    EXPECT_EQ(control.GetControlWndRect().left, panel.left);
    EXPECT_EQ(control.GetControlWndRect().top, panel.top);
    EXPECT_EQ(control.GetControlWndRect().right, panel.right);
    platform::GetWindowRect(control.GetInfoWindowHandle(), &info);
    EXPECT_EQ(control.GetPixelInfoWndRect().left, info.left);
    EXPECT_EQ(control.GetPixelInfoWndRect().top, -1);
    // As written: a fresh read of the file gives them back.
    QPreferences read;
    // A separate object reads the file, so these values cannot come from the control window's
    // memory.
    read.Load(control.GetIniPath(FALSE).c_str(), control.GetSection().c_str(), FALSE);
    EXPECT_EQ(read.GetControlWndRect().left, panel.left);
    EXPECT_EQ(read.GetPixelInfoWndRect().top, -1);
}

// An enable brings the preview kept from the last session back when the
// preferences keep it, and settles the current job for the scanner.
TEST_F(ControlWindows, EnableRestoresTheKeptPreviewAndSettlesTheJob) {
    struct Case {
        int keep;
        bool file;
        bool restored;
    };
    // The preview comes back only when both hold: the preferences keep it and the file is there.
    const Case cases[] = {{1, true, true}, {1, false, false}, {0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "keep " << c.keep << (c.file ? " with" : " without") << " a file");
        m_folder->write_user_file("Tessaro50.ini", "[Setting]\nControlVersion=1.000000\nOperatorType=6940\nKeepPreviewImage=" +
                                                       std::to_string(c.keep) + "\n");
        RegisterFakes();
        Load();
        ASSERT_EQ(Open(), TWRC_SUCCESS);
        QVgVentoraControl& control = *GetControlWindow();
        const std::string kept = control.GetPreviewTempPath();
        // A file left by the row before would spoil the row that expects none.
        std::remove(kept.c_str());
        // A tiny picture of three lines: 12 bytes a line at 3 bytes a pixel is 4 pixels across,
        // and 3 x 12 gives the 36 bytes written below.
        BufferFileHeader header = buffer_file::empty_header();
        header.pixel_type = buffer_file::kRgb;
        header.bits_per_sample = 8;
        header.origin_unit = 1200;
        header.bytes_per_line = 12;
        header.lines = 3;
        header.x_dpi = header.y_dpi = 75;
        if (c.file) {
            CImageBuffer image;
            ASSERT_TRUE(image.Create(header));
            const std::vector<uint8_t> pixels(36, 42);
            ASSERT_TRUE(image.WriteLine(0, pixels.data(), 36));
            ASSERT_TRUE(image.SaveFile(kept.c_str(), nullptr));
        }
        CJob& job = *control.GetCurrentJob();
        // The job is given these settings after Open, so any change to them seen below was made by
        // Enable.
        ASSERT_EQ(job.SetScanMode(32831), 1);
        job.SetFlipRotateId(6874);
        job.SetOriginal(32811);  // no transparency unit is ready here
        ASSERT_EQ(Enable(1), TWRC_SUCCESS);
        EXPECT_EQ(!control.GetPreviewImage()->IsEmpty(), c.restored);
        if (c.restored) {
            std::vector<uint8_t> read(36);
            ASSERT_TRUE(control.GetPreviewImage()->ReadLine(0, read.data(), 36));
            EXPECT_EQ(read, std::vector<uint8_t>(36, 42));
            // The resolution comes from the restored picture's header.
            EXPECT_EQ(control.GetPreviewDpi(), 75);
            ASSERT_NE(GetDisplayBuffer(), nullptr);
            // Restoring must also fill the display buffer, not just the preview image, or there
            // would be nothing to draw.
            EXPECT_EQ(GetDisplayBuffer()->GetLines(), 3);
        }
        // Checked in all three rows: the job is settled whether or not a preview was restored. The
        // rotation id goes from 6874 to 6871 and the original from 32811 to 32810. The current job
        // is fetched again here.
        EXPECT_EQ(control.GetCurrentJob()->GetFlipRotateId(), 6871);
        EXPECT_EQ(control.GetCurrentJob()->GetOriginal(), 32810);
        // The next row writes a new settings file, which is read only after a fresh load and open.
        Unload();
    }
}

TEST_F(ControlWindows, LayoutGrowsThePreviewOnAWiderScreenAndPlacesTheOthersBesideIt) {
    RegisterFakes();
    Load();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    QVgVentoraControl& control = *GetControlWindow();
    // The source is open but not enabled, so the layout is worked out from the given screen size
    // before the four windows are created.
    const auto small = control.LayOutWindows(800, 600);
    const auto large = control.LayOutWindows(1024, 768);
    // 360 x 470 becomes 460 x 601; the other windows keep their sizes.
    EXPECT_EQ((large.preview.right - large.preview.left) - (small.preview.right - small.preview.left), 100);
    // The growth follows the screen: 360 x 1024 / 800 is 460.8 and 470 x 768 / 600 is 601.6, both
    // with the fraction dropped, which gives 100 more across and 131 more down.
    EXPECT_EQ((large.preview.bottom - large.preview.top) - (small.preview.bottom - small.preview.top), 131);
    EXPECT_EQ(large.control.right - large.control.left, small.control.right - small.control.left);
    // The windows touch without a gap: the panel starts at the preview's right edge, the info
    // window at the panel's right edge, and the job list lies under the panel.
    EXPECT_EQ(small.control.left, small.preview.right);
    EXPECT_EQ(small.info.left, small.control.right);
    EXPECT_EQ(small.job_list.top, small.control.bottom);
    EXPECT_EQ(small.job_list.left, small.preview.right);

    // A stored control-panel place marked minimised is ignored; another is taken.
    control.SetControlWndRect(RECT{40, -1, 300, 400});
    EXPECT_EQ(control.LayOutWindows(800, 600).control.left, small.control.left);
    control.SetControlWndRect(RECT{40, 30, 300, 400});
    const auto stored = control.LayOutWindows(800, 600);
    EXPECT_EQ(stored.control.left, 40);
    EXPECT_EQ(stored.control.top, 30);
    // Only the corner is taken from the stored place; the width must match that of the default
    // layout.
    EXPECT_EQ(stored.control.right - stored.control.left, small.control.right - small.control.left);
}

TEST_F(ControlWindows, MissingChooserKeepsTheNoScannerMessageAndLogsTheFile) {
    RegisterFakes(true, false);
    Load();
    // Both logs are emptied after Load, so that what is found below was produced by Open.
    platform::clear_debug_output();
    platform::responder_clear();
    // Open still succeeds without the chooser; the user is told by a message instead.
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    bool logged = false;
    for (const std::string& line : platform::debug_output())
        logged = logged || line.find("QVLocalChooser.DLL") != std::string::npos;
    EXPECT_TRUE(logged);
    CLocalizer texts;
    const std::string no_scanner = texts.GetText(text::kTextDlgSetupNoScanner);
    bool shown = false;
    // The text may be part of a longer message, so the records are searched and not compared
    // whole.
    for (const platform::ResponderRecord& record : platform::responder_log())
        shown = shown || record.text.find(no_scanner) != std::string::npos;
    EXPECT_TRUE(shown);
}

TEST_F(ControlWindows, TheWindowsMenuChecksFollowWhichWindowsAreShown) {
    RegisterFakes();
    Load();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    QVgVentoraControl& control = *GetControlWindow();
    // The control window is itself the preferences object, so the pointer leads to its own base
    // part and not to a copy.
    EXPECT_EQ(control.GetPreferences(), static_cast<QPreferences*>(&control));
    for (UINT command : {32851u, 32852u, 32853u})
        EXPECT_EQ(control.IsWindowShown(command), FALSE) << "before the windows exist: " << command;
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    // Hidden directly and not through a menu command, so the answer has to come from the window's
    // real state.
    platform::ShowWindow(control.GetJobListWindowHandle(), SW_HIDE);
    struct Case {
        UINT command;
        BOOL shown;
    };
    // 32852 is the job list hidden above. The last two ids get FALSE even though the other windows
    // are on the screen.
    const Case cases[] = {{32851, TRUE}, {32852, FALSE}, {32853, TRUE}, {32854, FALSE}, {32850, FALSE}};
    for (const Case& c : cases)
        EXPECT_EQ(control.IsWindowShown(c.command), c.shown) << c.command;
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
    // After a disable the window still exists but is hidden, so its menu check must be off.
    EXPECT_EQ(control.IsWindowShown(32851), FALSE);
}

}  // namespace
}  // namespace twain_test

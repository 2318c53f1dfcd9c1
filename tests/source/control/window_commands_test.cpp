// The commands that act on the windows, as their senders dispatch them: the
// shortcut menu's show, focus and size rows, the preview's zoom, invert,
// rulers and proof, a duplicated frame, help and the about window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "enabled_control_window.h"
#include "platform/ui/input.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"
#include "source/jobs/buffer_file.h"
#include "source/twain/text/localizer.h"
#include "source/twain/shell/about_window.h"
#include "source/twain/text/text_ids.h"

namespace twain_test {
namespace {

// Each test sends a command number through Dispatch and reads the outcome from the job, the real
// windows, the recorded message boxes or the call log in m_windows. The fixture hands over an
// empty log, which lets a test compare it as a whole; a test that dispatches repeatedly clears it
// in between.
class WindowCommands : public EnabledControlWindow {
protected:
    BOOL Dispatch(UINT id) { return Control().DispatchCommand(id); }
    // A preview of the given size in 1/1200 inch at the bed's origin.
    void MakePreview(int width, int height) {
        // The first argument is bytes per line, the second the number of lines. One pixel covers
        // 24/1200 inch, so 2400 x 1200 gives 100 pixels (300 bytes) by 50 lines. Dividing before
        // multiplying keeps the line a whole number of three-byte pixels.
        BufferFileHeader header = small_rgb_header(width / 24 * 3, height / 24);
        CImageBuffer& image = *Control().GetPreviewImage();
        // A fatal assertion returns from this helper alone: the calling test would go on with the
        // preview rectangle not set.
        ASSERT_TRUE(image.Create(header));
        Control().SetPreviewRect(RECT{0, 0, width, height});
    }
    // Returns the texts in the order recorded. A caller that wants the boxes of one command calls
    // responder_clear before dispatching it.
    static std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const auto& box : responder_records(platform::responder_kind::kMessageBox))
            texts.push_back(box.text);
        return texts;
    }
};

TEST_F(WindowCommands, ShortcutRowsShowFocusAndSizeTheirWindows) {
    const HWND panel = Control().GetControlPanelWindow();
    const HWND jobs = Control().GetJobListWindowHandle();
    const HWND info = Control().GetInfoWindowHandle();
    const HWND frame = Control().GetPreviewFrameWindow();
    struct Step {
        UINT command;
        HWND window;
        bool visible;
    };
    // Twice each: hidden, then shown again.
    const Step toggles[] = {
        {32851, panel, false}, {32851, panel, true}, {32852, jobs, false},
        {32852, jobs, true},   {32853, info, false}, {32853, info, true},
    };
    // The rows depend on their order: a window must be visible at its first row, and what that row
    // leaves is the starting point of the second.
    for (const Step& s : toggles) {
        SCOPED_TRACE(s.command);
        EXPECT_EQ(Dispatch(s.command), 1);
        EXPECT_EQ(platform::IsWindowVisible(s.window) != 0, s.visible);
    }
    // The toggles above have left both windows visible again by the time the focus is asked for.
    EXPECT_EQ(Dispatch(32854), 1);
    EXPECT_EQ(platform::GetFocus(), panel);
    EXPECT_EQ(Dispatch(32855), 1);
    EXPECT_EQ(platform::GetFocus(), jobs);
    // Maximised first, so that the restore after it has something to undo.
    EXPECT_EQ(Dispatch(32857), 1);
    EXPECT_TRUE(platform::IsZoomed(frame));
    EXPECT_EQ(Dispatch(32856), 1);
    EXPECT_FALSE(platform::IsZoomed(frame));
}

TEST_F(WindowCommands, ThePreviewZooms) {
    EXPECT_EQ(Dispatch(6827), 1);
    // The whole log is compared, so a second call to the recorded windows would fail as surely as
    // a missing one.
    EXPECT_EQ(m_windows.log, (std::vector<std::string>{"ZoomTo100"}));
}

TEST_F(WindowCommands, RulersAndInvertFlipTheirSettingAndBackAgain) {
    Control().SetOperatorType(6940);
    // Kept for the end of the test, where an odd number of toggles must have left the opposite
    // value.
    const int first_invert = Job().GetImageInvert();
    struct Case {
        UINT command;
        std::function<int()> setting;
        // The windows' calls that show the new value v.
        std::function<std::vector<std::string>(int)> shown;
    };
    // The invert row packs the job's flag and its record's into one number: both off is 0, both on
    // is 3. Step 2 therefore passes only when both are back where they began.
    const Case cases[] = {
        {32808, [&] { return Control().GetShowRuler(); },
         [](int v) { return std::vector<std::string>{"ShowRulers " + std::to_string(v)}; }},
        {6880, [&] { return Job().GetImageInvert() * 2 + Job().GetScanJob()->Invert; },
         [](int) { return std::vector<std::string>{"UpdateTransformButtons", "RefreshJob"}; }},
    };
    for (const Case& c : cases) {
        // Read once per command, not per step: step 1 must differ from it and step 2 must equal it
        // again.
        const int before = c.setting();
        for (int step = 1; step <= 2; ++step) {
            SCOPED_TRACE(testing::Message() << c.command << " step " << step);
            // Cleared for each step, so that a count of 1 belongs to this dispatch. A ruler
            // setting that starts at 0 needs "ShowRulers 1" in step 1 and "ShowRulers 0" in step
            // 2.
            m_windows.log.clear();
            EXPECT_EQ(Dispatch(c.command), 1);
            const int now = c.setting();
            EXPECT_EQ(now != before, step == 1);
            for (const std::string& call : c.shown(now))
                EXPECT_EQ(m_windows.count(call), 1) << call;
        }
    }
    // In matched colour (here without a colour-management module to set
    // the preview up with) the toggle still reaches the job and its record.
    Control().SetOperatorType(6942);
    // The loop's two toggles cancelled each other, so this third one leaves the flag opposite to
    // first_invert.
    Dispatch(6880);
    Control().SetOperatorType(6940);
    // After a toggle the job's flag and its record's agree.
    EXPECT_NE(Job().GetImageInvert(), first_invert);
    EXPECT_EQ(Job().GetScanJob()->Invert, Job().GetImageInvert());
}

TEST_F(WindowCommands, DuplicateAddsACopyThatBecomesCurrent) {
    // Used again after the dispatch, so the existing job must stay at its address while the list
    // grows.
    CJob* first = &Job();
    EXPECT_EQ(Dispatch(32801), 1);
    ASSERT_EQ(Jobs().GetCount(), 2);
    EXPECT_NE(&Job(), first);
    EXPECT_EQ(Job().GetScanMode(), first->GetScanMode());
    EXPECT_EQ(m_windows.count("AddJob"), 1);
    // The index counts from zero: 1 is the second of the two jobs, the copy.
    EXPECT_EQ(m_windows.count("SelectJob 1"), 1);
    // Either way of redrawing the frames will do, hence the sum.
    EXPECT_GE(m_windows.count("InvalidateAllFrames") + m_windows.count("InvalidateFrameOutline"), 1);
}

TEST_F(WindowCommands, AboutOpensOneCentredWindowAndHelpAsksForItsPage) {
    EXPECT_EQ(Dispatch(32809), 1);
    const HWND about = Control().GetAboutWindow();
    ASSERT_TRUE(platform::IsWindow(about));
    EXPECT_TRUE(platform::IsWindowVisible(about));
    RECT placed{};
    platform::GetWindowRect(about, &placed);
    platform::CRect wanted;
    // A temporary about object works out the expected rectangle, so the test holds no coordinates
    // of its own.
    CWndAbout().GetRect(&wanted);
    EXPECT_EQ(placed.left, wanted.left);
    EXPECT_EQ(placed.top, wanted.top);
    EXPECT_EQ(placed.right, wanted.right);
    // Asked again while it shows: the same window.
    EXPECT_EQ(Dispatch(32809), 1);
    EXPECT_EQ(Control().GetAboutWindow(), about);
    // Closed by the user: the next command opens a new one.
    platform::DestroyWindow(about);
    EXPECT_EQ(Dispatch(32809), 1);
    // The handle is not compared with the old one, because the system may give a destroyed
    // window's value out again.
    EXPECT_TRUE(platform::IsWindow(Control().GetAboutWindow()));

    // Drops what the about window may have recorded, so the count below belongs to the help
    // command.
    platform::responder_clear();
    EXPECT_EQ(Dispatch(32806), 1);
    // Help may open its page or put up a message box; one of either counts as an answer.
    const size_t asked = responder_records(platform::responder_kind::kShellExecute).size() +
                         responder_records(platform::responder_kind::kMessageBox).size();
    EXPECT_GE(asked, 1u);
}

TEST_F(WindowCommands, AProofNeedsAFrameInsideThePreview) {
    struct Case {
        const char* what;
        int scan_mode;
        bool preview;
        RECT frame;
        float degrees;
        int opener_answer;
        BOOL result;
        bool warned;
        bool opened;
    };
    // The preview covers 2400 x 1200 of the bed.
    const Case cases[] = {
        // First, while no preview was made.
        {"no preview yet", job_ids::kModeRgb, false, {100, 100, 600, 600}, 0.0f, 1, 1, false, false},
        {"line art has no proof", job_ids::kModeLineArt, true, {100, 100, 600, 600}, 0.0f, 1, 1, false, false},
        {"a frame inside", job_ids::kModeRgb, true, {100, 100, 600, 600}, 0.0f, 1, 1, false, true},
        {"its corner on the right edge", job_ids::kModeRgb, true, {100, 100, 2400, 600}, 0.0f, 1, 0, true, false},
        {"its corner on the bottom edge", job_ids::kModeRgb, true, {100, 100, 600, 1200}, 0.0f, 1, 0, true, false},
        {"turned out of the preview", job_ids::kModeRgb, true, {10, 10, 600, 600}, 30.0f, 1, 0, true, false},
        {"turned, inside", job_ids::kModeRgb, true, {400, 400, 900, 700}, -30.0f, 1, 1, false, true},
        {"no proof window", job_ids::kModeRgb, true, {100, 100, 600, 600}, 0.0f, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.preview)
            MakePreview(2400, 1200);
        Job().SetScanMode(c.scan_mode);
        Job().SetScanRect(c.frame.left, c.frame.top, c.frame.right, c.frame.bottom);
        Job().SetRotation(c.degrees);
        std::vector<ProofRequest> requests;
        // The lambda refers to this round's requests and row, so it must not be called after the
        // round ends. The next round replaces it, and the line after the loop removes the last
        // one.
        Control().SetProofOpener([&](const ProofRequest& r) {
            requests.push_back(r);
            return c.opener_answer;
        });
        platform::responder_clear();
        EXPECT_EQ(Dispatch(6931), c.result);
        const std::vector<std::string> boxes = Boxes();
        // Counts this one text, so a different message box would not be taken for the warning.
        EXPECT_EQ(std::count(boxes.begin(), boxes.end(), CLocalizer().GetText(text::kTextImageInsufficent)),
                  c.warned ? 1 : 0);
        // Fatal, because requests[0] is read below.
        ASSERT_EQ(requests.size(), c.opened ? 1u : 0u);
        // Only an open proof window keeps the windows disabled.
        EXPECT_EQ(platform::IsWindowEnabled(Control().GetPreviewFrameWindow()) != 0, !(c.opened && c.result));
        if (c.opened) {
            const ProofRequest& r = requests[0];
            EXPECT_EQ(r.frame.left, c.frame.left);
            EXPECT_GE(r.degrees, 0.0f);
            EXPECT_LT(r.degrees, 360.0f);
            // The request carries the angle in 0..360: -30 arrives as 330.
            EXPECT_FLOAT_EQ(r.degrees, c.degrees < 0 ? c.degrees + 360.0f : c.degrees);
            // The turned frame's bounds are centred on the frame, so the offset is half the extra
            // width. A 500 wide, 300 high frame turned by 30 degrees has bounds about 583 wide,
            // which gives about 41.
            EXPECT_EQ(r.offset.x, ((r.bounds.right - r.bounds.left) - (c.frame.right - c.frame.left)) / 2);
            EXPECT_GE(r.offset.y, 0);
            EXPECT_EQ(r.image, Control().GetPreviewImage());
        }
        // A row that opened the proof leaves the windows disabled; without this the next row's
        // check of the enabled state would fail.
        Control().EnableAll(TRUE);
    }
    Control().SetProofOpener(nullptr);
}

// The control panel's scan-mode button on the real control window: the menu
// it shows is prepared for the job (its mode checked, each mode grayed as
// the rules say) and the item chosen in it changes the job.
TEST_F(WindowCommands, APanelButtonShowsItsMenuPreparedForTheJobAndSendsTheChoice) {
    Control().SetOperatorType(6940);
    Job().SetScanMode(job_ids::kModeRgb);
    const HWND button = platform::GetDlgItem(Control().GetControlPanelWindow(), 6240);
    ASSERT_NE(button, nullptr);
    RECT r{};
    platform::GetWindowRect(button, &r);
    // The button's centre in screen coordinates, as GetWindowRect gives them.
    const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};

    std::vector<std::pair<int, UINT>> states;
    // Runs while the popup is up and notes the items' states. Returning false leaves the menu
    // without a choice, which the unchanged mode below confirms.
    platform::set_menu_driver([&](HWND popup) {
        HMENU shown = platform::popup_window_menu(popup);
        for (int id : {32826, 32830, 32831})
            states.emplace_back(id, platform::GetMenuState(shown, static_cast<UINT>(id), MF_BYCOMMAND));
        return false;
    });
    platform::inject_left_click(at.x, at.y);
    platform::PumpMessages();
    // Removed before the second click, which is answered by the scripted choice.
    platform::set_menu_driver({});
    // Three states mean the driver ran exactly once. Had no menu appeared, the loop below would
    // pass without checking anything.
    ASSERT_EQ(states.size(), 3u);
    for (const auto& [id, state] : states) {
        SCOPED_TRACE(id);
        // The menu's command numbers are also the job's scan-mode values, so they can be compared
        // directly.
        EXPECT_EQ((state & MF_CHECKED) != 0, id == job_ids::kModeRgb);
        EXPECT_EQ((state & MF_GRAYED) == 0, Control().IsScanModeAllowed(id) != 0);
    }
    EXPECT_EQ(Job().GetScanMode(), job_ids::kModeRgb);  // nothing chosen

    // The answer is queued before the click, because the menu runs inside PumpMessages.
    platform::responder_script(platform::responder_kind::kPopupMenu, job_ids::kModeGrey);
    platform::inject_left_click(at.x, at.y);
    platform::PumpMessages();
    EXPECT_EQ(Job().GetScanMode(), job_ids::kModeGrey);
}

}  // namespace
}  // namespace twain_test

// The preview frame window tried by injected input and by the control
// window's calls: where each child sits, the menu bar, double clicks, the
// smallest size, the zoom slider, the resolution button, the transform and
// tool buttons and the Proof rule, with the shipped texts loaded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame_window_stand_in.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi_wrappers.h"
#include "platform/ui/input.h"
#include "platform/win/clock.h"
#include "platform/win/responder.h"
#include "platform/win/temp_system_folder.h"
#include "tests/shipped_texts.h"
#include "source/control/popup_menu_button.h"
#include "source/jobs/buffer_file.h"
#include "source/twain/shell/engine_error_dialog.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/string_table.h"
#include "source/twain/text/text_ids.h"
#include "source/twain/widgets/tool_button.h"
#include "source/views/preview_frame_rules.h"
#include "source/views/view_prev.h"
#include "source/views/wnd_prev.h"
#include "source/views/wnd_scale.h"
#include "window_fixture.h"

namespace views_test {
namespace {

// Drives a real preview frame whose control window is replaced by m_calls, which holds the job,
// the preferences and the scanner state and records the commands sent to it. A test sets that
// state, then clicks, sends a message or calls an update method, and reads back the buttons, the
// captions and the records. The resolution dialog is replaced by a function steered through the
// globals here. Input and timers go through the message queue and a manual clock, so a test pumps,
// and where time matters advances the clock, before it checks.
int g_dialog_answer = IDOK;
int g_dialog_dpi = 0;
// Holds the dpi of each call of the scripted dialog, so its size also tells how often the dialog
// opened.
std::vector<int> g_dialog_opened_at;

// Writes the chosen dpi even when the answer is IDCANCEL, so the cancelled case shows that the
// frame goes by the answer and not by the value left behind.
int scripted_dialog(platform::CWnd*, int dpi, int* chosen) {
    g_dialog_opened_at.push_back(dpi);
    *chosen = g_dialog_dpi;
    return g_dialog_answer;
}

// Each test gets a new frame of 360 by 470 pixels, outer size, with the preview at 50 dpi and a
// scan frame from (1200, 1200) to (3600, 4800). Preferences and job are filled in before
// make_frame(), because the caption of the resolution button is expected to show 50 as soon as the
// window is up.
class PreviewFrame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(load_shipped_texts(m_folder));
        platform::reset_input_state();
        platform::responder_clear();
        // The remembered tool and the dialog hook belong to the class and outlive a frame, so they
        // are put back here and again in TearDown().
        CWndPrev::reset_remembered_tool();
        CWndPrev::set_preview_dpi_dialog(scripted_dialog);
        g_dialog_opened_at.clear();
        m_calls.preferences.SetPreviewDpi(50);
        m_calls.job.SetScanRect(1200, 1200, 3600, 4800);
        make_frame(RECT{40, 30, 400, 500});
    }
    void TearDown() override {
        // The frame goes while m_calls still exists and the hook is still set; the pump at the end
        // then clears what is left in the queue.
        m_frame.reset();
        CWndPrev::set_preview_dpi_dialog(nullptr);
        CWndPrev::reset_remembered_tool();
        platform::reset_input_state();
        pump();
    }
    void make_frame(const RECT& rect) {
        m_frame = std::make_unique<CWndPrev>(nullptr, "Preview");
        ASSERT_TRUE(m_frame->CreatePreviewFrame(rect, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_THICKFRAME));
        pump();
    }
    // GetWindowRect() answers in screen coordinates; ScreenToClient() turns both corners into the
    // frame's client coordinates, the ones the layout tables use.
    RECT child_rect(platform::CWnd& child) const {
        RECT r;
        child.GetWindowRect(&r);
        m_frame->ScreenToClient(&r);
        return r;
    }
    POINT centre_on_screen(platform::CWnd& child) const {
        RECT r;
        child.GetWindowRect(&r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Clicks by screen position and not by a message to the child, so the child must be visible
    // and uncovered at its centre for the click to reach it.
    void click(platform::CWnd& child) {
        const POINT at = centre_on_screen(child);
        platform::inject_left_click(at.x, at.y);
        pump();
    }
    bool enabled(int id) const { return m_frame->button(id)->IsWindowEnabled() != 0; }
    std::string caption(platform::CWnd& window) const {
        std::string out;
        window.GetWindowText(out);
        return out;
    }
    std::string dpi_text(int dpi) const {
        return std::to_string(dpi) + " " + CLocalizer().GetText(text::kTextPopResolutionDpi);
    }
    void make_preview() {
        BufferFileHeader header = buffer_file::empty_header();
        header.pixel_type = buffer_file::kRgb;
        header.bits_per_sample = 8;
        // Two RGB pixels of three 8-bit samples take these six bytes.
        header.bytes_per_line = 6;
        header.lines = 1;
        header.x_dpi = header.y_dpi = 50;
        ASSERT_TRUE(m_calls.preview.Create(header));
    }

    std::unique_ptr<platform::TempSystemFolder> m_folder;
    // Time stands still until a test advances it, so two clicks in a row count as a double click
    // however slowly the test runs.
    platform::ScopedClock m_clock{platform::ClockMode::Manual};
    FrameWindowStandIn m_calls;
    // Declared after m_calls and so destroyed before it, even if TearDown() did not reset it.
    std::unique_ptr<CWndPrev> m_frame;
};

TEST_F(PreviewFrame, EveryChildSitsAtItsPlace) {
    platform::CRect client;
    m_frame->GetClientRect(&client);
    const int cb = client.bottom, cr = client.right;
    struct Case {
        int id;
        RECT rect;
    };
    // The places are fixed from the top left except in the last three rows, which hang on the
    // client's right and bottom edges around a strip 16 pixels high. The picture buttons are 36
    // pixels square and one pixel apart, so their tops go up by 37: 94, 131, 168 and on to 427.
    const Case cases[] = {
        {20575, {2, 25, 176, 79}},     {6930, {186, 26, 266, 51}},    {6931, {271, 26, 351, 51}},
        {6932, {186, 52, 266, 77}},    {32799, {271, 52, 351, 77}},   {6820, {7, 94, 43, 130}},
        {6821, {7, 131, 43, 167}},     {6826, {7, 168, 43, 204}},     {6822, {7, 205, 43, 241}},
        {6823, {7, 242, 43, 278}},     {6824, {7, 279, 43, 315}},     {6825, {7, 316, 43, 352}},
        {6870, {7, 353, 43, 389}},     {6880, {7, 390, 43, 426}},     {6881, {7, 427, 43, 463}},
        {20103, {50, 82, cr, cb - 16}}, {20104, {50, cb - 16, 110, cb}}, {20105, {116, cb - 16, cr, cb}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        platform::CWnd* child = m_frame->GetDlgItem(c.id);
        ASSERT_NE(child, nullptr);
        const RECT r = child_rect(*child);
        EXPECT_EQ(r.left, c.rect.left);
        EXPECT_EQ(r.top, c.rect.top);
        EXPECT_EQ(r.right, c.rect.right);
        EXPECT_EQ(r.bottom, c.rect.bottom);
    }
    // The captions of the text buttons and the resolution button.
    EXPECT_EQ(caption(*m_frame->button(6930)), CLocalizer().GetText(text::kTextDlgButtonPreview));
    EXPECT_EQ(caption(*m_frame->button(32799)), CLocalizer().GetText(text::kTextDlgButtonExit));
    EXPECT_EQ(caption(*m_frame->resolution_button()), dpi_text(50));
    // One slider step stands for a zoom of 100, so the range 1 to 50 covers 100 to 5000.
    EXPECT_EQ(m_frame->zoom_slider()->GetRangeMin(), 1);
    EXPECT_EQ(m_frame->zoom_slider()->GetRangeMax(), 50);
}

TEST_F(PreviewFrame, MenuBarItemsAreAsWideAsTheirTextsWithGaps) {
    const int captions[] = {text::kTextMenuSettings, text::kTextMenuFrame,      text::kTextMenuInfo,
                            text::kTextImageMenu,    text::kTextShortcutWindow, text::kTextMenuInfoHelp};
    platform::CClientDC dc(m_frame.get());
    // The extents match the frame's own only if they are measured in the font that the control
    // window supplies.
    dc.SelectObject(m_calls.GetFont());
    int left = 5;
    for (int i = 0; i < CWndPrev::kMenuBarCount; ++i) {
        SCOPED_TRACE(i);
        QWndPopupMenu* item = m_frame->menu_bar_button(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetDlgCtrlID(), 5995 + i);
        const std::string text = views::without_mnemonics(CLocalizer().GetText(captions[i]));
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(caption(*item), text);
        // Two rules are traced here: an item is its text plus 4 pixels wide, and the next one
        // starts 6 pixels after its right edge. A text 30 wide gives an item from 5 to 39 and the
        // next from 45.
        const int width = dc.GetTextExtent(text).cx + 4;
        // An extent of zero would make the width exactly 4, and the comparison with the button
        // would then prove little.
        EXPECT_GT(width, 4);
        const RECT r = child_rect(*item);
        EXPECT_EQ(r.left, left);
        EXPECT_EQ(r.top, 1);
        EXPECT_EQ(r.right - r.left, width);
        EXPECT_EQ(r.bottom, 17);
        left = r.right + 6;
    }
}

TEST_F(PreviewFrame, ButtonsSendOneCommandPerClickOrDoubleClick) {
    struct Case {
        int id;
        bool double_click;
    };
    // The picture buttons report a double click as such; the text buttons
    // are push buttons, for which each press is a click.
    const Case cases[] = {{6930, false}, {6932, false}, {6820, false}, {6820, true},
                          {6826, true},  {6881, true},  {6870, true},  {32799, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        m_calls.commands.clear();
        // Forgets the press of the case before, which could otherwise pair with this click; 6820
        // comes twice in a row in the table.
        platform::reset_input_state();
        click(*m_frame->button(c.id));
        if (c.double_click)
            click(*m_frame->button(c.id));
        ASSERT_FALSE(m_calls.commands.empty());
        EXPECT_EQ(m_calls.commands.front(), static_cast<UINT>(c.id));
        // The size is checked besides the first entry, since a double click that also sent a
        // second command would have the right command in front.
        EXPECT_EQ(m_calls.commands.size(), 1u);
        // Time is moved well past the double click so that it cannot join with the next case's
        // click.
        platform::Clock::advance(2000);
        pump();
    }
    // The double click's own notification is swallowed whoever sends it.
    m_calls.commands.clear();
    // WM_COMMAND carries the notification code in the high word and the control's id in the low
    // one, here 5 and 6930, with the button's handle in the other parameter.
    m_frame->SendMessage(WM_COMMAND, static_cast<WPARAM>((5 << 16) | 6930),
                         reinterpret_cast<LPARAM>(m_frame->button(6930)->GetSafeHwnd()));
    EXPECT_TRUE(m_calls.commands.empty());
}

TEST_F(PreviewFrame, MenuAndKeyCommandsGoToTheControlWindowAlone) {
    // A command with no control behind it (a menu item, an accelerator)
    // goes once to the control window's dispatch, never on to the frame's
    // own routing.
    struct Case {
        UINT id;
        int code;
    };
    const Case cases[] = {{6970, 0}, {32801, 0}, {32865, 1}, {6930, 1}, {7046, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        m_calls.commands.clear();
        // A zero window handle marks the command as coming from no control; the high word is then
        // 0 for a menu item and 1 for an accelerator. 6930 is also a button's id and must still
        // get through with code 1.
        m_frame->SendMessage(WM_COMMAND, static_cast<WPARAM>((c.code << 16) | static_cast<int>(c.id)), 0);
        EXPECT_EQ(m_calls.commands, std::vector<UINT>{c.id});
    }
}

TEST_F(PreviewFrame, ClosingIsExitAndTheFrameCannotShrinkBelowTheDefaultSize) {
    // Making the window sends nothing on.
    EXPECT_TRUE(m_calls.commands.empty());
    m_frame->SendMessage(WM_CLOSE);
    ASSERT_EQ(m_calls.commands.size(), 1u);
    EXPECT_EQ(m_calls.commands[0], 32799u);
    EXPECT_TRUE(platform::IsWindow(m_frame->GetSafeHwnd()));

    // The smallest size is the one SetUp() asked for, outer edges included: 400 - 40 = 360 and 500
    // - 30 = 470.
    EXPECT_EQ(m_frame->minimum_track_size().cx, 360);
    EXPECT_EQ(m_frame->minimum_track_size().cy, 470);
    // Both sides are asked for below the limit, and the window must come out at exactly the limit.
    m_frame->MoveWindow(40, 30, 200, 250);
    RECT r;
    m_frame->GetWindowRect(&r);
    EXPECT_EQ(r.right - r.left, 360);
    EXPECT_EQ(r.bottom - r.top, 470);
    // Growing moves the bottom strip and stretches the view and slider.
    m_frame->MoveWindow(40, 30, 500, 600);
    pump();
    platform::CRect client;
    m_frame->GetClientRect(&client);
    const RECT view = child_rect(*m_frame->view());
    EXPECT_EQ(view.right, client.right);
    EXPECT_EQ(view.bottom, client.bottom - 16);
    const RECT slider = child_rect(*m_frame->zoom_slider());
    EXPECT_EQ(slider.right, client.right);
    EXPECT_EQ(slider.bottom, client.bottom);
    EXPECT_EQ(child_rect(*m_frame->resolution_button()).top, client.bottom - 16);
}

TEST_F(PreviewFrame, TheZoomSliderZoomsAboutTheCurrentFramesCentre) {
    CViewPrev& view = *m_frame->view();
    // The area reaches well beyond the scan frame and is not centred on it: its own centre would
    // be (5100, 7020), so zooming about the wrong centre would show.
    view.SetArea(0, 0, 10200, 14040);
    view.SetDisplayDpi(10);
    view.ZoomTo100();
    // End on the focused slider takes it to its last step, 50.
    m_frame->zoom_slider()->SetFocus();
    // Injected keys go to the window with the focus, hence SetFocus() just before.
    platform::inject_key(VK_END);
    pump();
    EXPECT_EQ(m_frame->zoom_slider()->GetPos(), 50);
    // Zoom is the slider position times 100, and the later checks go the other way: 700 gives
    // position 7 and 1200 gives 12.
    EXPECT_EQ(view.GetZoom(), 5000);
    // The frame's centre (2400, 3000) in 1/1200 inch is at the view's centre.
    platform::CRect shown;
    view.GetViewRect(&shown);
    platform::CPoint centre(2400, 3000);
    view.DocToClient(&centre);
    EXPECT_NEAR(centre.x, shown.CenterPoint().x, 2);
    EXPECT_NEAR(centre.y, shown.CenterPoint().y, 2);
    // The view's zooms come back to the slider, whoever zooms.
    view.ZoomAtCenter(700);
    EXPECT_EQ(m_frame->zoom_slider()->GetPos(), 7);
    m_frame->SetZoomSlider(1200);
    EXPECT_EQ(m_frame->zoom_slider()->GetPos(), 12);
}

TEST_F(PreviewFrame, TheResolutionButton) {
    struct Case {
        const char* what;
        BOOL scanner_open;
        int answer;
        int chosen;
        BOOL preview_starts;
        // After the click.
        int error_code;
        int opened;
        std::vector<UINT> commands;
        int stored_dpi;
        // Whether the first call logged after the click is "EnableAll 1", which is expected after
        // a confirmed dialog, with the same dpi or a new one, but not after a cancelled one.
        bool enabled_all;
    };
    // In the fourth case 75 is chosen and 6930 is sent, but no preview runs afterwards, so both
    // the stored dpi and the caption must be 50 again. The command stays in the list, because it
    // was sent before the frame could know.
    const Case cases[] = {
        {"no scanner: the error of status 1", FALSE, IDOK, 75, TRUE, 1, 0, {}, 50, false},
        {"the same dpi starts no preview", TRUE, IDOK, 50, TRUE, 0, 1, {}, 50, true},
        {"a new dpi starts a preview", TRUE, IDOK, 75, TRUE, 0, 1, {6930}, 75, true},
        {"a new dpi that leaves no preview running is taken back", TRUE, IDOK, 75, FALSE, 0, 1, {6930}, 50, true},
        {"cancelled", TRUE, IDCANCEL, 75, TRUE, 0, 1, {}, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases change the stored dpi and the caption, so both go back to 50 first; the third
        // case leaves them at 75.
        m_calls.preferences.SetPreviewDpi(50);
        m_frame->SetResolutionText(50);
        m_calls.scanner_open = c.scanner_open;
        m_calls.preview_starts = c.preview_starts;
        m_calls.preview_running = FALSE;
        m_calls.error_code = 0;
        m_calls.commands.clear();
        m_calls.log.clear();
        g_dialog_opened_at.clear();
        g_dialog_answer = c.answer;
        g_dialog_dpi = c.chosen;
        platform::responder_clear();
        platform::reset_input_state();
        click(*m_frame->resolution_button());
        platform::Clock::advance(2000);
        pump();
        EXPECT_EQ(m_calls.error_code, c.error_code);
        EXPECT_EQ(static_cast<int>(g_dialog_opened_at.size()), c.opened);
        // Without a scanner the list is empty, so its first entry may be read only once a dialog
        // has opened.
        if (c.opened != 0) {
            EXPECT_EQ(g_dialog_opened_at[0], 50);
        }
        EXPECT_EQ(m_calls.commands, c.commands);
        EXPECT_EQ(m_calls.preferences.GetPreviewDpi(), c.stored_dpi);
        EXPECT_EQ(caption(*m_frame->resolution_button()), dpi_text(c.stored_dpi));
        EXPECT_EQ(!m_calls.log.empty() && m_calls.log[0] == "EnableAll 1", c.enabled_all);
        // Without a scanner the error dialog, telling of status 1 and owned
        // by the frame, is the one window that came up.
        bool dialog_shown = false;
        for (const platform::ResponderRecord& record : platform::responder_log()) {
            if (record.kind != "Dialog")
                continue;
            dialog_shown = true;
            EXPECT_NE(record.text.find(QVgError::ProblemText(1)), std::string::npos) << record.text;
            EXPECT_EQ(record.owner, m_frame->GetSafeHwnd());
        }
        // Checked both ways: the error dialog must come up without a scanner and must stay away in
        // the other cases.
        EXPECT_EQ(dialog_shown, c.scanner_open == FALSE);
    }
}

TEST_F(PreviewFrame, TheResolutionButtonOpensThePreviewResolutionDialog) {
    // Unscripted, the dialog is answered by its default button: the same
    // resolution again, so no preview starts.
    CWndPrev::set_preview_dpi_dialog(nullptr);
    // The error shown for a closed scanner is logged as "Dialog" too, so the scanner must be open
    // for the count of one to mean the resolution dialog.
    m_calls.scanner_open = TRUE;
    click(*m_frame->resolution_button());
    platform::Clock::advance(2000);
    pump();
    int dialogs = 0;
    for (const platform::ResponderRecord& record : platform::responder_log())
        dialogs += record.kind == "Dialog" ? 1 : 0;
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(m_calls.commands.empty());
    EXPECT_EQ(m_calls.preferences.GetPreviewDpi(), 50);
    EXPECT_EQ(caption(*m_frame->resolution_button()), dpi_text(50));
}

TEST_F(PreviewFrame, LineArtDisablesTheTransformsAndPickersAndBack) {
    const int affected[] = {6870, 6824, 6825, 6826, 6881};
    const int untouched[] = {6820, 6821, 6822, 6823, 6880};
    // Both directions are taken twice, so a button that is disabled for line art but not given
    // back for colour would fail on the second pass.
    for (bool line_art : {true, false, true, false}) {
        SCOPED_TRACE(line_art ? "line art" : "colour");
        m_calls.job.SetScanMode(line_art ? 32831 : 32826);
        m_frame->UpdateTransformButtons();
        for (int id : affected)
            EXPECT_EQ(enabled(id), !line_art) << id;
        for (int id : untouched)
            EXPECT_TRUE(enabled(id)) << id;
    }
    // Enhancement needs Full Control as well.
    m_calls.full_control = FALSE;
    m_frame->UpdateTransformButtons();
    EXPECT_FALSE(enabled(6881));
    EXPECT_TRUE(enabled(6870));
}

TEST_F(PreviewFrame, TheOrientationAndInvertButtonsShowTheJob) {
    struct Case {
        int id;
        UINT normal;
    };
    // The job keeps one orientation id from 6871 to 6878, and the single button 6870 shows it
    // through its picture: with 6872 in the job the button must have drawn bitmap 181.
    const Case cases[] = {{6871, 201}, {6872, 181}, {6873, 173}, {6874, 177},
                          {6875, 195}, {6876, 199}, {6877, 191}, {6878, 187}};
    CWndTools& orientation = *m_frame->button(6870);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        m_calls.job.SetFlipRotateId(c.id);
        m_frame->UpdateTransformButtons();
        // The new picture is read from what the button drew, so its paint message has to be
        // handled first.
        pump();
        EXPECT_EQ(orientation.drawn_bitmap(), c.normal);
    }
    CWndTools& invert = *m_frame->button(6880);
    for (int on : {1, 0}) {
        m_calls.job.SetImageInvert(on);
        m_frame->UpdateTransformButtons();
        pump();
        EXPECT_EQ(invert.drawn_bitmap(), on != 0 ? 235u : 277u) << on;
    }
}

TEST_F(PreviewFrame, SelectToolPressesOneButtonAtATime) {
    struct Step {
        int command;
        int pressed;
    };
    // Selecting 6826 twice must leave it pressed and not toggle it, and a command that is no tool,
    // 9999, falls back to 6820.
    const Step steps[] = {{6822, 6822}, {6826, 6826}, {6826, 6826}, {9999, 6820}, {6821, 6821}};
    const int tools[] = {6820, 6821, 6822, 6823, 6824, 6825, 6826};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.command);
        m_frame->SelectTool(s.command);
        for (int id : tools)
            EXPECT_EQ(m_frame->button(id)->IsPressed(), id == s.pressed ? TRUE : FALSE) << id;
    }
    // A second window starts with its own buttons released: the tool it is
    // told is pressed there too.
    {
        CWndPrev second(nullptr, "Second");
        ASSERT_TRUE(second.CreatePreviewFrame(RECT{60, 50, 420, 520}, WS_POPUP | WS_VISIBLE | WS_THICKFRAME));
        // The steps above ended on 6821, so this is the tool already selected. A frame that
        // skipped its buttons because the tool had not changed would leave this one released.
        second.SelectTool(6821);
        EXPECT_TRUE(second.button(6821)->IsPressed());
    }
    // The second window is gone by now, and the first must still press its own buttons.
    m_frame->SelectTool(6822);
    EXPECT_TRUE(m_frame->button(6822)->IsPressed());
    // A line-art job takes the rotate tool away; a colour job gives it back.
    m_calls.job.SetScanMode(32831);
    // SelectTool() also brings the enabled state up to date from the job, so no call of
    // UpdateTransformButtons() is needed here.
    m_frame->SelectTool(6821);
    EXPECT_FALSE(enabled(6826));
    m_calls.job.SetScanMode(32826);
    m_frame->SelectTool(6821);
    EXPECT_TRUE(enabled(6826));
}

TEST_F(PreviewFrame, ProofNeedsEachOfItsConditions) {
    // Proof needs a preview, so one is made before the cases start; the "no preview" case then
    // takes it away through preview_made.
    make_preview();
    struct Case {
        const char* what;
        void (*set)(FrameWindowStandIn&);
        bool enabled;
    };
    const Case cases[] = {
        {"all hold", [](FrameWindowStandIn&) {}, true},
        {"no preview", [](FrameWindowStandIn& c) { c.preview_made = false; }, false},
        {"batch running", [](FrameWindowStandIn& c) { c.scan_running = TRUE; }, false},
        {"no scanner", [](FrameWindowStandIn& c) { c.scanner_open = FALSE; }, false},
        {"line art", [](FrameWindowStandIn& c) { c.job.SetScanMode(32831); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every condition is restored before the case spoils at most one, so a disabled button can
        // be put down to that condition.
        m_calls.scan_running = FALSE;
        m_calls.scanner_open = TRUE;
        m_calls.job.SetScanMode(32826);
        m_calls.preview_made = true;
        c.set(m_calls);
        m_frame->UpdateProofButton();
        EXPECT_EQ(enabled(6931), c.enabled);
    }
    // A network install never proofs; the mark read is the product's in
    // the user's profile.
    m_calls.job.SetScanMode(32826);
    std::string product;
    m_calls.preferences.GetProductName(product);
    // The mark is read again at each update: "1" disables the button, and emptying the value
    // afterwards enables it without a new frame.
    const std::pair<const char*, bool> marks[] = {{"", true}, {"1", false}, {"", true}};
    for (const auto& mark : marks) {
        SCOPED_TRACE(mark.first);
        ASSERT_TRUE(m_folder->write_user_file("win.ini", "[NeloScanner]\n" + product + "=" + mark.first + "\n"));
        m_frame->UpdateProofButton();
        EXPECT_EQ(enabled(6931), mark.second);
    }
}

TEST_F(PreviewFrame, InTheSeparationModeAFailingLibraryIsReportedOnce) {
    make_preview();
    m_calls.ipm_mode = TRUE;
    m_calls.ipm_open_status = 0;
    // Cleared so that the log holds the calls of one update; comparing the whole vector then fixes
    // both their number and their order.
    m_calls.log.clear();
    m_frame->UpdateProofButton();
    EXPECT_TRUE(enabled(6931));
    EXPECT_EQ(m_calls.log, (std::vector<std::string>{"ipm 1000", "ipm 1010"}));

    m_calls.ipm_open_status = 0xFFFE;
    platform::responder_clear();
    // The button must stay disabled at each of the three updates, but the message box and its beep
    // may come up just once between them, since the button is updated again and again while the
    // window is in use.
    for (int i = 0; i < 3; ++i) {
        m_frame->UpdateProofButton();
        EXPECT_FALSE(enabled(6931));
    }
    int boxes = 0;
    int beeps = 0;
    for (const platform::ResponderRecord& record : platform::responder_log()) {
        if (record.kind == platform::responder_kind::kMessageBeep)
            ++beeps;
        if (record.kind == "MessageBox") {
            ++boxes;
            EXPECT_EQ(record.text, "Can not load IPMLIB.DLL");
            EXPECT_EQ(record.caption, "Error");
            EXPECT_EQ(record.owner, m_frame->GetSafeHwnd());
        }
    }
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(beeps, 1);
}

TEST_F(PreviewFrame, CommandButtonsAndTheResolutionCaption) {
    const int all[] = {6930, 6931, 6932, 32799};
    m_frame->EnableCommandButtons(FALSE);
    for (int id : all)
        EXPECT_FALSE(enabled(id)) << id;
    m_frame->EnableCommandButtons(TRUE);
    for (int id : all)
        EXPECT_TRUE(enabled(id)) << id;
    // Called while the four buttons are enabled, this must leave Exit alone;
    // EnableCommandButtons(FALSE) above took Exit away as well.
    m_frame->DisableCommandButtons();
    for (int id : all)
        EXPECT_EQ(enabled(id), id == 32799) << id;

    // Changes the caption and nothing else: the button says 123 while the stored dpi stays 50.
    // SetPreviewDpi() below changes both.
    m_frame->SetResolutionText(123);
    EXPECT_EQ(caption(*m_frame->resolution_button()), dpi_text(123));
    EXPECT_EQ(m_calls.preferences.GetPreviewDpi(), 50);
    m_frame->SetPreviewDpi(80);
    EXPECT_EQ(m_calls.preferences.GetPreviewDpi(), 80);
    EXPECT_EQ(caption(*m_frame->resolution_button()), dpi_text(80));
}

TEST_F(PreviewFrame, TheControlWindowReachesTheViewAndThePanel) {
    ASSERT_NE(m_frame->GetView(), nullptr);
    // The cast turns the concrete panel into its ScalePanelCalls base before the comparison, as a
    // base pointer need not have the same address as the whole object.
    ASSERT_EQ(m_frame->GetScalePanel(), static_cast<ScalePanelCalls*>(m_frame->scale_panel()));
    // The values go in through the interfaces that the control window is given and are read back
    // from the concrete view and panel, which shows that both lead to the same objects.
    m_frame->GetView()->SetArea(RECT{0, 0, 2400, 1200});
    platform::CRect area;
    m_frame->view()->GetArea(&area);
    EXPECT_EQ(area, RECT({0, 0, 2400, 1200}));
    m_frame->GetView()->SetHolderSwitch(0);
    EXPECT_EQ(m_frame->view()->GetHolderSwitch(), 0);
    m_frame->GetScalePanel()->SetUnitCommand(32865);
    EXPECT_EQ(m_frame->scale_panel()->GetUnitCommand(), 32865);
}

}  // namespace
}  // namespace views_test

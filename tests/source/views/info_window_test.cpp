// The information window, headless: its children at their template
// rectangles, the frame and free-space lines, the picker menu as the mode
// and the job change, what each command does to the lines, and the match
// mode's readouts through real profiles against Little CMS.
#include "source/views/wnd_info.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/bitmap_resources.h"
#include "platform/ui/menu.h"
#include "platform/ui/paint.h"
#include "platform/win/clock.h"
#include "platform/win/responder.h"
#include "source/dialogs/dlg_num.h"
#include "platform/ui/window.h"
#include "platform/win/disk.h"
#include "platform/win/temp_system_folder.h"
#include "source/jobs/job.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/shell/preferences.h"
#include "source/twain/text/localizer.h"
#include "source/views/info_window_rules.h"
#include "source/views/wnd_micro.h"
#include "view_fixture.h"
#include "window_fixture.h"

namespace views_test {
namespace {

// The control window as the information window sees it: the preferences'
// unit, the operator mode, the commands it is sent and the jobs handed to
// colour matching, which get the profile paths the test chose.
class InfoControl : public RecordingControl {
public:
    QPreferences prefs;
    // Read on each call, so a test can change the mode at any time, but the window's menu follows
    // only after UpdatePickerMenu.
    bool match = false;
    std::vector<UINT> dispatched;
    // The mode is copied at the time of the call because the job may be a temporary copy. The
    // pointer serves for comparing addresses and must not be followed later.
    struct Matched {
        const CJob* job;
        int scan_mode;
    };
    std::vector<Matched> matched;
    std::string source_profile, rgb_profile, lab_profile;

    QPreferences* GetPreferences() override { return &prefs; }
    // Counts menu translations; the menus themselves are left unchanged.
    int translated = 0;
    void TranslateMenu(HMENU) override { ++translated; }
    BOOL IsVentoraMatchMode() const override { return match ? TRUE : FALSE; }
    BOOL DispatchCommand(UINT id) override {
        dispatched.push_back(id);
        return TRUE;
    }
    // The frame and angle commands in the order they came.
    struct FrameCommand {
        UINT id;
        RECT rect;
        float degrees;
    };
    std::vector<FrameCommand> frame_commands;
    // Frame and angle commands go into one list, so a test can check their order as well as their
    // contents. The part a command does not carry stays at zero.
    BOOL OnFrameRectCommand(UINT id, const RECT& rect) override {
        frame_commands.push_back({id, rect, 0.0f});
        return TRUE;
    }
    BOOL OnFrameAngleCommand(UINT id, float degrees) override {
        frame_commands.push_back({id, RECT{}, degrees});
        return TRUE;
    }
    // 0 or 1 for each EnableAll, and how many frame commands had come by then.
    std::vector<std::pair<int, size_t>> enables;
    // Storing the number of frame commands so far places each switch in time: {1, 0} means the
    // windows were enabled before any frame command came.
    void EnableAll(BOOL enable) override { enables.emplace_back(enable, frame_commands.size()); }
    // Writes the profile paths into the job it is handed, the Lab target for a job in Lab mode and
    // the RGB target otherwise, and reports success. The window must therefore read the paths from
    // that same job, whether it is the original or a copy.
    int SetupJobColorMatch(CJob& matched_job) override {
        matched.push_back({&matched_job, matched_job.GetScanMode()});
        ScanJob* record = matched_job.GetScanJob();
        const std::string& target = matched_job.IsLabMode() ? lab_profile : rgb_profile;
        std::snprintf(record->SourceProfile, sizeof record->SourceProfile, "%s", source_profile.c_str());
        std::snprintf(record->TargetProfile, sizeof record->TargetProfile, "%s", target.c_str());
        record->ColorMatch = 1;
        return 1;
    }
};

// A global because the free-space provider is a plain function and cannot reach the fixture. It
// counts bytes, while the lines start from kilobytes.
uint64_t g_free_bytes = 0;
uint64_t free_bytes(const std::string&) { return g_free_bytes; }

std::vector<int> menu_commands(HMENU popup) {
    std::vector<int> ids;
    for (int i = 0; i < platform::GetMenuItemCount(popup); ++i)
        ids.push_back(static_cast<int>(platform::GetMenuItemID(popup, i)));
    return ids;
}

class InfoWindow : public ::testing::Test {
protected:
    // The texts are loaded and the provider is in place before a test creates the window, which
    // reads both.
    void SetUp() override {
        platform::reset_input_state();
        CLocalizer().Load();
        platform::set_free_space_provider(free_bytes);
        control.job = &job;
    }
    void TearDown() override {
        // The window goes first, while the job, the control window and the provider it may still
        // ask are in place. The last pump clears out messages left in the queue, so they do not
        // reach the next test.
        window.reset();
        platform::set_free_space_provider(nullptr);
        CScannerModel::reset_state();
        platform::reset_input_state();
        pump();
    }
    void open() {
        window = std::make_unique<CWndInfo>();
        // A failed ASSERT leaves only this helper; the calling test would run on.
        ASSERT_TRUE(window->Create(platform::AfxRegisterWndClass(0), "Info", CWndInfo::kWindowStyle,
                                   platform::CRect(600, 20, 700, 265), nullptr));
        pump();
    }
    // Sends the command as a menu or button would and then empties the queue, so that follow-up
    // messages are handled before the test looks.
    void command(UINT id) {
        window->SendMessage(WM_COMMAND, id, 0);
        pump();
    }
    std::vector<std::string> picker_lines() const {
        std::vector<std::string> lines;
        for (int i = 0; i < 4; ++i) lines.push_back(window->label_text(i));
        return lines;
    }
    HMENU popup() const { return platform::GetSubMenu(window->picker_menu(), 0); }
    // Checked and in the menu.
    bool checked(UINT id) const {
        // An absent item gives -1, in which every bit is set, so without the comparison below it
        // would pass as checked.
        const UINT state = platform::GetMenuState(popup(), id, MF_BYCOMMAND);
        return state != static_cast<UINT>(-1) && (state & MF_CHECKED) != 0;
    }
    // The after sample is half the before sample, rounded down, so the two sides of a line can be
    // told apart: 30 shows as 30/15.
    void show_sample(BYTE r, BYTE g, BYTE b) {
        const BYTE before[3] = {r, g, b};
        const BYTE after[3] = {static_cast<BYTE>(r / 2), static_cast<BYTE>(g / 2), static_cast<BYTE>(b / 2)};
        window->SetPickerValues(before, after);
    }

    // Declared before the window, so that the job and the control window outlive it even if
    // TearDown did not run.
    CJob job;
    InfoControl control;
    std::unique_ptr<CWndInfo> window;
};

// The template is fixed in pixels here, so a moved, missing or hidden child fails under its own
// id.
TEST_F(InfoWindow, EveryChildSitsAtItsTemplateRectangle) {
    open();
    const struct {
        int id;
        RECT rect;
    } cases[] = {
        {20500, {10, 4, 90, 64}},     {20514, {1, 75, 15, 95}},     {20516, {1, 132, 15, 152}},
        {20515, {1, 164, 15, 184}},   {20501, {17, 73, 97, 86}},    {20502, {17, 86, 97, 99}},
        {20503, {17, 99, 97, 112}},   {20504, {17, 112, 97, 125}},  {20505, {17, 131, 97, 144}},
        {20506, {17, 144, 97, 157}},  {20507, {17, 163, 97, 176}},  {20508, {17, 176, 97, 189}},
        {20509, {17, 189, 97, 202}},  {20561, {17, 208, 97, 221}},  {20517, {17, 226, 97, 239}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        platform::CWnd* child = window->child(c.id);
        ASSERT_NE(child, nullptr);
        RECT r;
        child->GetWindowRect(&r);
        // GetWindowRect answers in screen coordinates and the table is in the window's client
        // coordinates.
        window->ScreenToClient(&r);
        EXPECT_EQ(r.left, c.rect.left);
        EXPECT_EQ(r.top, c.rect.top);
        EXPECT_EQ(r.right, c.rect.right);
        EXPECT_EQ(r.bottom, c.rect.bottom);
        EXPECT_TRUE(child->IsWindowVisible());
    }
    // The frame picture lies round the lens, one pixel wider at the right
    // and bottom.
    const RECT& frame = window->magnifier_frame();
    EXPECT_EQ(frame.left, 8);
    EXPECT_EQ(frame.top, 2);
    EXPECT_EQ(frame.right, 93);
    EXPECT_EQ(frame.bottom, 67);
    EXPECT_EQ(window->GetMagnifierSize().cx, 7);
    EXPECT_EQ(window->GetMagnifierSize().cy, 5);
    // The buttons' pictures and the lens's frame are in the resources.
    for (UINT bitmap : {1149u, 150u, 151u, 270u}) {
        // Loads each picture by number, since a missing resource would otherwise just leave a
        // blank button.
        HBITMAP loaded = platform::LoadBitmapA(platform::AfxGetInstanceHandle(), MAKEINTRESOURCEA(bitmap));
        EXPECT_NE(loaded, nullptr) << bitmap;
        if (loaded != nullptr)
            platform::DeleteObject(loaded);
    }
}

// The lines and the lens draw themselves when they change; a repaint of the
// whole window must not wipe them.
TEST_F(InfoWindow, ThePaintOfTheWindowKeepsTheLinesAndTheLens) {
    // Filled as the control window fills it, before its own first paint.
    window = std::make_unique<CWndInfo>();
    // Not pumped, unlike open(), so the values below arrive before anything has been painted.
    ASSERT_TRUE(window->Create(platform::AfxRegisterWndClass(0), "Info", CWndInfo::kWindowStyle,
                               platform::CRect(600, 20, 700, 265), nullptr));
    // One colour for each of the lens's 7 by 5 cells, row after row.
    std::vector<COLORREF> cells(35, RGB(200, 30, 40));
    window->SetMagnifierPixels(cells.data(), 7, 5);
    window->SetCursorPosition(12.0f, 3.0f, 1);
    // Paints the parent together with its children, which is where a background drawn late would
    // cover the lines.
    platform::paint_window_tree(window->GetSafeHwnd());
    pump();
    // The lens's first cell, and the X line's text.
    const std::vector<COLORREF> lens = client_pixels(window->magnifier()->GetSafeHwnd());
    // The lens is 80 pixels wide, so this index is column 4 of row 4, which lies inside the first
    // cell and clear of its border.
    EXPECT_EQ(lens[4 * 80 + 4], RGB(200, 30, 40));
    int dark = 0;
    // Counts nearly black pixels by the sum of their three components. Asking for more than 10
    // proves that there is text and not just a stray dot.
    for (COLORREF c : client_pixels(window->child(20505)->GetSafeHwnd()))
        dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200 ? 1 : 0;
    EXPECT_GT(dark, 10);
}

TEST_F(InfoWindow, FrameAndFreeSpaceLinesFollowTheUnitAndTheDisk) {
    open();
    // 1300 by 1800 at 1200 to the inch, the same size that the line rules are tested with.
    job.SetScanRect(600, 300, 1900, 2100);
    job.SetRotation(12.5f);
    const struct {
        int unit;
        uint64_t free_kilobytes;
        const char* width;
        const char* height;
        const char* free_space;
    } cases[] = {
        {1031, 1024, "W:  1.1", "H:  1.5", "1024.00 KB"},
        {1035, 1025, "W:6", "H:9", "1.00 MB"},
        {1036, 0, "W:78", "H:108", "0.00 KB"},  // a query that fails reports nothing free
        {1033, 5ull << 20, "W: 27.5", "H: 38.1", "5120.00 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        // The unit and the free space are set before ShowFrameInfo, which reads both when it is
        // called; changing them alone does not redraw the lines.
        control.prefs.SetViewUnit(c.unit);
        g_free_bytes = c.free_kilobytes * 1024;
        window->ShowFrameInfo(job);
        EXPECT_EQ(window->label_text(CWndInfo::kLineW), c.width);
        EXPECT_EQ(window->label_text(CWndInfo::kLineH), c.height);
        EXPECT_EQ(window->label_text(CWndInfo::kLineR), "R: 12.5");
        EXPECT_EQ(window->free_space_text(), c.free_space);
        // The size line is the job's own text passed on, so it is compared with that and not with
        // a fixed string.
        EXPECT_EQ(window->image_size_text(), job.GetSizeText());
    }
}

TEST_F(InfoWindow, PixelsCountAtTheJobsResolution) {
    open();
    control.prefs.SetViewUnit(1034);
    job.SetScanRect(0, 0, 2400, 1200);
    const int dpi = job.GetResolutionDpi();
    // With a resolution of 0 the expected lines would be W:0 and H:0 and could agree by accident.
    ASSERT_GT(dpi, 0);
    window->ShowFrameInfo(job);
    // 2400 is two inches at 1200 to the inch, hence twice the resolution; the height of 1200 is
    // one inch.
    EXPECT_EQ(window->label_text(CWndInfo::kLineW), "W:" + std::to_string(2 * dpi));
    EXPECT_EQ(window->label_text(CWndInfo::kLineH), "H:" + std::to_string(dpi));
}

TEST_F(InfoWindow, CursorPositionFormats) {
    open();
    const struct {
        float x, y;
        int whole;
        const char* line_x;
        // The second row has a value below and one at full tenths: 1.26 rounds up to 1.3, and -2.0
        // keeps its decimal and its padding.
        const char* line_y;
    } cases[] = {{12.7f, 3.2f, 1, "X:12", "Y:3"}, {1.26f, -2.0f, 0, "X:  1.3", "Y: -2.0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line_x);
        window->SetCursorPosition(c.x, c.y, c.whole);
        EXPECT_EQ(window->label_text(CWndInfo::kLineX), c.line_x);
        EXPECT_EQ(window->label_text(CWndInfo::kLineY), c.line_y);
    }
}

TEST_F(InfoWindow, UnitCommandsResetOnlyTheCursorAndEveryOtherCommandThePicker) {
    open();
    // 1030 and 1037 lie just outside the unit commands 1031 to 1036 and must behave like any other
    // command.
    const struct {
        UINT id;
        bool dispatched;
        std::vector<std::string> picker;
        const char* line_x;
    } cases[] = {
        // A unit: the cursor lines lose their numbers, the picker keeps its.
        {1031, true, {"R:10/5", "G:20/10", "B:30/15", ""}, "X:"},
        {1036, true, {"R:10/5", "G:20/10", "B:30/15", ""}, "X:"},
        // Anything else: the picker's bare captions; the control window
        // gets what the window does not handle itself.
        {1030, true, {"R:", "G:", "B:", ""}, "X:12"},
        {1037, true, {"R:", "G:", "B:", ""}, "X:12"},
        {32799, true, {"R:", "G:", "B:", ""}, "X:12"},
        {20516, false, {"R:", "G:", "B:", ""}, "X:12"},
        {20514, false, {"R:", "G:", "B:", ""}, "X:12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        control.dispatched.clear();
        // The lines are filled again for each row, since the row before has emptied either the
        // picker or the cursor lines.
        show_sample(10, 20, 30);
        window->SetCursorPosition(12.0f, 3.0f, 1);
        command(c.id);
        EXPECT_EQ(picker_lines(), c.picker);
        EXPECT_EQ(window->label_text(CWndInfo::kLineX), c.line_x);
        EXPECT_EQ(control.dispatched, c.dispatched ? std::vector<UINT>{c.id} : std::vector<UINT>{});
    }
}

TEST_F(InfoWindow, ChoosingANotationChecksItAndShowsItsCaptions) {
    open();
    const struct {
        UINT id;
        std::vector<std::string> captions;
    } cases[] = {
        {32861, {"H:", "S:", "L:", ""}},
        {32862, {"K:", "", "", ""}},
        {32858, {"R:", "G:", "B:", ""}},
    };
    // RGB is the notation a new window starts with, so it is the one that must lose its check mark
    // first.
    UINT previous = 32858;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        command(c.id);
        EXPECT_EQ(window->picker_type(), static_cast<int>(c.id));
        EXPECT_EQ(picker_lines(), c.captions);
        EXPECT_TRUE(checked(c.id));
        // Skipped when a row repeats the notation before it, as the check mark then has to stay.
        if (previous != c.id) {
            EXPECT_FALSE(checked(previous));
        }
        previous = c.id;
    }
    // The window handles the notations itself, so none of the three may reach the control window.
    EXPECT_TRUE(control.dispatched.empty());
}

// The two buttons drop their menus below themselves, translated, and what
// is chosen in them comes back to the window as a command.
TEST_F(InfoWindow, TheButtonsMenusAreTrackedAndTheirChoicesComeBack) {
    open();
    // Sets the unit through the preferences, which the window reads, before either menu is
    // dropped.
    control.prefs.SetViewUnit(1033);
    const struct {
        int button;
        UINT choice;
        const char* items;
        UINT dispatched;  // 0: none
        int picker;
        int translations;  // a chosen notation translates the menu again
    } cases[] = {
        {CWndInfo::kPickerButtonId, 32861, "RGB Color\nHSL Color\nGrayscale", 0, 32861, 2},
        {CWndInfo::kUnitButtonId, 1035, "inch", 1035, 32861, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        platform::responder_clear();
        control.dispatched.clear();
        control.translated = 0;
        // The answer has to be queued before the button is pressed, because the menu is tracked
        // and answered while that command is still running.
        platform::responder_script(platform::responder_kind::kPopupMenu, static_cast<int>(c.choice));
        command(static_cast<UINT>(c.button));
        pump();
        std::vector<platform::ResponderRecord> menus;
        // The log may hold other kinds of prompt, so the popup menus are picked out before they
        // are counted.
        for (const platform::ResponderRecord& r : platform::responder_log())
            if (r.kind == platform::responder_kind::kPopupMenu)
                menus.push_back(r);
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_NE(menus[0].text.find(c.items), std::string::npos) << menus[0].text;
        EXPECT_EQ(menus[0].owner, window->GetSafeHwnd());
        EXPECT_EQ(control.translated, c.translations);
        // The second row still expects 32861: the notation chosen in the first row stays while a
        // unit is chosen.
        EXPECT_EQ(window->picker_type(), c.picker);
        EXPECT_EQ(control.dispatched, c.dispatched != 0 ? std::vector<UINT>{c.dispatched} : std::vector<UINT>{});
    }
    platform::responder_clear();
}

TEST_F(InfoWindow, PickerMenuFallsBackWithTheModeAndTheJob) {
    open();
    // Outside the match mode only RGB, HSL and grey are offered.
    EXPECT_EQ(menu_commands(popup()), (std::vector<int>{32858, 32861, 32862}));
    EXPECT_TRUE(checked(32858));

    // The flag and the job's mode change nothing in the menu by themselves; UpdatePickerMenu has
    // to follow.
    control.match = true;
    job.SetScanMode(job_ids::kModeCmyk);
    window->UpdatePickerMenu(FALSE);
    EXPECT_EQ(menu_commands(popup()), (std::vector<int>{32858, 32859, 32860, 32861, 32862}));
    command(32859);
    show_sample(10, 20, 30);

    // The job leaves CMYK: the CMYK picker falls back to RGB; lines stay.
    job.SetScanMode(job_ids::kModeRgb);
    // Taken while the CMYK picker is active. After the fallback the notation is RGB, but the old
    // lines stand until the next sample or command.
    const std::vector<std::string> lines = picker_lines();
    window->UpdatePickerMenu(FALSE);
    EXPECT_EQ(menu_commands(popup()), (std::vector<int>{32858, 32860, 32861, 32862}));
    EXPECT_EQ(window->picker_type(), 32858);
    EXPECT_TRUE(checked(32858));
    EXPECT_EQ(picker_lines(), lines);

    // Lab survives a job change but not leaving the match mode.
    command(32860);
    show_sample(10, 20, 30);
    window->UpdatePickerMenu(FALSE);
    EXPECT_EQ(window->picker_type(), 32860);
    control.match = false;
    // With TRUE the four lines are emptied, captions included; the calls with FALSE above left
    // them as they were.
    window->UpdatePickerMenu(TRUE);
    EXPECT_EQ(window->picker_type(), 32858);
    EXPECT_EQ(menu_commands(popup()), (std::vector<int>{32858, 32861, 32862}));
    EXPECT_FALSE(checked(32860));
    EXPECT_TRUE(checked(32858));
    EXPECT_EQ(picker_lines(), (std::vector<std::string>{"", "", "", ""}));
}

TEST_F(InfoWindow, OutsideTheMatchModeTheSamplesShowAsTheyCome) {
    open();
    // The numbers given for both sides come out unchanged, with no gamma or tables applied: 200 on
    // the before side and its half, 100, on the after side.
    show_sample(200, 100, 50);
    EXPECT_EQ(picker_lines(), (std::vector<std::string>{"R:200/100", "G:100/50", "B:50/25", ""}));
    command(32862);
    show_sample(0, 51, 0);
    // Grey reads green as ink. 51 leaves 204 / 255 = 80%, and its half, 25, leaves 230 / 255 =
    // 90%.
    EXPECT_EQ(picker_lines(), (std::vector<std::string>{"K:80%/90%", "", "", ""}));
    EXPECT_TRUE(control.matched.empty());
}

TEST_F(InfoWindow, MatchingHandsTheJobOrALabCopyOfIt) {
    open();
    // Outside the match mode the call returns 0 and does not ask the control window for profiles.
    EXPECT_EQ(window->SetupPickerMatching(), 0);
    EXPECT_TRUE(control.matched.empty());
    control.match = true;
    // Brings the Lab entry into the menu before the loop chooses it.
    window->UpdatePickerMenu(FALSE);
    const struct {
        UINT notation;
        bool handed;
        bool copy;
    } cases[] = {{32858, true, false}, {32860, true, true}, {32861, false, false}, {32862, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notation);
        // Emptied so that the count below belongs to this command alone. Choosing RGB hands the
        // job over even though RGB is already the current notation.
        control.matched.clear();
        command(c.notation);
        ASSERT_EQ(control.matched.size(), c.handed ? 1u : 0u);
        if (!c.handed)
            continue;
        // RGB passes the job itself, Lab a copy switched to Lab mode. Without the copy, looking at
        // Lab values would change the mode the user scans in.
        EXPECT_EQ(control.matched[0].job == &job, !c.copy);
        EXPECT_EQ(control.matched[0].scan_mode, c.copy ? job_ids::kModeLab : job.GetScanMode());
    }
    // The job itself keeps its mode.
    EXPECT_NE(job.GetScanMode(), job_ids::kModeLab);
}

TEST_F(InfoWindow, TheDisplayGammaIsTheTransparencyDefaultOfTheModel) {
    const struct {
        const char* product;
        float gamma;
    } cases[] = {{"Lumora 900", 1.5f}, {"Lumora 510", 1.0f}, {"", 1.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        // The model is shared state, so each row starts from a clean one; TearDown resets it after
        // the last.
        CScannerModel::reset_state();
        std::snprintf(CScannerModel::state().capabilities.ProductId,
                      sizeof CScannerModel::state().capabilities.ProductId, "%s", c.product);
        // Built after the product name is set and never created as a window, which shows that the
        // constructor alone fills the gamma table.
        CWndInfo info;
        CLkTable expected(256);
        expected.SetGammaRange(c.gamma, 255, 0);
        // Compares the whole table, and ASSERT stops at the first entry that differs instead of
        // reporting up to 256.
        for (int i = 0; i < 256; ++i) ASSERT_EQ(*info.display_gamma().At(i), *expected.At(i)) << i;
    }
}

TEST_F(InfoWindow, ClosingAsksTheControlWindowToExit) {
    open();
    // The window must not destroy itself: it sends the exit command 32799 and stays, leaving the
    // decision to the control window.
    window->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_EQ(control.dispatched, std::vector<UINT>{32799});
    EXPECT_TRUE(window->GetSafeHwnd() != nullptr);
}

// The frame button and the numeric frame dialog it opens, on a
// transparency area that does not start at the flatbed's corner.
class InfoFrameButton : public InfoWindow {
protected:
    void SetUp() override {
        InfoWindow::SetUp();
        CDlgNum::reset_shared_state();
        platform::responder_clear();
        // A reference into the shared model, filled before the job is switched to the transparency
        // original so that GetScanArea answers with this area.
        ScannerCapabilities& caps = CScannerModel::state().capabilities;
        caps.FlatbedWidth = 850;
        caps.FlatbedLength = 1170;
        caps.TransparencyLeft = 2400;
        caps.TransparencyTop = 1200;
        caps.TransparencyWidth = 400;
        caps.TransparencyLength = 500;
        job.SetOriginal(job_ids::kTransparencyPositive);
        area = job.GetScanArea();
        // The tests below mean something only if the corner is away from zero. If this fails,
        // googletest skips the test body and still runs TearDown.
        ASSERT_EQ(area.left, 2400);
        ASSERT_EQ(area.top, 1200);
        // One inch to the right of the area's corner and two inches below it, two inches on each
        // side, at 1200 to the inch.
        job.SetScanRect(area.left + 1200, area.top + 2400, area.left + 3600, area.top + 4800);
        job.SetRotation(30.0f);
        open();
    }
    void TearDown() override {
        // The dialog remembers its lock in shared state, which would otherwise carry over into the
        // next test.
        CDlgNum::reset_shared_state();
        platform::responder_clear();
        InfoWindow::TearDown();
    }
    static std::string field(HWND dialog, int id) {
        char text[64] = {};
        platform::GetWindowTextA(platform::GetDlgItem(dialog, id), text, sizeof text);
        return text;
    }
    // Opens the dialog; step runs inside it, then answer ends it.
    void press_frame_button(std::function<void(HWND)> step, int answer) {
        // Both entries must be queued before the command, since the dialog runs inside it and
        // command() returns only once the dialog has closed. The step comes first, so it sees the
        // dialog as it opened.
        platform::responder_script_step(platform::responder_kind::kDialog,
                                        platform::ResponderStep{std::move(step), nullptr, 0});
        platform::responder_script(platform::responder_kind::kDialog, answer);
        command(CWndInfo::kFrameButtonId);
    }
    static void click_lock(HWND dialog) {
        // The form a real click takes: the control's id in the low word, the notification code
        // BN_CLICKED, which is 0, in the high word, and the button's handle in the other
        // parameter.
        platform::SendMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(CDlgNum::kIdLock),
                               reinterpret_cast<LPARAM>(platform::GetDlgItem(dialog, CDlgNum::kIdLock)));
    }

    platform::ScopedClock clock{platform::ClockMode::Manual};
    RECT area{};
};

TEST_F(InfoFrameButton, OpensOnTheFrameFromTheAreasCornerAndSendsItBackOnOk) {
    double x = 0, y = 0, width = 0, angle = 0;
    bool angle_enabled = false;
    press_frame_button(
        [&](HWND d) {
            // The fields are read while the dialog is open and kept in the test's variables, as
            // its controls are gone once the command returns.
            x = std::atof(field(d, CDlgNum::kIdX).c_str());
            y = std::atof(field(d, CDlgNum::kIdY).c_str());
            width = std::atof(field(d, CDlgNum::kIdWidth).c_str());
            angle = std::atof(field(d, CDlgNum::kIdAngle).c_str());
            angle_enabled = platform::IsWindowEnabled(platform::GetDlgItem(d, CDlgNum::kIdAngle)) != FALSE;
        },
        IDOK);
    // Inches from the transparency area's corner.
    EXPECT_DOUBLE_EQ(x, 1.0);
    EXPECT_DOUBLE_EQ(y, 2.0);
    EXPECT_DOUBLE_EQ(width, 2.0);
    EXPECT_DOUBLE_EQ(angle, 30.0);
    EXPECT_TRUE(angle_enabled);
    // The rectangle goes first, as 6227, and then the angle, as 6229. The rectangle is back in
    // full coordinates, with the area's corner added again, so it equals the frame the job had.
    ASSERT_EQ(control.frame_commands.size(), 2u);
    EXPECT_EQ(control.frame_commands[0].id, 6227u);
    const RECT sent = control.frame_commands[0].rect;
    const RECT frame = job.GetScanRect();
    EXPECT_EQ(sent.left, frame.left);
    EXPECT_EQ(sent.top, frame.top);
    EXPECT_EQ(sent.right, frame.right);
    EXPECT_EQ(sent.bottom, frame.bottom);
    EXPECT_EQ(control.frame_commands[1].id, 6229u);
    EXPECT_FLOAT_EQ(control.frame_commands[1].degrees, 30.0f);
    // The other windows were disabled while the dialog ran, and enabled
    // again before the new frame went out.
    EXPECT_EQ(control.enables, (std::vector<std::pair<int, size_t>>{{0, 0}, {1, 0}}));
}

TEST_F(InfoFrameButton, LineArtOpensWithoutAnAngleAndCancelSendsNothing) {
    job.SetScanMode(job_ids::kModeLineArt);
    // Both start at values the test does not expect, so a step that never ran fails instead of
    // passing unnoticed.
    bool angle_enabled = true;
    double angle = -1;
    press_frame_button(
        [&](HWND d) {
            angle = std::atof(field(d, CDlgNum::kIdAngle).c_str());
            angle_enabled = platform::IsWindowEnabled(platform::GetDlgItem(d, CDlgNum::kIdAngle)) != FALSE;
        },
        IDCANCEL);
    EXPECT_FALSE(angle_enabled);
    EXPECT_DOUBLE_EQ(angle, 0.0);
    // Cancel sends neither rectangle nor angle, yet the other windows are still disabled and
    // enabled again, as the pair of entries below shows.
    EXPECT_TRUE(control.frame_commands.empty());
    EXPECT_EQ(control.enables, (std::vector<std::pair<int, size_t>>{{0, 0}, {1, 0}}));
}

TEST_F(InfoFrameButton, TheLockOpensOnAndThenAsOkLastLeftIt) {
    // Each opening: the lock clicked or not, then the answer; the lock
    // remembered afterwards.
    const struct {
        bool click;
        int answer;
        bool remembered;
    } openings[] = {
        {true, IDOK, false},      // on at first: one click turns it off
        {true, IDCANCEL, false},  // opened off, turned on, but cancelled
        {false, IDOK, false},     // so it opened off again
        {true, IDOK, true},       // and one click turns it back on
    };
    // The rows build on one another through the remembered lock, so their order matters and none
    // can be run alone.
    for (const auto& o : openings) {
        SCOPED_TRACE(testing::Message() << o.click << " " << o.answer);
        press_frame_button(
            [&](HWND d) {
                if (o.click)
                    click_lock(d);
            },
            o.answer);
        EXPECT_EQ(CDlgNum::remembered_lock(), o.remembered);
    }
}

// The match mode with real profiles: sRGB in, and Lab or sRGB out.
class MatchedInfoWindow : public InfoWindow {
protected:
    void SetUp() override {
        InfoWindow::SetUp();
        const std::string folder = system_folder.scratch_path();
        // The names are joined on directly, so the folder path has to end in its own separator.
        control.source_profile = folder + "source.icc";
        control.rgb_profile = folder + "target.icc";
        control.lab_profile = folder + "lab.icc";
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        // Source and RGB target are the same profile, so the RGB path should return nearly what
        // went in and the remaining steps can be read off the result.
        ASSERT_TRUE(cmsSaveProfileToFile(srgb, control.source_profile.c_str()));
        ASSERT_TRUE(cmsSaveProfileToFile(srgb, control.rgb_profile.c_str()));
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        ASSERT_TRUE(cmsSaveProfileToFile(lab, control.lab_profile.c_str()));
        cmsCloseProfile(lab);
        cmsCloseProfile(srgb);
        control.match = true;
        open();
        // The window opens with the plain menu; this adds Lab, which the first test below chooses.
        window->UpdatePickerMenu(FALSE);
    }
    // lcms2's own L* of an sRGB pixel.
    static double lightness_of(BYTE r, BYTE g, BYTE b) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        cmsHTRANSFORM t = cmsCreateTransform(srgb, TYPE_RGB_8, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0);
        const BYTE in[3] = {r, g, b};
        cmsCIELab out{};
        cmsDoTransform(t, in, &out, 1);
        cmsDeleteTransform(t);
        cmsCloseProfile(lab);
        cmsCloseProfile(srgb);
        return out.L;
    }

    // Destroyed before the base fixture's members, but by then TearDown has already closed the
    // window that uses the profiles.
    platform::TempSystemFolder system_folder;
};

TEST_F(MatchedInfoWindow, NeutralGreyReadsNoColourInLab) {
    command(32860);
    const BYTE greys[] = {30, 128, 200};
    for (BYTE grey : greys) {
        SCOPED_TRACE(static_cast<int>(grey));
        show_sample(grey, grey, grey);
        const std::vector<std::string> lines = picker_lines();
        EXPECT_EQ(lines[1], "a:0/0");
        EXPECT_EQ(lines[2], "b:0/0");
        int before = -1, after = -1;
        // The line is read back as numbers, because the lightness may differ slightly from the
        // reference and cannot be compared as text.
        ASSERT_EQ(std::sscanf(lines[0].c_str(), "L:%d/%d", &before, &after), 2) << lines[0];
        // The sample reaches the transform through the display gamma.
        const BYTE shown = static_cast<BYTE>(*window->display_gamma().At(grey));
        // One step of tolerance covers the 8-bit transform and the rounding to a whole number in
        // the line.
        EXPECT_NEAR(before, lightness_of(shown, shown, shown), 1.0);
        // show_sample passes half the grey as the after sample, yet both sides agree: when
        // matching, the after side is worked out from the before sample, and here the job is not
        // inverted.
        EXPECT_EQ(after, before);
    }
    // Red lies towards +a* and +b*, blue towards -b*.
    int a_before = 0, a_after = 0, b_before = 0, b_after = 0;
    // Neutral greys would also pass if a and b were swapped or had the wrong sign. Strong colours
    // settle that, and 40 is a loose bound that leaves the exact values open.
    show_sample(255, 0, 0);
    ASSERT_EQ(std::sscanf(picker_lines()[1].c_str(), "a:%d/%d", &a_before, &a_after), 2);
    EXPECT_GT(a_before, 40);
    show_sample(0, 0, 255);
    ASSERT_EQ(std::sscanf(picker_lines()[2].c_str(), "b:%d/%d", &b_before, &b_after), 2);
    EXPECT_LT(b_before, -40);
}

TEST_F(MatchedInfoWindow, TheAfterSideOfAnInvertedJobIsTheInvertedSample) {
    job.SetImageInvert(1);
    // Sent after the inversion is set, so that the match is prepared again for the job as it now
    // stands.
    command(32858);
    show_sample(200, 100, 50);
    int before[3] = {}, after[3] = {};
    const std::vector<std::string> lines = picker_lines();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(lines[static_cast<size_t>(i)]);
        // Skips the two characters of the caption, such as R:, so one format reads all three
        // lines.
        ASSERT_EQ(std::sscanf(lines[static_cast<size_t>(i)].c_str() + 2, "%d/%d", &before[i], &after[i]), 2);
    }
    // sRGB to sRGB: what comes out is the display-gamma sample, and on the
    // after side that of the inverted sample.
    const int sample[3] = {200, 100, 50};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(before[i], *window->display_gamma().At(sample[i]), 1);
        // For red the after side is the gamma value of 255 - 200 = 55, not of the 100 that
        // show_sample passed in. A difference of 1 is allowed for the 8-bit profile transform.
        EXPECT_NEAR(after[i], *window->display_gamma().At(255 - sample[i]), 1);
    }
}

}  // namespace
}  // namespace views_test

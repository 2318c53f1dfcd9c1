// The popup buttons of the control panel tried as a user would: their
// captions for a job, the cut of an over-long value, the disabled look,
// hover under injected moves, and a press that opens the menu and sends
// the responder's choice on.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/cursors.h"
#include "platform/ui/input.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/snapshot.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"
#include "platform/win/temp_system_folder.h"
#include "tests/shipped_texts.h"
#include "platform/win/responder.h"
#include "recording_child_windows.h"
#include "recording_control_calls.h"
#include "source/control/popup_menu_button.h"
#include "source/control/popup_value_caption.h"
#include "source/control/ventora_control.h"
#include "source/jobs/job.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/string_table.h"
#include "source/twain/text/text_ids.h"

namespace twain_test {
namespace {

// Expected captions are looked up in the loaded string table, not written as literals. Call these
// helpers once LocalisedTexts::SetUp has loaded the texts, so no expected value can be built at
// namespace scope.
std::string command_text(int command) { return CLocalizer().GetText(QVgVentoraControl::MenuTextIdFromCommand(command)); }
std::string text_of(int id) { return CLocalizer().GetText(id); }

// The control window's part: a job to show, and a dispatch that may refuse.
class JobCalls : public RecordingControlCalls {
public:
    // Mutable because GetCurrentJob is const yet hands out a writable pointer. The button can
    // change this job through it, which the refused filter case in APressSendsTheChosenCommandOn
    // relies on.
    mutable CJob job;
    // The answer DispatchCommand gives. With false the command is still recorded but counts as not
    // handled, which leaves the button to act on the choice itself.
    bool dispatch_takes = true;
    bool match = false;
    // Control ids in the order the button asked for its menu to be prepared. An empty list after a
    // showing means the button filled its menu without asking.
    std::vector<int> prepared;
    CJob* GetCurrentJob() const override { return &job; }
    BOOL IsVentoraMatchMode() const override { return match ? 1 : 0; }
    BOOL DispatchCommand(UINT id) override {
        commands.push_back(id);
        return dispatch_takes ? 1 : 0;
    }
    void PreparePopupMenu(int control_id, HMENU) override { prepared.push_back(control_id); }
    // Not owned. A test that points it at a local panel has to set it back to null before that
    // panel goes out of scope, because the button is still alive until TearDown.
    ScalePanelCalls* scale = nullptr;
    ScalePanelCalls* GetScalePanel() override { return scale; }
    // The printer-profile button's menu, as the control window keeps it.
    HMENU profile_menu = nullptr;
    // Hands out the test's own handle. The button must leave it unchanged, and the test destroys
    // it at the end.
    HMENU GetPrinterProfileMenu() override { return profile_menu; }
};

// A maker list of one profile and one of two: an odd item count is what a
// submenu's state once passed off as the owner-draw flag.
HMENU make_profile_menu() {
    // Positions are 0 for the generic item, 1 for the separator, 2 for the Canon submenu and 3 for
    // the others submenu. The submenus belong to this menu once appended, so destroying the top
    // handle frees them too.
    HMENU menu = platform::CreatePopupMenu();
    platform::AppendMenuA(menu, MF_STRING, 6522, "Generic RGB device");
    platform::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    HMENU canon = platform::CreatePopupMenu();
    platform::AppendMenuA(canon, MF_STRING, 6523, "Canon Glossy");
    platform::AppendMenuA(canon, MF_STRING, 6524, "Canon Plain");
    platform::AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(canon), "Canon");
    // GetMenuState puts a submenu's item count in the high byte of its result. One item gives
    // 0x0100, the same bit as MF_OWNERDRAW, while Canon's two items give 0x0200 and do not
    // collide.
    HMENU others = platform::CreatePopupMenu();
    platform::AppendMenuA(others, MF_STRING, 6526, "Acme Proof");
    platform::AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(others), "others");
    return menu;
}

// Each item as "text" with " *" when checked, submenus in brackets.
std::string shown_items(HMENU menu) {
    // Works on owner-drawn menus only, because it takes each item's data as a pointer to
    // std::string. Null data prints as "-", which is how separators show up. Call it while the
    // popup is open, when the data is known to be in use.
    std::string out;
    for (int i = 0; i < platform::GetMenuItemCount(menu); ++i) {
        const UINT at = static_cast<UINT>(i);
        const auto* text = reinterpret_cast<const std::string*>(platform::menu_item_data(menu, at, MF_BYPOSITION));
        HMENU sub = platform::GetSubMenu(menu, i);
        const UINT state = platform::GetMenuState(menu, at, MF_BYPOSITION);
        out += i == 0 ? "" : " | ";
        out += text != nullptr ? *text : "-";
        // A check is reported for plain items only; a submenu is described by its bracketed
        // content instead, printed by the recursive call below.
        if (sub == nullptr && (state & MF_CHECKED) != 0)
            out += " *";
        if (sub != nullptr)
            out += " [" + shown_items(sub) + "]";
    }
    return out;
}

// The shipped texts, loaded as the data source loads them.
class LocalisedTexts : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body. It returns from this function only,
        // so a derived SetUp that called it still runs on.
        ASSERT_TRUE(load_shipped_texts(m_folder));
    }
    // Held as a member so that the folder lasts as long as the test that reads texts loaded
    // through it.
    std::unique_ptr<platform::TempSystemFolder> m_folder;
};

// These tests need no window: they pass a job straight to PopupValueCaption.
class PopupValueCaptions : public LocalisedTexts {};

TEST_F(PopupValueCaptions, ShowTheJobsValueOfEachKind) {
    struct Case {
        const char* what;
        int button;
        int original, mode, filter;
        bool match;
        std::string shown;
    };
    const std::string dpi = text_of(text::kTextPopResolutionDpi);
    // Two joined captions run in opposite orders: original 32814 puts the word for negative before
    // its own name, while holder original 32823 puts the holder text after it. Scan mode 32831
    // shows the text of 32844 although the job's filter is 32845, and the printer button shows
    // nothing unless match is true.
    const Case cases[] = {
        {"flatbed", 6270, 32810, 32826, 32844, false, command_text(32810)},
        {"transparency negative", 6270, 32814, 32826, 32844, false,
         text_of(text::kTextPopOriginalNegative) + "-" + command_text(32814)},
        {"negative holder", 6270, 32823, 32826, 32844, false,
         command_text(32823) + "-" + text_of(text::kTextNegativeHolder)},
        {"scan mode", 6240, 32810, 32830, 32844, false, command_text(32830)},
        {"filter", 6480, 32810, 32826, 32845, false, command_text(32845)},
        {"unsharp-mask preset", 6480, 32810, 32826, 6491, false, text_of(text::kTextPopFilterUnsharpMask)},
        {"unsharp masking", 6480, 32810, 32826, 32849, false, text_of(text::kTextPopFilterUnsharpMask)},
        {"line art has no filter", 6480, 32810, 32831, 32845, false, command_text(32844)},
        {"descreen", 6460, 32810, 32826, 32844, false, command_text(32836)},
        {"printer, sRGB", 6523, 32810, 32828, 32844, true, text_of(text::kTextPopNoPrinter)},
        {"printer, RGB without profile", 6523, 32810, 32826, 32844, true, text_of(text::kTextGenericRGBDevice)},
        {"printer outside colour match", 6523, 32810, 32826, 32844, false, ""},
        {"resolution", 5992, 32810, 32826, 32844, false, "600 " + dpi},
    };
    EXPECT_FALSE(command_text(32810).empty());
    for (const Case& c : cases) {
        // A new job for each row keeps values from leaking between rows. Descreen 32836 and
        // resolution 6296 are the same throughout, so the descreen and resolution rows take their
        // expected text from these two calls, 6296 reading as 600.
        CJob job;
        job.SetOriginal(c.original);
        job.SetScanMode(c.mode);
        job.SetFilterId(c.filter);
        job.SetDescreenId(32836);
        job.SetResolutionId(6296);
        EXPECT_EQ(PopupValueCaption(c.button, job, c.match, 0), c.shown) << c.what;
    }
    CJob job;
    job.SetDescreenId(32842);
    // The job keeps three custom values and id 32842 selects the middle one, so 120, 150, 65 must
    // show 150.
    job.SetCustomDescreenLpi(120, 150, 65);
    EXPECT_EQ(PopupValueCaption(6460, job, false, 0), "150 " + text_of(text::kTextPopResolutionLpi));
}

class PopupButton : public LocalisedTexts {
protected:
    // The texts load first because a button's caption comes from them. Input state and scripted
    // answers are then cleared so that nothing left by an earlier test reaches this one.
    void SetUp() override {
        LocalisedTexts::SetUp();
        platform::reset_input_state();
        platform::responder_clear();
        const LPCSTR white = platform::AfxRegisterWndClass(0, nullptr, platform::stock_brush(WHITE_BRUSH), nullptr);
        // The panel covers (100,100) to (400,200) on the screen, and the hover test picks its
        // outside points by these numbers. WS_CLIPCHILDREN keeps the panel's own painting off the
        // button, whose pixels are read out of the panel's.
        ASSERT_TRUE(m_parent.CreateEx(0, white, "panel", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, RECT{100, 100, 400, 200}, nullptr, 0));
        m_white = white;
    }
    void TearDown() override {
        // The child goes before its parent, and the pump then handles messages still queued for
        // either window. Clearing the responder drops an answer that no menu consumed.
        m_button.reset();
        m_parent.DestroyWindow();
        platform::PumpMessages();
        platform::responder_clear();
    }
    // The control id decides which value and menu the button shows. The returned reference dies
    // with the next Make or m_button.reset(), so a test that makes a second button has to go
    // through m_button or take the new reference. Set the job up first, since the UpdateWindow
    // below already paints the caption.
    QWndPopupMenu& Make(int id, int width = 180, int optical = 1200) {
        m_button = std::make_unique<QWndPopupMenu>(false, optical);
        EXPECT_TRUE(m_button->CreateEx(WS_EX_CLIENTEDGE, m_white, "", WS_CHILD | WS_VISIBLE | WS_BORDER,
                                       RECT{10, 10, 10 + width, 32}, &m_parent, static_cast<UINT>(id)));
        m_button->UpdateWindow();
        return *m_button;
    }
    // The button's client pixels, rows top first.
    std::vector<uint32_t> Pixels(RECT* client) {
        // The button is invalidated first, so a change made to the job since the last paint is
        // drawn before the pixels are read.
        m_parent.UpdateWindow();
        m_button->Invalidate();
        m_button->UpdateWindow();
        int width = 0, height = 0;
        std::vector<uint32_t> all = platform::window_pixels(m_parent.GetSafeHwnd(), &width, &height);
        m_button->GetClientRect(client);
        POINT origin{0, 0};
        m_button->ClientToScreen(&origin);
        RECT parent{};
        m_parent.GetWindowRect(&parent);
        // The panel's pixels start at its window corner, so the button's client origin is shifted
        // by that corner. With the origin at screen (113,113) and the panel at (100,100), copying
        // starts at row 13, column 13. There is no bounds check: the button must lie wholly inside
        // the panel.
        std::vector<uint32_t> out;
        for (int y = 0; y < client->bottom; ++y)
            for (int x = 0; x < client->right; ++x)
                out.push_back(all[(origin.y - parent.top + y) * width + origin.x - parent.left + x]);
        return out;
    }
    // The pixels of the arrow square at the right end.
    std::vector<uint32_t> Square() {
        // The square's side is the client height. A client of 174 by 16 gives columns 158 to 173
        // over all 16 rows, 256 pixels in all.
        RECT client{};
        const std::vector<uint32_t> pixels = Pixels(&client);
        std::vector<uint32_t> out;
        for (int y = 0; y < client.bottom; ++y)
            for (int x = client.right - client.bottom; x < client.right; ++x)
                out.push_back(pixels[y * client.right + x]);
        return out;
    }
    // Screen coordinates, which is what the injected moves and clicks take.
    POINT Centre() const {
        RECT r{};
        m_button->GetWindowRect(&r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    JobCalls m_calls;
    platform::CWnd m_parent;
    // The window class registered in SetUp, used again by Make so that button and panel share the
    // same white background.
    LPCSTR m_white = nullptr;
    std::unique_ptr<QWndPopupMenu> m_button;
};

TEST_F(PopupButton, AnOverLongValueEndsInDotsAndLeavesTheArrowAlone) {
    m_calls.job.SetOriginal(32810);
    QWndPopupMenu& button = Make(6270, 180);
    const std::vector<uint32_t> square_short = Square();
    EXPECT_EQ(button.PaintedText(), command_text(32810));

    m_calls.job.SetOriginal(32823);  // the longest caption, a holder negative
    // The reference named button is dead from here on, hence m_button below. The job was changed
    // before Make so that the first paint already has the long caption.
    m_button.reset();
    Make(6270, 60);
    const std::string painted = m_button->PaintedText();
    // Fatal, because with fewer than three characters the subtraction in the next line would wrap
    // and substr would throw.
    ASSERT_GE(painted.size(), 3u);
    EXPECT_EQ(painted.substr(painted.size() - 3), "...");
    m_calls.job.SetOriginal(32810);
    m_button.reset();
    Make(6270, 60);
    // The reference square comes from a button of the same narrow width with the short caption.
    // The same window is then repainted with the long one, so any difference can come only from
    // the text.
    const std::vector<uint32_t> square_reference = Square();
    m_calls.job.SetOriginal(32823);
    EXPECT_EQ(Square(), square_reference);  // no text pixel reaches the square
    EXPECT_EQ(square_short.size(), square_reference.size());
}

TEST_F(PopupButton, ADisabledButtonIsEngravedWithoutArrow) {
    m_calls.job.SetScanMode(32826);
    QWndPopupMenu& button = Make(6240);
    // Counts exact colour matches. The colours asked for are greys with three equal channels, so
    // channel order does not matter.
    auto count = [](const std::vector<uint32_t>& pixels, uint32_t colour) {
        size_t n = 0;
        for (uint32_t p : pixels)
            n += p == colour;
        return n;
    };
    EXPECT_GT(count(Square(), 0x3C3C3C), 0u);  // the arrow
    button.EnableWindow(FALSE);
    RECT client{};
    const std::vector<uint32_t> all = Pixels(&client);
    EXPECT_EQ(count(Square(), 0x3C3C3C), 0u);
    EXPECT_GT(count(all, 0xDCDCDC), 0u);  // the light edge
    EXPECT_GT(count(all, 0x646464), 0u);  // the dark text
    // 0x1E1E1E is also counted as text ink in the drawn menu test; a disabled caption must not use
    // it.
    EXPECT_EQ(count(all, 0x1E1E1E), 0u);
}

TEST_F(PopupButton, HoverFollowsThePointer) {
    QWndPopupMenu& button = Make(6240);
    // Taken before any move, so it is the look without hover that every later step is compared
    // with.
    const std::vector<uint32_t> plain = Square();
    const POINT inside = Centre();
    struct Step {
        POINT at;
        bool hover;
    };
    // Each step starts from the state the one before left: enter, move within, leave downwards,
    // enter again, leave to the upper left. Both outside points lie beyond the panel, which spans
    // 100 to 200 vertically, so the button learns of leaving through the mouse capture checked
    // below.
    const Step steps[] = {{inside, true}, {{inside.x + 3, inside.y}, true}, {{inside.x, 300}, false}, {inside, true},
                          {{50, 50}, false}};
    for (const Step& s : steps) {
        platform::inject_mouse_move(s.at.x, s.at.y);
        platform::PumpMessages();
        EXPECT_EQ(button.IsHovered(), s.hover) << s.at.x << "," << s.at.y;
        EXPECT_EQ(platform::GetCapture() == button.GetSafeHwnd(), s.hover);
        EXPECT_EQ(Square() != plain, s.hover);
    }
}

TEST_F(PopupButton, APressSendsTheChosenCommandOn) {
    struct Case {
        int button;
        bool dispatch_takes;
        int answer;
        int filter_after;
    };
    // filter_after tells who wrote the job. An accepted command leaves the filter at 32844 because
    // acting on it is the dispatcher's part; the refused 32846 is stored by the filter button. The
    // refused scan mode row shows that this fallback does not touch the filter for another button.
    const Case cases[] = {
        {6270, true, 32815, 32844},
        {6480, true, 32846, 32844},
        {6480, false, 32846, 32846},  // refused: the filter button keeps it itself
        {6240, false, 32830, 32844},
        {6270, true, 0, 32844},       // nothing chosen
    };
    for (const Case& c : cases) {
        m_calls.commands.clear();
        m_calls.prepared.clear();
        m_calls.dispatch_takes = c.dispatch_takes;
        // Put back for each row, otherwise the 32846 stored by the refused case would carry over
        // into the next.
        m_calls.job.SetFilterId(32844);
        Make(c.button);
        // The answer is queued before the click that opens the menu, since the menu needs it while
        // it is up.
        platform::responder_script(platform::responder_kind::kPopupMenu, c.answer);
        const POINT at = Centre();
        platform::inject_left_click(at.x, at.y);
        platform::PumpMessages();
        // Preparation happens once per press, even when the menu is left without a choice; in that
        // case no command may be sent.
        EXPECT_EQ(m_calls.prepared, std::vector<int>{c.button});
        EXPECT_EQ(m_calls.commands, c.answer == 0 ? std::vector<UINT>{} : std::vector<UINT>{UINT(c.answer)});
        EXPECT_EQ(m_calls.job.GetFilterId(), c.filter_after) << c.button;
        m_button.reset();
    }
}

TEST_F(PopupButton, TheResolutionMenuShowsItsCheckAtEachOpening) {
    m_calls.job.SetResolutionId(6296);
    m_calls.job.SetCustomResDpi(450, 900, 1800);
    QWndPopupMenu& button = Make(5992);
    std::vector<bool> checked_when_open;
    std::string custom_text;
    // The check exists only while the menu is up, so it has to be read from inside the driver. The
    // lambda refers to locals of this test and must be removed before they go away.
    platform::set_menu_driver([&](HWND popup) {
        HMENU shown = platform::popup_window_menu(popup);
        checked_when_open.push_back((platform::GetMenuState(shown, 6296, MF_BYCOMMAND) & MF_CHECKED) != 0);
        // Owner-drawn: the button keeps each item's text as its data.
        const auto* kept = reinterpret_cast<const std::string*>(platform::menu_item_data(shown, 6307, MF_BYCOMMAND));
        custom_text = kept != nullptr ? *kept : "";
        EXPECT_NE(platform::GetMenuState(shown, 6307, MF_BYCOMMAND) & MF_OWNERDRAW, 0u);
        const auto* fixed = reinterpret_cast<const std::string*>(platform::menu_item_data(shown, 6296, MF_BYCOMMAND));
        EXPECT_EQ(fixed != nullptr ? *fixed : "", "600 " + text_of(text::kTextPopResolutionDpi));
        return false;
    });
    for (int opening = 0; opening < 2; ++opening) {
        button.ShowMenu(-20, 40);
        // After closing, the button's own menu has lost the check again. The second opening
        // therefore proves that the check is set anew and not left over.
        EXPECT_EQ(platform::GetMenuState(button.GetMenu(), 6296, MF_BYCOMMAND) & MF_CHECKED, 0u);
    }
    platform::set_menu_driver({});
    EXPECT_EQ(checked_when_open, (std::vector<bool>{true, true}));
    // Of the custom values 450, 900 and 1800, item 6307 carries the middle one.
    EXPECT_EQ(custom_text, "900 " + text_of(text::kTextPopResolutionDpi));
    EXPECT_TRUE(m_calls.prepared.empty());  // the button prepares its own list
}

TEST_F(PopupButton, ThePointerOverAButtonIsTheButtonsOwn) {
    Make(6270);
    const HCURSOR own = platform::LoadCursorA(platform::AfxGetInstanceHandle(), MAKEINTRESOURCEA(319));
    ASSERT_NE(own, nullptr);
    // Cleared first so that a cursor set earlier cannot satisfy the last check. The TRUE result
    // means the button handled the message itself.
    platform::SetCursor(nullptr);
    EXPECT_EQ(platform::SendMessageA(m_button->GetSafeHwnd(), WM_SETCURSOR,
                                     reinterpret_cast<WPARAM>(m_button->GetSafeHwnd()), HTCLIENT),
              TRUE);
    EXPECT_EQ(platform::GetCursor(), own);
}

TEST_F(PopupButton, TheUnitButtonShowsAndSetsTheOutputPanelsUnit) {
    RecordingChildWindows panel;
    panel.unit_command = 32865;
    // Set before Make, because the caption painted there is read from the panel's unit.
    m_calls.scale = &panel;
    m_calls.dispatch_takes = false;
    Make(20570);
    EXPECT_EQ(m_button->PaintedText(), command_text(32865));
    platform::responder_script(platform::responder_kind::kPopupMenu, 32869);
    const POINT at = Centre();
    platform::inject_left_click(at.x, at.y);
    platform::PumpMessages();
    // The refused command is recorded first, then the button hands the same id to the output
    // panel, so one choice leaves one entry in each list.
    EXPECT_EQ(m_calls.commands, std::vector<UINT>{32869});
    EXPECT_EQ(panel.log, std::vector<std::string>{"SetUnitCommand 32869"});
    // The panel is a local and dies before TearDown destroys the button.
    m_calls.scale = nullptr;
}

// The drawn menu: the check mark's black sits in the check square of a
// checked item only, and every item's text is drawn after it.
TEST_F(PopupButton, TheOwnerDrawnMenuShowsItsCheckMarkAndTexts) {
    const int check = platform::GetSystemMetrics(SM_CXMENUCHECK);
    struct Seen {
        int check_ink = 0;  // black pixels left of the text
        int text_ink = 0;   // text pixels right of the check square
    };
    Seen seen;
    platform::set_menu_driver([&](HWND popup) {
        int width = 0, height = 0;
        const std::vector<uint32_t> pixels = platform::window_pixels(popup, &width, &height);
        // Counts start over at each opening, so the second menu's result is not mixed with the
        // first's.
        seen = Seen{};
        for (int y = 0; y < height; ++y) {
            // A separator's black line runs the whole width.
            if (pixels[y * width + width - 4] == 0x000000)
                continue;
            for (int x = 0; x < width; ++x) {
                const uint32_t p = pixels[y * width + x];
                // The two leftmost columns are left out, as is the column at the check width
                // itself, so each counted pixel belongs to one side.
                if (x > 1 && x < check && p == 0x000000)
                    ++seen.check_ink;
                if (x > check && (p == 0x000000 || p == 0x1E1E1E))
                    ++seen.text_ink;
            }
        }
        return false;
    });
    m_calls.job.SetResolutionId(6296);
    QWndPopupMenu& resolution = Make(5992);
    resolution.ShowMenu(0, 0);
    EXPECT_GT(seen.check_ink, 4);
    EXPECT_GT(seen.text_ink, 50);
    m_button.reset();

    // Nothing in the Original menu is checked here: no mark at all.
    QWndPopupMenu& original = Make(6270);
    original.ShowMenu(0, 0);
    EXPECT_EQ(seen.check_ink, 0);
    EXPECT_GT(seen.text_ink, 50);
    platform::set_menu_driver({});
}

}  // namespace
TEST_F(PopupButton, ThePrinterProfileMenuIsACopyWithEveryTextAndTheJobsProfileChecked) {
    QWndPopupMenu& button = Make(6523);
    // Set after the button was made, so the button has to fetch the menu when it is shown.
    m_calls.profile_menu = make_profile_menu();
    const struct {
        int index;
        const char* shown;
    } cases[] = {
        {1, "Generic RGB device | - | Canon [Canon Glossy | Canon Plain *] | others [Acme Proof]"},
        {-1, "Generic RGB device * | - | Canon [Canon Glossy | Canon Plain] | others [Acme Proof]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        CProfileInfo chosen;
        chosen.SetIndex(c.index);
        m_calls.job.SetRgbPrinterProfile(chosen);
        // Twice: a second showing must find every text again.
        for (int showing = 0; showing < 2; ++showing) {
            std::string shown;
            HMENU seen = nullptr;
            platform::set_menu_driver([&](HWND popup) {
                // The items are read while the popup is up. The handle is kept only to compare it
                // with the source menu afterwards.
                seen = platform::popup_window_menu(popup);
                shown = shown_items(seen);
                return false;
            });
            button.ShowMenu(0, 0);
            EXPECT_EQ(shown, c.shown);
            EXPECT_NE(seen, m_calls.profile_menu);
        }
    }
    // The control window's menu keeps plain texts and no checks.
    char text[64] = {};
    // Item 0 is the one the last case showed checked, so a check or text pointer written to the
    // source menu and not to the copy would turn up here.
    platform::GetMenuStringA(m_calls.profile_menu, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Generic RGB device");
    EXPECT_EQ(platform::GetMenuState(m_calls.profile_menu, 0, MF_BYPOSITION) & (MF_OWNERDRAW | MF_CHECKED), 0u);
    EXPECT_EQ(platform::menu_item_data(m_calls.profile_menu, 0, MF_BYPOSITION), 0u);
    platform::set_menu_driver(nullptr);
    platform::DestroyMenu(m_calls.profile_menu);
}

}  // namespace twain_test

// The scanner control panel tried as a user would: typing and pasting into
// its edit fields, paging its sliders, clicking its buttons and closing it,
// with a recording stand-in in place of the control window; and its modes
// and channel kinds as the control window applies them.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/clipboard.h"
#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "recording_control_calls.h"
#include "source/control/control_panel.h"

namespace twain_test {
namespace {

// The slider and the edit field of one setting have different ids. Each value is recorded with the
// id of the control it came from, so the tests can tell which of the two sent it.
constexpr int kGammaBar = 20000;
constexpr int kHighlightBar = 20001;
constexpr int kShadowBar = 20002;
constexpr int kGammaEdit = 20010;
constexpr int kHighlightEdit = 20011;
constexpr int kShadowEdit = 20012;

// Each test calls Make first, since the helpers below go through m_panel without checking it.
class ControlPanel : public ::testing::Test {
protected:
    // Keys and focus left by an earlier test would otherwise reach this one.
    void SetUp() override { platform::reset_input_state(); }
    void TearDown() override {
        // The panel goes first and the queue is emptied after it, so messages left over from its
        // end are not delivered during the next test.
        m_panel.reset();
        platform::PumpMessages();
    }

    // A second call replaces the panel: the old one is deleted before the new window is created,
    // so references and handles from an earlier call must not be used again. The default host mode
    // 3 leaves all three operator modes open.
    QWndControl& Make(int ipm_host_mode = 3) {
        m_panel = std::make_unique<QWndControl>();
        QWndControl::Links links;
        links.ipm_host_mode = ipm_host_mode;
        EXPECT_TRUE(m_panel->CreatePanel(RECT{100, 50, 339, 419}, nullptr, links));
        // Mode 6940 is the one that shows the sliders and edit fields, which most of the tests
        // need.
        m_panel->SetOperatorMode(6940);
        return *m_panel;
    }
    // Gives null for an id the panel does not have.
    HWND Item(int id) const {
        platform::CWnd* control = m_panel->GetControl(id);
        return control != nullptr ? control->GetSafeHwnd() : nullptr;
    }
    std::string Text(int id) const {
        char text[64] = {};
        platform::GetWindowTextA(Item(id), text, sizeof text);
        return text;
    }
    // Injected text goes to the window with the focus and takes effect only when the queue is
    // pumped, hence this order. The field is not emptied first: two backspaces typed into "1.15"
    // leave "1.".
    void Type(int id, const char* text) {
        platform::SetFocus(Item(id));
        platform::inject_text(text);
        platform::PumpMessages();
    }
    // The text arrives in one piece and so passes the field's filter differently from single typed
    // characters.
    void Paste(int id, const char* text) {
        ASSERT_TRUE(platform::set_clipboard_text(Item(id), text));
        Type(id, "\x16");  // Ctrl+V
    }
    // For keys that give no character, such as the arrows, Home and End.
    void Key(int id, UINT vk) {
        platform::SetFocus(Item(id));
        platform::inject_key(vk);
        platform::PumpMessages();
    }
    bool Enabled(int id) const { return platform::IsWindowEnabled(Item(id)) != 0; }
    // IsWindowVisible also asks about the parent windows, so this is true only while the panel
    // itself is shown.
    bool Visible(int id) const { return platform::IsWindowVisible(Item(id)) != 0; }
    bool Checked(int id) const {
        return platform::SendMessageA(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    // SB_CTL asks for the range of the scroll bar control itself, not of a bar on a window's edge.
    void Range(int id, int* low, int* high) const { platform::GetScrollRange(Item(id), SB_CTL, low, high); }

    // Members are destroyed in reverse order, so the recorder outlasts the panel.
    RecordingControlCalls m_calls;
    std::unique_ptr<QWndControl> m_panel;
};

TEST_F(ControlPanel, EditFieldsFilterWhatIsTypedAndSendTheValue) {
    struct Case {
        int field;
        const char* typed;
        bool pasted;
        // A gamma is sent in hundredths, 1.15 as 115; the other two settings are sent as plain
        // whole numbers.
        int sent;
        const char* shown;
    };
    // What is sent and what stays in the field can differ: "2.349" sends 234 but keeps its third
    // decimal. The 1.15 row guards the conversion, since 1.15 times 100 in binary floating point
    // comes out just below 115 and would be cut to 114.
    const Case cases[] = {
        {kHighlightEdit, "12a3", true, 12, "12"},    // the number ends at the letter
        {kHighlightEdit, "a7", false, 7, "07"},      // a bad first character becomes 0
        {kHighlightEdit, "300", false, 255, "255"},  // above the range: its end
        {kShadowEdit, "-4", false, -4, "-4"},        // a sign is a number's start
        {kGammaEdit, "1.5.2", false, 152, "1.52"},   // only the first point stays
        {kGammaEdit, "12", false, 1000, "10.0"},     // above 10: 10
        {kGammaEdit, "-2", false, 200, "2"},         // no sign in a gamma
        {kGammaEdit, "1.15", false, 115, "1.15"},    // hundredths read exactly
        {kGammaEdit, "2.349", false, 234, "2.349"},  // cut, not rounded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new panel for each row, so that text left in a field by the row before does not mix
        // with this one.
        Make();
        // Values sent while the panel was being set up do not count.
        m_calls.values.clear();
        if (c.pasted)
            Paste(c.field, c.typed);
        else
            Type(c.field, c.typed);
        ASSERT_FALSE(m_calls.values.empty());
        // Only the last value is compared, so values sent while the typing is still under way do
        // not matter.
        EXPECT_EQ(m_calls.values.back().first, static_cast<UINT>(c.field));
        EXPECT_EQ(m_calls.values.back().second, c.sent);
        EXPECT_EQ(Text(c.field), c.shown);
    }
}

TEST_F(ControlPanel, ProgramWritesToTheFieldsSendNothing) {
    QWndControl& panel = Make();
    // The three setters are how the control window writes to the panel. If they sent the value
    // back, a write would come round again as if the user had typed it.
    panel.SetHighlight(200);
    panel.SetShadow(12);
    panel.SetGamma(115);
    EXPECT_TRUE(m_calls.values.empty());
    EXPECT_EQ(Text(kHighlightEdit), "200");
    EXPECT_EQ(Text(kShadowEdit), "12");
    EXPECT_EQ(Text(kGammaEdit), "1.15");
    // The gamma setter moves the slider as well as the field, in the same hundredths.
    EXPECT_EQ(platform::GetScrollPos(Item(kGammaBar), SB_CTL), 115);
    // The same value in another form is left as the user typed it.
    Type(kGammaEdit, "\b\b");
    EXPECT_EQ(Text(kGammaEdit), "1.");
    panel.SetGamma(100);
    // "1." already reads as 100, so the field is not rewritten; otherwise the text would change
    // under the user in the middle of typing.
    EXPECT_EQ(Text(kGammaEdit), "1.");
    panel.SetGamma(150);
    // 150 is a different value, so now the field is rewritten, with two decimals.
    EXPECT_EQ(Text(kGammaEdit), "1.50");
}

TEST_F(ControlPanel, SliderStepsStayInTheirRangeAndAreSent) {
    struct Case {
        int bar;
        int from;
        UINT key;
        int to;
    };
    // A gamma page is 10 steps: 500 goes to 490, while 15 would reach 5 and stops at 10, and 995
    // would reach 1005 and stops at 1000. An arrow key moves by 1. At the end of the range the
    // value stays 255 but is still sent.
    const Case cases[] = {
        {kGammaBar, 15, VK_PRIOR, 10},  // a page left stops at the range's start
        {kGammaBar, 500, VK_PRIOR, 490},
        {kGammaBar, 995, VK_NEXT, 1000},
        {kHighlightBar, 100, VK_LEFT, 99},
        {kHighlightBar, 255, VK_RIGHT, 255},
        {kShadowBar, 30, VK_HOME, 0},
        {kShadowBar, 30, VK_END, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        SCOPED_TRACE(c.from);
        QWndControl& panel = Make();
        if (c.bar == kGammaBar)
            panel.SetGamma(c.from);
        else if (c.bar == kHighlightBar)
            panel.SetHighlight(c.from);
        else
            panel.SetShadow(c.from);
        // The starting value was set by the program; from here on only the key's effect is
        // recorded.
        m_calls.values.clear();
        Key(c.bar, c.key);
        ASSERT_FALSE(m_calls.values.empty());
        // The first value sent must carry the slider's own id; any that follow are not compared.
        EXPECT_EQ(m_calls.values.front(), std::make_pair(static_cast<UINT>(c.bar), c.to));
        EXPECT_EQ(platform::GetScrollPos(Item(c.bar), SB_CTL), c.to);
    }
}

TEST_F(ControlPanel, ButtonsSendTheirIdsAndClosingAsksToExit) {
    Make();
    // The recorder keeps the order of the commands, so the whole list is compared at once and a
    // missing, doubled or misplaced command fails.
    const int buttons[] = {6941, 6942, 6940, 1042, 6961, 6962, 6963, 6960, 6950};
    for (int id : buttons) {
        // A disabled button ignores a click, so each one is enabled whatever state the panel gave
        // it.
        platform::EnableWindow(Item(id), TRUE);
        platform::SendMessageA(Item(id), BM_CLICK, 0, 0);
        platform::PumpMessages();
    }
    EXPECT_EQ(m_calls.commands, std::vector<UINT>(std::begin(buttons), std::end(buttons)));
    m_calls.commands.clear();
    // Closing only sends the exit command. The window must still exist afterwards, as the decision
    // to close is left to the receiver.
    platform::SendMessageA(m_panel->GetSafeHwnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(m_calls.commands, std::vector<UINT>{32799});
    EXPECT_TRUE(platform::IsWindow(m_panel->GetSafeHwnd()));
}

TEST_F(ControlPanel, EachModeShowsItsControlsAndTakesItsHeight) {
    QWndControl& panel = Make();
    RECT printer{};
    platform::GetWindowRect(Item(6523), &printer);
    // This rectangle is in the panel's own coordinates, while the window rectangles are in screen
    // coordinates. The point 2 units below the separator's top is therefore converted before it is
    // compared.
    RECT separator = panel.GetControlRect(6523);  // the second separator shares its top
    POINT separator_bottom{0, separator.top + 2};
    platform::ClientToScreen(panel.GetSafeHwnd(), &separator_bottom);
    struct Case {
        int command;
        int mode;
        bool sliders;
        bool printer_popup;
        LONG bottom;
    };
    // Taken while the panel still has its full height from Make, as the measure for the last row
    // and for the top in all of them.
    const RECT full = panel.GetModeRect(0);
    // The full mode comes last, so that row also shows that hidden controls return and the panel
    // grows back.
    const Case cases[] = {
        {6941, 1, false, false, separator_bottom.y},
        {6942, 2, false, true, printer.bottom + 10},
        {6940, 0, true, false, full.bottom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        panel.SetOperatorMode(c.command);
        EXPECT_EQ(panel.GetPanelMode(), c.mode);
        EXPECT_TRUE(Checked(c.command));
        // The three mode buttons act as a group: exactly the chosen one is checked.
        for (int other : {6940, 6941, 6942})
            EXPECT_EQ(Checked(other), other == c.command);
        for (int id : {kHighlightBar, kShadowBar, kGammaBar, kHighlightEdit, kShadowEdit, kGammaEdit, 6960, 6963, 6950})
            EXPECT_EQ(Visible(id), c.sliders) << id;
        EXPECT_EQ(Visible(6523), c.printer_popup);
        RECT now{};
        platform::GetWindowRect(panel.GetSafeHwnd(), &now);
        // Only the bottom edge moves; the panel stays where it is on the screen.
        EXPECT_EQ(now.top, full.top);
        EXPECT_EQ(now.bottom, c.bottom);
        // GetModeRect works out the height and SetOperatorMode applies it, and the two must agree.
        EXPECT_EQ(now.bottom, panel.GetModeRect(c.mode).bottom);
    }
}

TEST_F(ControlPanel, ASeparationHostLeavesOnlyItsOwnModeOpen) {
    // Host modes 0, 1 and 2 all disable 6940 and 6942 and leave 6941; only 3 leaves every mode
    // open.
    for (int host : {3, 0, 1, 2}) {
        SCOPED_TRACE(host);
        Make(host);
        EXPECT_EQ(Enabled(6940), host == 3);
        EXPECT_EQ(Enabled(6942), host == 3);
        EXPECT_TRUE(Enabled(6941));
    }
}

TEST_F(ControlPanel, ChannelKindsSwitchTheRadiosAndTheBrightnessRange) {
    QWndControl& panel = Make();
    int low = 0, high = 0;
    // Kind 5 leaves only the highlight slider in use, and that slider then works as a brightness
    // from -100 to 100.
    panel.SetChannelKind(5);
    for (int id : {6960, 6961, 6962, 6963, kShadowBar, kShadowEdit, kGammaBar, kGammaEdit})
        EXPECT_FALSE(Enabled(id)) << id;
    Range(kHighlightBar, &low, &high);
    EXPECT_EQ(low, -100);
    EXPECT_EQ(high, 100);

    // The same kind again changes nothing, not even what was changed behind it.
    platform::EnableWindow(Item(6961), TRUE);
    // The range and the button are changed behind the panel's back, to show whether a repeated
    // kind is applied again.
    platform::SetScrollRange(Item(kHighlightBar), SB_CTL, 0, 50, FALSE);
    panel.SetChannelKind(5);
    EXPECT_TRUE(Enabled(6961));
    Range(kHighlightBar, &low, &high);
    EXPECT_EQ(high, 50);

    // A different kind is applied in full: it enables the controls, checks 6962 and puts back the
    // range 0 to 255 in place of the 0 to 50 set above.
    panel.SetChannelKind(2);
    for (int id : {6960, 6961, 6962, 6963, kShadowBar, kShadowEdit, kGammaBar, kGammaEdit})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_TRUE(Checked(6962));
    EXPECT_FALSE(Checked(6960));
    Range(kHighlightBar, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 255);

    // Kind 4 takes away button 6962 but, unlike kind 5, keeps the shadow slider.
    panel.SetChannelKind(4);
    EXPECT_FALSE(Enabled(6962));
    EXPECT_TRUE(Enabled(kShadowBar));
    // Going back to kind 0 must undo kind 4 and move the check from 6962 to 6960.
    panel.SetChannelKind(0);
    EXPECT_TRUE(Enabled(6962));
    EXPECT_TRUE(Checked(6960));
    EXPECT_FALSE(Checked(6962));
}

}  // namespace
}  // namespace twain_test

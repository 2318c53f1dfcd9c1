// The colour-balance page: its edits' filter and limits, the knobs dragged
// by injected mouse, the delayed refresh while dragging, and the knob's
// exclusive-or picture.
#include "source/dialogs/balance_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "panel_fixture.h"
#include "platform/ui/gdi_wrappers.h"

namespace dialogs_test {
namespace {

// Runs the colour-balance panel as a real child window of the test frame and drives it with typed
// keys, injected mouse moves, radio clicks and a clock moved by hand. Results are read back in
// three ways: the shifts from GetBalance, the text in the edits, and the counters the recording
// host keeps. Each test starts with different shifts in the three tonal ranges and with range 1 on
// show, so a value that lands in the wrong range or colour can be seen. Tests that do not switch
// range therefore read index 1 of the result.
constexpr int kCyanEdit = 20433;
constexpr int kMagentaEdit = 20437;
constexpr int kYellowEdit = 20441;

class BalancePanelTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        m_panel = std::make_unique<CDlgBalance>(&m_frame);
        ASSERT_TRUE(m_panel->Create(CDlgBalance::kTemplateId, &m_frame));
        m_panel->ShowWindow(SW_SHOW);
        CColorBalance balance;
        // Gives cyan 10, 11, 12, magenta -20, -21, -22 and yellow 30, 31, 32 for ranges 0 to 2, so
        // no two shifts are equal.
        for (int range = 0; range < 3; ++range) {
            balance.SetCyan(range, 10 + range);
            balance.SetMagenta(range, -20 - range);
            balance.SetYellow(range, 30 + range);
        }
        m_panel->SetBalance(balance, 1);
        pump();
    }
    void TearDown() override {
        // The window goes before its object, and both before the base teardown, because the panel
        // was created on m_frame.
        m_panel->DestroyWindow();
        m_panel.reset();
        PanelTest::TearDown();
    }
    CColorBalance read() const {
        CColorBalance out;
        m_panel->GetBalance(out);
        return out;
    }
    std::vector<COLORREF> client_pixels() const {
        platform::CClientDC dc(m_panel.get());
        RECT client{};
        m_panel->GetClientRect(&client);
        std::vector<COLORREF> out;
        for (int y = client.top; y < client.bottom; ++y)
            for (int x = client.left; x < client.right; ++x) out.push_back(dc.GetPixel(x, y));
        return out;
    }

    RecordingHost m_host;
    std::unique_ptr<CDlgBalance> m_panel;
};

TEST_F(BalancePanelTest, TypedTextIsFilteredAndHeldToItsRange) {
    struct Case { int edit; const char* typed; const char* shown; int value; };
    const Case cases[] = {
        {kCyanEdit, "12a", "12", 12}, {kMagentaEdit, "150", "100", 100},
        {kYellowEdit, "-150", "-100", -100}, {kCyanEdit, "-7", "-7", -7}, {kMagentaEdit, "x", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        m_panel->GetDlgItem(c.edit)->SetWindowText("");
        // Counted after the field is cleared, so a refresh caused by the clearing cannot pass for
        // one caused by typing.
        const int refreshes = m_host.refreshes;
        type_into(*m_panel, c.edit, c.typed);
        EXPECT_EQ(text_of(*m_panel, c.edit), c.shown);
        const CColorBalance out = read();
        const int value = c.edit == kCyanEdit ? out.GetCyan(1) : c.edit == kMagentaEdit ? out.GetMagenta(1) : out.GetYellow(1);
        EXPECT_EQ(value, c.value);
        EXPECT_GT(m_host.refreshes, refreshes);  // typed changes refresh at once
    }
    // The caret stays after what was kept.
    m_panel->GetDlgItem(kCyanEdit)->SetWindowText("");
    type_into(*m_panel, kCyanEdit, "12a");
    DWORD start = 0;
    DWORD end = 0;
    platform::SendDlgItemMessageA(*m_panel, kCyanEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                  reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(end, 2u);
}

TEST_F(BalancePanelTest, RangesShowTheirOwnShiftsWithoutChangingAny) {
    struct Case { int radio; int range; const char* cyan; const char* magenta; const char* yellow; };
    // The panel starts on range 1, so the order 0, 2, 1 makes each click a real switch.
    const Case cases[] = {
        {22053, 0, "10", "-20", "30"}, {22055, 2, "12", "-22", "32"}, {22054, 1, "11", "-21", "31"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        m_panel->SendMessage(WM_COMMAND, clicked(c.radio), 0);
        EXPECT_EQ(m_panel->range(), c.range);
        EXPECT_EQ(text_of(*m_panel, kCyanEdit), c.cyan);
        EXPECT_EQ(text_of(*m_panel, kMagentaEdit), c.magenta);
        EXPECT_EQ(text_of(*m_panel, kYellowEdit), c.yellow);
    }
    // Showing a range writes to the edits, and those writes must not be stored back into another
    // range; one shift each of ranges 0 and 2 is checked.
    const CColorBalance out = read();
    EXPECT_EQ(out.GetCyan(0), 10);
    EXPECT_EQ(out.GetYellow(2), 32);
}

TEST_F(BalancePanelTest, KnobEndsGiveTheFullShifts) {
    struct Case { int bar; int x_beyond; int value; };
    const RECT zone = m_panel->knob_zone(0);
    const Case cases[] = {{0, zone.right + 40, 100}, {1, zone.left - 40, -100}, {2, zone.right + 5, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bar);
        const RECT z = m_panel->knob_zone(c.bar);
        const int y = z.top + 4;
        press(*m_panel, (z.left + z.right) / 2, y);
        // drag_bar counts from one while a knob is held, and 0 means no drag.
        ASSERT_EQ(m_panel->drag_bar(), c.bar + 1);
        move_to(*m_panel, c.x_beyond, y);  // the clip strip holds the cursor at the end
        release(*m_panel, c.x_beyond, y);
        EXPECT_EQ(m_panel->drag_bar(), 0);
        const CColorBalance out = read();
        const int value = c.bar == 0 ? out.GetCyan(1) : c.bar == 1 ? out.GetMagenta(1) : out.GetYellow(1);
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(BalancePanelTest, DraggingRefreshesOnce100msAfterTheLastMove) {
    const RECT z = m_panel->knob_zone(1);
    const int y = z.top + 3;
    // Taken before the press, so neither the press nor the moves may refresh.
    const int refreshes = m_host.refreshes;
    press(*m_panel, z.left + 10, y);
    for (int step = 1; step <= 5; ++step) {
        move_to(*m_panel, z.left + 10 + 7 * step, y);
        // Five waits of 99 ms make 495 ms without a refresh, which holds only if each move starts
        // the 100 ms delay again.
        advance(99);
    }
    EXPECT_EQ(m_host.refreshes, refreshes);
    advance(1);
    EXPECT_EQ(m_host.refreshes, refreshes + 1);
    EXPECT_EQ(m_host.last_index, 0);
    // The delay fires once and does not repeat while the button is still held.
    advance(1000);
    EXPECT_EQ(m_host.refreshes, refreshes + 1);
    release(*m_panel, z.left + 45, y);
}

TEST_F(BalancePanelTest, AKnobDrawnTwiceLeavesThePixelsAsTheyWere) {
    // Pending painting is finished first, so the baseline is a complete picture.
    m_panel->UpdateWindow();
    const std::vector<COLORREF> before = client_pixels();
    // Moving a knob there and back draws and removes it twice over.
    m_panel->GetDlgItem(kYellowEdit)->SetWindowText("-60");
    EXPECT_NE(client_pixels(), before);
    // 31 is the yellow shift SetUp gave range 1, so the knob returns to its starting place; an
    // exclusive-or drawn and removed at different places would leave marks.
    m_panel->GetDlgItem(kYellowEdit)->SetWindowText("31");
    EXPECT_EQ(client_pixels(), before);
}

TEST_F(BalancePanelTest, EnterEndsTheDialogAsOk) {
    m_panel->GetDlgItem(kCyanEdit)->SetFocus();
    platform::inject_key(VK_RETURN);
    pump();
    EXPECT_EQ(m_host.oks, 1);
}

}  // namespace
}  // namespace dialogs_test

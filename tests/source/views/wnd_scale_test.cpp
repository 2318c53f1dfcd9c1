// The output-size panel driven as a user drives it: typing into its fields
// under the manual clock, pressing the lock, picking a unit; and where its
// controls sit.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "frame_window_stand_in.h"
#include "platform/ui/input.h"
#include "platform/win/clock.h"
#include "source/twain/widgets/tool_button.h"
#include "source/views/wnd_scale.h"
#include "window_fixture.h"

namespace views_test {
namespace {

class ScalePanel : public WindowTest {
public:
    void SetUp() override {
        WindowTest::SetUp();
        m_panel = std::make_unique<CWndScale>();
        ASSERT_TRUE(m_panel->Create(child_class(), "", WS_CHILD | WS_VISIBLE, RECT{2, 25, 176, 79}, &frame, 20575));
        pump();
        m_calls.log.clear();
    }
    void TearDown() override {
        m_panel.reset();
        WindowTest::TearDown();
    }
    // The panel's state as the control window would push it.
    void show(const CScaleInfo& scale, int unit_command, int dpi, int maximum, SIZE frame_size) {
        m_panel->set_max_resolution(maximum);
        m_panel->SetUnitCommand(unit_command);
        m_panel->SetResolution(dpi);
        m_panel->SetFrameSize(frame_size.cx, frame_size.cy);
        m_panel->SetScaleInfo(scale);
        m_calls.scales.clear();
        pump();
    }
    // Replaces the field's text as typing would: each character notifies.
    void type(platform::CEdit* field, const char* text) {
        field->SetFocus();
        field->SetSel(0, -1);
        platform::inject_text(text);
        pump();
    }
    std::string text(platform::CEdit* field) const {
        std::string out;
        field->GetWindowText(out);
        return out;
    }
    void advance(uint64_t ms) {
        platform::Clock::advance(ms);
        pump();
    }
    void click_lock() {
        const RECT r = m_panel->control_rect(CWndScale::kLockButtonId);
        const POINT at = screen_point(*m_panel, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        platform::inject_left_click(at.x, at.y);
        pump();
        // The next press is a click of its own, not the end of a double click.
        advance(platform::GetDoubleClickTime() + 1);
    }
    static CScaleInfo scale(int locked, int unit, float width, float height) {
        CScaleInfo s;
        s.SetLocked(locked).SetUnit(unit).SetWidth(width).SetHeight(height);
        return s;
    }

    platform::ScopedClock m_clock{platform::ClockMode::Manual};
    FrameWindowStandIn m_calls;
    std::unique_ptr<CWndScale> m_panel;
};

TEST_F(ScalePanel, ControlsSitAtTheirMappedPlaces) {
    // 174 x 54 pixels for a layout of 210 x 60.
    struct Case {
        int id;
        RECT rect;
    };
    const Case cases[] = {
        {CWndScale::kWidthIconId, {1, 5, 17, 23}},   {CWndScale::kWidthEditId, {20, 3, 74, 24}},
        {CWndScale::kLockButtonId, {77, 4, 93, 49}}, {CWndScale::kHeightEditId, {20, 28, 74, 49}},
        {CWndScale::kHeightIconId, {1, 30, 17, 48}}, {CWndScale::kUnitButtonId, {96, 17, 170, 38}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const RECT r = m_panel->control_rect(c.id);
        EXPECT_EQ(r.left, c.rect.left);
        EXPECT_EQ(r.top, c.rect.top);
        EXPECT_EQ(r.right, c.rect.right);
        EXPECT_EQ(r.bottom, c.rect.bottom);
        platform::CWnd* child = m_panel->GetDlgItem(c.id);
        if (c.id == CWndScale::kWidthIconId || c.id == CWndScale::kHeightIconId) {
            EXPECT_EQ(child, nullptr);  // painted, not windows
            continue;
        }
        ASSERT_NE(child, nullptr);
        RECT placed;
        child->GetWindowRect(&placed);
        m_panel->ScreenToClient(&placed);
        EXPECT_EQ(placed.left, c.rect.left);
        EXPECT_EQ(placed.top, c.rect.top);
    }
    // A panel made without settings starts locked at 100 % by 100 %.
    EXPECT_EQ(text(m_panel->width_edit()), "100");
    EXPECT_EQ(text(m_panel->height_edit()), "100");
    EXPECT_TRUE(m_panel->lock_button()->IsPressed());
    EXPECT_EQ(m_panel->GetUnitCommand(), 32869);
}

TEST_F(ScalePanel, EdgeCasesOfTypingLockingAndUnits) {
    struct Step {
        const char* what;
        CScaleInfo start;
        int unit_command, dpi, maximum;
        SIZE frame_size;
        // Typed into the width field, or null for another act.
        const char* typed;
        void (*act)(ScalePanel&);
        // Out of range: the text stays until the delay, then is corrected.
        bool waits;
        // What the fields show afterwards and what went to the control window.
        const char* width_text;
        const char* height_text;
        int sent;
        float sent_width, sent_height;
        int sent_locked;
    };
    const auto none = [](ScalePanel&) {};
    const auto lock_twice = [](ScalePanel& t) { t.click_lock(); t.click_lock(); };
    const Step steps[] = {
        // Percent at 100 dpi with a maximum of 2400 accepts 1 to 2400.
        {"2400 % is taken at once", scale(0, 6, 100, 100), 32869, 100, 2400, {1200, 1200}, "2400", none, false,
         "2400", "100", 4, 2400, 100, 0},
        {"1 % is taken at once", scale(0, 6, 100, 100), 32869, 100, 2400, {1200, 1200}, "1", none, false, "1",
         "100", 1, 1, 100, 0},
        {"5000 % stays typed for the delay, then becomes 2400", scale(0, 6, 100, 100), 32869, 100, 2400,
         {1200, 1200}, "5000", none, true, "2400", "100", 4, 2400, 100, 0},
        {"text that is no number becomes the minimum after the delay", scale(0, 6, 100, 100), 32869, 100, 2400,
         {1200, 1200}, "abc", none, true, "1", "100", 1, 1, 100, 0},
        // A 2-inch frame at 300 dpi with a maximum of 1200, in inches: 1 (raised) to 8.
        {"inches show three decimals", scale(1, 0, 2, 2), 32863, 300, 1200, {2400, 2400}, nullptr, none, false,
         "2.000", "2.000", 0, 0, 0, 0},
        {"8 inches is the largest taken at once", scale(0, 0, 2, 2), 32863, 300, 1200, {2400, 2400}, "8", none,
         false, "8", "2.000", 1, 8, 2, 0},
        {"half an inch is raised to the minimum of 1", scale(0, 0, 2, 2), 32863, 300, 1200, {2400, 2400}, "0.5",
         none, true, "1.000", "2.000", 1, 1, 2, 0},
        {"locked inches on a 1200 x 2400 frame: the height doubles", scale(1, 0, 1, 2), 32863, 300, 1200,
         {1200, 2400}, "3", none, false, "3", "6.000", 1, 3, 6, 1},
        {"unlocked, percent to inch: the other side is converted", scale(0, 6, 100, 50), 32863, 300, 1200,
         {2400, 4800}, "3", none, false, "3", "2.000", 1, 3, 2, 0},
        // The first press unlocks and sends; the second locks, applies the
        // master side (one send) and sends again.
        {"the second of two lock presses locks again and sends twice", scale(1, 6, 100, 100), 32869, 100, 2400,
         {1200, 1200}, nullptr, lock_twice, false, "100", "100", 3, 100, 100, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        show(s.start, s.unit_command, s.dpi, s.maximum, s.frame_size);
        if (s.typed != nullptr)
            type(m_panel->width_edit(), s.typed);
        s.act(*this);
        if (s.waits) {
            const size_t before = m_calls.scales.size();
            advance(CWndScale::kRetypeDelay - 1);
            EXPECT_EQ(text(m_panel->width_edit()), s.typed);
            EXPECT_EQ(m_calls.scales.size(), before);
            advance(1);
            EXPECT_EQ(m_calls.scales.size(), before + 1);
        }
        // Every timer is one-shot: nothing more comes later.
        advance(CWndScale::kRetypeDelay * 3);
        EXPECT_EQ(text(m_panel->width_edit()), s.width_text);
        EXPECT_EQ(text(m_panel->height_edit()), s.height_text);
        ASSERT_EQ(static_cast<int>(m_calls.scales.size()), s.sent);
        if (s.sent == 0)
            continue;
        const CScaleInfo& last = m_calls.scales.back();
        EXPECT_NEAR(last.GetWidth(), s.sent_width, 0.001f);
        EXPECT_NEAR(last.GetHeight(), s.sent_height, 0.001f);
        EXPECT_EQ(last.GetLocked(), s.sent_locked);
        EXPECT_EQ(last.GetUnit(), CWndScale::UnitFromCommand(s.unit_command));
    }
}

TEST_F(ScalePanel, ProgramWritesAreNotTakenAsTyping) {
    show(scale(1, 6, 100, 100), 32869, 100, 2400, {1200, 1200});
    m_panel->SetScaleInfo(scale(1, 6, 5000, 70));
    m_panel->SetResolution(200);
    m_panel->SetFrameSize(2400, 1200);
    advance(CWndScale::kRetypeDelay * 2);
    EXPECT_TRUE(m_calls.scales.empty());
    EXPECT_EQ(text(m_panel->width_edit()), "5000");
    EXPECT_EQ(text(m_panel->height_edit()), "70");
}

TEST_F(ScalePanel, AUnitCommandPicksTheUnitAndAsksForTheJobsSettings) {
    show(scale(1, 6, 100, 100), 32869, 300, 1200, {2400, 2400});
    m_calls.log.clear();
    m_calls.job.GetScaleInfo() = scale(1, 6, 100, 50);
    m_calls.scale_panel = m_panel.get();
    m_panel->SendMessage(WM_COMMAND, WPARAM{32863}, 0);
    EXPECT_EQ(m_panel->GetUnitCommand(), 32863);
    EXPECT_EQ(m_panel->display_unit(), 0);
    // The job's 100 % by 50 % of a 2-inch square, in inches.
    EXPECT_EQ(text(m_panel->width_edit()), "2.000");
    EXPECT_EQ(text(m_panel->height_edit()), "1.000");
    ASSERT_EQ(m_calls.log.size(), 1u);
    EXPECT_EQ(m_calls.log[0], "UpdateScalePanel 1");
    // Other commands are not units.
    m_panel->SendMessage(WM_COMMAND, WPARAM{32870}, 0);
    EXPECT_EQ(m_panel->GetUnitCommand(), 32863);
    m_calls.scale_panel = nullptr;
}

}  // namespace
}  // namespace views_test

// The unsharp mask dialog as a user meets it: the filter and strength it
// opens on, what typing leaves in the field at once and 100 ms later, the
// bar's moves, the radios greying the custom strength, and what OK hands
// back.
#include "source/dialogs/dlg_usm.h"

#include <vector>

#include "dialog_fixture.h"
#include "source/twain/text/text_ids.h"

namespace dialogs_test {
namespace {

// Runs the unsharp mask dialog in its own modal loop and compares what it shows and returns with
// tables of cases. A test queues Step callbacks and a closing Answer first, since DoModal plays
// them and returns only when the dialog has ended. The controls can be read only while it runs, so
// steps copy their state into locals captured by reference, and the checks follow DoModal. The
// strength passes between the setter, the field, the bar and the getter, and the tests compare
// these with each other.
class UnsharpMaskDialog : public DialogTest {
protected:
    // Each text has a different word, so a label filled from the wrong text id shows up in the
    // comparison. The caption has no entry of its own: the opening test expects it to read like
    // the custom radio, "Eigene".
    std::vector<std::pair<int, std::string>> texts() const override {
        return {{text::kTextDlgUSMCustom, "Eigene"},     {text::kTextDlgUSMStrength, "Staerke"},
                {text::kTextDlgUSMHigh, "Stark"},        {text::kTextDlgUSMMedium, "Mittel"},
                {text::kTextDlgUSMLow, "Schwach"},       {text::kTextDlgButtonOK, "Gut"},
                {text::kTextDlgButtonCancel, "Abbruch"}, {text::kTextDlgButtonHelp, "Hilfe"}};
    }
    static std::string Edit(HWND d) { return item_text(d, CDlgUSM::kIdEdit); }
    // SB_CTL is needed because the handle is that of the scroll bar control itself, not of a
    // window with a built-in bar.
    static int BarPosition(HWND d) { return platform::GetScrollPos(platform::GetDlgItem(d, CDlgUSM::kIdBar), SB_CTL); }
    // Goes through injected mouse input rather than a command message, so the control has to be
    // where the click lands. The tests read the effect of a click in a later step.
    static void Click(HWND d, int id) {
        const POINT p = centre_of(platform::GetDlgItem(d, id));
        platform::inject_left_click(p.x, p.y);
    }
    // The order is high, medium, low, custom, and the checks columns of the tables follow it: {0,
    // 0, 0, 1} means that only custom is ticked.
    static std::vector<int> Checks(HWND d) {
        std::vector<int> out;
        for (int id : {CDlgUSM::kIdHigh, CDlgUSM::kIdMedium, CDlgUSM::kIdLow, CDlgUSM::kIdCustom})
            out.push_back(static_cast<int>(platform::IsDlgButtonChecked(d, id)));
        return out;
    }
    // Field and bar must be enabled or greyed together. A mismatch is reported here without
    // stopping the step, and the result is then false.
    static bool CustomEnabled(HWND d) {
        const bool edit = platform::IsWindowEnabled(platform::GetDlgItem(d, CDlgUSM::kIdEdit)) != 0;
        const bool bar = platform::IsWindowEnabled(platform::GetDlgItem(d, CDlgUSM::kIdBar)) != 0;
        EXPECT_EQ(edit, bar);
        return edit && bar;
    }
};

TEST_F(UnsharpMaskDialog, OpensOnTheJobsFilterWithItsStrength) {
    const struct {
        const char* name;
        bool set;  // else the dialog's own Medium and 50
        int filter, strength;
        std::vector<int> checks;
        bool enabled;
        std::string edit;
        // An id outside 6490 to 6493 comes back as the nearest end: 6600 opens as custom and
        // returns 6493, 100 opens as high and returns 6490. The strength is handed back unchanged
        // even where a preset greys it.
        int out_filter, out_strength;  // after OK without a change
    } cases[] = {
        {"custom 120", true, 6493, 120, {0, 0, 0, 1}, true, "120", 6493, 120},
        {"high keeps the strength, greyed", true, 6490, 120, {1, 0, 0, 0}, false, "120", 6490, 120},
        {"low", true, 6492, 35, {0, 0, 1, 0}, false, "35", 6492, 35},
        {"an id above custom", true, 6600, 80, {0, 0, 0, 1}, true, "80", 6493, 80},
        {"an id below high", true, 100, 80, {1, 0, 0, 0}, false, "80", 6490, 80},
        {"nothing set", false, 0, 0, {0, 1, 0, 0}, false, "50", 6491, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgUSM dialog(nullptr);
        if (c.set) {
            dialog.SetFilterId(c.filter);
            dialog.SetStrength(c.strength);
        }
        std::vector<int> checks;
        bool enabled = false;
        std::string edit, caption;
        std::vector<std::string> labels;
        int bar = 0;
        Step([&](HWND d) {
            checks = Checks(d);
            enabled = CustomEnabled(d);
            edit = Edit(d);
            bar = BarPosition(d);
            caption = window_text(d);
            for (int id : {CDlgUSM::kIdHigh, CDlgUSM::kIdMedium, CDlgUSM::kIdLow, CDlgUSM::kIdCustom,
                           CDlgUSM::kIdStrengthLabel, CDlgUSM::kIdOk, CDlgUSM::kIdCancel, CDlgUSM::kIdHelp})
                labels.push_back(item_text(d, id));
        });
        Answer(IDOK);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(checks, c.checks);
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(edit, c.edit);
        // The bar has to stand at the strength for presets too: the "low" case greys it at 35.
        EXPECT_EQ(bar, c.out_strength);
        EXPECT_EQ(caption, "Eigene");
        EXPECT_EQ(labels, (std::vector<std::string>{"Stark", "Mittel", "Schwach", "Eigene", "Staerke", "Gut",
                                                    "Abbruch", "Hilfe"}));
        EXPECT_EQ(dialog.GetFilterId(), c.out_filter);
        EXPECT_EQ(dialog.GetStrength(), c.out_strength);
    }
}

// The strength is held to 1..200 as soon as the text changes, while the text itself is left alone
// until the delay is over. With "250" the strength and bar are 200 at once, the field still reads
// "250" after 99 ms and "200" after 100 ms.
TEST_F(UnsharpMaskDialog, TypedStrengthIsHeldAtOnceAndCorrectedInTheField100msLater) {
    const struct {
        const char* typed;
        int held;          // the strength and the bar at once
        std::string late;  // the field 99 ms later
        std::string corrected;
    } cases[] = {
        {"250", 200, "250", "200"},
        {"0", 1, "0", "1"},
        {"120", 120, "120", "120"},
        {"12345", 200, "12345", "200"},
        {"00099", 9, "00099", "00099"},  // four characters count: 0009
        {"200", 200, "200", "200"},
        {"1", 1, "1", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CDlgUSM dialog(nullptr);
        dialog.SetFilterId(CDlgUSM::kFilterCustom);
        // No case expects 60, so typing that had no effect cannot pass for a correct result.
        dialog.SetStrength(60);
        int bar_at_once = 0, strength_at_once = 0;
        std::string late, corrected, still;
        Step([&](HWND d) { type_into(d, CDlgUSM::kIdEdit, c.typed); });
        // Reads in a step after the typing and before the clock moves, so these values owe nothing
        // to the timer. GetStrength is asked of the running dialog, not after it has closed.
        Step([&](HWND d) {
            bar_at_once = BarPosition(d);
            strength_at_once = dialog.GetStrength();
            // The simulated clock stops one millisecond short of the delay; the next step adds the
            // last one. This pins the correction to the exact tick without real waiting.
            platform::Clock::advance(CDlgUSM::kCorrectionDelayMs - 1);
        });
        Step([&](HWND d) {
            late = Edit(d);
            platform::Clock::advance(1);
        });
        Step([&](HWND d) {
            corrected = Edit(d);
            // The timer goes on firing; a corrected field stays as it is.
            platform::Clock::advance(5 * CDlgUSM::kCorrectionDelayMs);
        });
        // Five more periods have passed by now. "00099" is the telling case: its value 9 is in
        // range, so the field must keep its zeros instead of being rewritten as "9".
        Step([&](HWND d) { still = Edit(d); });
        Answer(IDCANCEL);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(bar_at_once, c.held);
        EXPECT_EQ(strength_at_once, c.held);
        EXPECT_EQ(late, c.late);
        EXPECT_EQ(corrected, c.corrected);
        EXPECT_EQ(still, c.corrected);
    }
}

// The clock is never advanced here, so the field still holds the raw text when OK is clicked. OK
// therefore has to apply the range itself: "9999" gives 200 and "0" gives 1.
TEST_F(UnsharpMaskDialog, OkTakesTheFieldHeldToItsRangeWithoutWaitingForTheCorrection) {
    const struct {
        const char* typed;
        int strength;
    } cases[] = {{"250", 200}, {"0", 1}, {"75", 75}, {"9999", 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CDlgUSM dialog(nullptr);
        dialog.SetFilterId(CDlgUSM::kFilterCustom);
        dialog.SetStrength(60);
        Step([&](HWND d) { type_into(d, CDlgUSM::kIdEdit, c.typed); });
        Step([](HWND d) { Click(d, CDlgUSM::kIdOk); });
        Answer(IDCANCEL);  // only taken if the click did not end it
        // IDOK can only come from the click, because the queued fallback answer would end the
        // dialog with IDCANCEL.
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.GetStrength(), c.strength);
        EXPECT_EQ(dialog.GetFilterId(), CDlgUSM::kFilterCustom);
        // The fallback IDCANCEL is still queued after a successful click. Left there, it could be
        // taken by the next case's dialog.
        platform::responder_clear();
    }
}

TEST_F(UnsharpMaskDialog, TheBarMovesByItsTableAndTheFieldFollows) {
    const struct {
        const char* name;
        int from;
        int code;
        // Matters only for the two thumb codes; the other rows pass 0, which must not become the
        // position.
        int thumb;
        // A line moves by 1 and a page by 10, both stopping at the ends: a page left from 5 gives
        // 1, not -5, and a page right from 195 gives 200, not 205.
        int to;
    } cases[] = {
        {"line left", 50, SB_LINELEFT, 0, 49},
        {"line left at the minimum", 1, SB_LINELEFT, 0, 1},
        {"line right", 50, SB_LINERIGHT, 0, 51},
        {"line right at the maximum", 200, SB_LINERIGHT, 0, 200},
        {"page left", 50, SB_PAGELEFT, 0, 40},
        {"page left stops at 1", 5, SB_PAGELEFT, 0, 1},
        {"page right", 50, SB_PAGERIGHT, 0, 60},
        {"page right stops at 200", 195, SB_PAGERIGHT, 0, 200},
        {"thumb track", 50, SB_THUMBTRACK, 137, 137},
        {"thumb position", 50, SB_THUMBPOSITION, 9, 9},
        {"left end", 120, SB_LEFT, 0, 1},
        {"right end", 120, SB_RIGHT, 0, 200},
        {"end of scroll changes nothing", 120, SB_ENDSCROLL, 0, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgUSM dialog(nullptr);
        dialog.SetFilterId(CDlgUSM::kFilterCustom);
        dialog.SetStrength(c.from);
        int bar = 0;
        std::string edit;
        Step([&](HWND d) {
            const HWND scroll = platform::GetDlgItem(d, CDlgUSM::kIdBar);
            // WM_HSCROLL carries the code in the low word and the thumb position in the high word,
            // so a track to 137 is 137 << 16 | SB_THUMBTRACK. The bar's handle in lParam tells the
            // dialog which control scrolled. SendMessage returns after the message is handled, so
            // the bar and field can be read in the same step.
            platform::SendMessageA(d, WM_HSCROLL, static_cast<WPARAM>((c.thumb << 16) | c.code), reinterpret_cast<LPARAM>(scroll));
            bar = BarPosition(d);
            edit = Edit(d);
        });
        Answer(IDOK);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(bar, c.to);
        EXPECT_EQ(edit, std::to_string(c.to));
        // The field is what OK reads: the bar's position is the strength.
        EXPECT_EQ(dialog.GetStrength(), c.to);
    }
}

TEST_F(UnsharpMaskDialog, ThePresetsGreyTheCustomStrengthAndCustomFreesIt) {
    const struct {
        int opened;
        // Clicked in order. The last row goes from low to custom and back to a preset, so the
        // strength controls must be greyed again after having been freed.
        std::vector<int> clicks;
        std::vector<int> checks;
        bool enabled;
        int filter;
    } cases[] = {
        {CDlgUSM::kFilterCustom, {CDlgUSM::kIdHigh}, {1, 0, 0, 0}, false, CDlgUSM::kFilterHigh},
        {CDlgUSM::kFilterCustom, {CDlgUSM::kIdMedium}, {0, 1, 0, 0}, false, CDlgUSM::kFilterMedium},
        {CDlgUSM::kFilterHigh, {CDlgUSM::kIdLow}, {0, 0, 1, 0}, false, CDlgUSM::kFilterLow},
        {CDlgUSM::kFilterHigh, {CDlgUSM::kIdCustom}, {0, 0, 0, 1}, true, CDlgUSM::kFilterCustom},
        {CDlgUSM::kFilterLow, {CDlgUSM::kIdCustom, CDlgUSM::kIdHigh}, {1, 0, 0, 0}, false, CDlgUSM::kFilterHigh},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        CDlgUSM dialog(nullptr);
        dialog.SetFilterId(c.opened);
        dialog.SetStrength(90);
        // Each click gets its own step, and the step that reads the state is queued behind them
        // all. The id is captured by value because the step runs after this loop has ended.
        for (int id : c.clicks)
            Step([id](HWND d) { Click(d, id); });
        std::vector<int> checks;
        bool enabled = false;
        Step([&](HWND d) {
            checks = Checks(d);
            enabled = CustomEnabled(d);
        });
        Answer(IDOK);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(checks, c.checks);
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(dialog.GetFilterId(), c.filter);
        // The strength of 90 survives every change of radio, including a preset that greys it.
        EXPECT_EQ(dialog.GetStrength(), 90);
    }
}

}  // namespace
}  // namespace dialogs_test

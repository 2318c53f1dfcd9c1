// The custom resolution and custom descreen dialogs as a user meets them:
// the range and values they open with, what typing leaves in a field at
// once and after the correction delay, the correction timer that keeps
// checking a field until it is typed in again, and OK refusing a value
// the opener gave out of range.
#include "source/dialogs/dlg_custom_values.h"

#include <memory>
#include <vector>

#include "dialog_fixture.h"
#include "source/dialogs/custom_value_rules.h"
#include "source/twain/text/text_ids.h"

namespace dialogs_test {
namespace {

enum class Kind { Resolution, Descreen };

// What a caller gives a dialog before it opens. A 0 leaves the matching setter uncalled, so the
// dialog's own default is what the test sees, such as 300 dpi for the largest resolution.
struct Opener {
    Kind kind;
    int maximum;  // 0: not set
    int minimum;  // descreen only; 0: not set
    int slot;     // 0: not set
    std::array<int, 3> values;  // all 0: not set
};

// The openers' limits: 9600 dpi, and 35 to 400 lpi.
constexpr Opener kResolutionOpener{Kind::Resolution, 9600, 0, 6306, {300, 600, 1200}};
// Both shared openers start on the first of their three slots, so a test that ends on the second
// or third slot shows that the user's action moved it.
constexpr Opener kDescreenOpener{Kind::Descreen, 400, 35, 32841, {85, 133, 150}};

// Builds either dialog behind the common base, so that one test body can drive both. The limits
// have differently named setters in the two classes, which is why the branches can't be merged.
std::unique_ptr<CustomValuesDialog> make_dialog(const Opener& o) {
    // Three zeros mean that SetValues is not called. One value other than 0 is enough to hand over
    // all three, zeros included.
    const bool values_set = o.values[0] != 0 || o.values[1] != 0 || o.values[2] != 0;
    if (o.kind == Kind::Resolution) {
        auto dialog = std::make_unique<CDlgDpi>(nullptr);
        // Compares with 0 instead of asking for a positive number, so that the -5 case really
        // reaches SetMaxResolution and shows that the dialog then keeps 300 dpi.
        if (o.maximum != 0)
            dialog->SetMaxResolution(o.maximum);
        if (o.slot != 0)
            dialog->SetSelectedSlot(o.slot);
        if (values_set)
            dialog->SetValues(CCustomValues(o.values[0], o.values[1], o.values[2]));
        return dialog;
    }
    auto dialog = std::make_unique<CDlgDscn>(nullptr);
    if (o.maximum != 0)
        dialog->SetMaxLpi(o.maximum);
    if (o.minimum != 0)
        dialog->SetMinLpi(o.minimum);
    if (o.slot != 0)
        dialog->SetSelectedSlot(o.slot);
    if (values_set)
        dialog->SetValues(CCustomValues(o.values[0], o.values[1], o.values[2]));
    return dialog;
}

// Reads the dialog object and not its window, so it works inside a step as well as after DoModal
// has returned. The pointers from At are used unchecked, so the indices must stay within 0 to 2.
std::array<int, 3> values_of(const CustomValuesDialog& dialog) {
    const CCustomValues v = dialog.GetValues();
    return {*v.At(0), *v.At(1), *v.At(2)};
}

class CustomValuesDialogs : public DialogTest {
protected:
    // Puts distinct German words behind the text ids. A caption or label that matches one of them
    // must have been looked up by its id, and two swapped ids would show as a wrong word.
    std::vector<std::pair<int, std::string>> texts() const override {
        return {{text::kTextDlgCustomResolution, "Eigene Aufloesung"},
                {text::kTextDlgMaxResolution, "Hoechstens:"},
                {text::kTextDlgCustomDPI1, "Aufloesung 1"},
                {text::kTextDlgCustomDPI2, "Aufloesung 2"},
                {text::kTextDlgCustomDPI3, "Aufloesung 3"},
                {text::kTextPopDescreenCustom, "Eigenes Raster"},
                {text::kTextDlgDescreenRange, "Bereich:"},
                {text::kTextDlgCustomLPI1, "Raster 1"},
                {text::kTextDlgCustomLPI2, "Raster 2"},
                {text::kTextDlgCustomLPI3, "Raster 3"},
                {text::kTextDlgButtonOK, "Gut"},
                {text::kTextDlgButtonCancel, "Abbruch"},
                {text::kTextDlgButtonHelp, "Hilfe"},
                {text::kTextMsgDpiOutOfRange, "Aufloesung ausserhalb"},
                {text::kTextMsgLpiOutOfRange, "Raster ausserhalb"},
                {text::kTextMsgWarning, "Achtung"}};
    }
    // Gives one entry for each radio button in the design's order, 1 where it is checked, so {0,
    // 1, 0} means that the second slot alone is chosen.
    static std::vector<int> Checks(HWND d, const CustomValuesDesign& design) {
        std::vector<int> out;
        for (int id : design.radios) out.push_back(static_cast<int>(platform::IsDlgButtonChecked(d, id)));
        return out;
    }
    static std::vector<std::string> Fields(HWND d, const CustomValuesDesign& design) {
        std::vector<std::string> out;
        for (int id : design.edits) out.push_back(item_text(d, id));
        return out;
    }
    // Clicks with the mouse at the control's centre, in screen coordinates, so the dialog gets the
    // click by the same path as a user's and not as a command sent to it directly.
    static void Click(HWND d, int id) {
        const POINT p = centre_of(platform::GetDlgItem(d, id));
        platform::inject_left_click(p.x, p.y);
    }
    // Counts the message boxes in the responder's log. The log keeps growing over the cases of a
    // loop, so a test that expects an exact number has to clear it at the end of each case.
    static size_t BoxesShown() {
        size_t n = 0;
        for (const auto& r : platform::responder_log()) n += r.kind == platform::responder_kind::kMessageBox ? 1 : 0;
        return n;
    }
};

// The limit counts characters, not digits of the result: 000099 cut to five characters is 00009,
// which reads as 9, and 12345 cut to four reads as 1234. Reading stops at the first character that
// is no digit, a leading minus is kept, and an empty field gives 0.
TEST(CustomValueRules, OnlyTheFirstCharactersOfAFieldCount) {
    const struct {
        const char* text;
        size_t characters;
        int value;
    } cases[] = {
        {"123456", 5, 12345}, {"000099", 5, 9},  {"12x", 5, 12}, {"", 5, 0},
        {"250", 4, 250},      {"12345", 4, 1234}, {"-3", 5, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(setting_dialogs::leading_number(c.text, c.characters), c.value);
    }
}

// Both ends belong to the range: 35 in 35..400 passes uncorrected, while 20 becomes 35 and 500
// becomes 400. The flag matters as much as the value, because it decides whether the correction
// timer is started.
TEST(CustomValueRules, ATypedValueIsHeldToItsRangeAndSaysWhetherItHadToBe) {
    const struct {
        int typed, smallest, largest;
        int value;
        bool corrected;
    } cases[] = {
        {12000, 1, 9600, 9600, true}, {0, 1, 9600, 1, true},   {9600, 1, 9600, 9600, false},
        {1, 1, 9600, 1, false},       {20, 35, 400, 35, true}, {500, 35, 400, 400, true},
        {35, 35, 400, 35, false},     {-7, 1, 200, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed << " in " << c.smallest << ".." << c.largest);
        const setting_dialogs::HeldValue held = setting_dialogs::hold_value(c.typed, c.smallest, c.largest);
        EXPECT_EQ(held.value, c.value);
        EXPECT_EQ(held.corrected, c.corrected);
    }
}

// The timer object only says what to do; its caller starts and stops the real timer. A stop is
// asked for just when one is armed, and a start just when the new value had to be held.
TEST(CustomValueRules, TheCorrectionTimerRunsFromAHeldValueUntilTheNextKeystroke) {
    enum Event { kTypedHeld, kTypedInRange, kFired };
    const struct {
        const char* name;
        std::vector<Event> before;  // events before the last keystroke
        bool held;                  // whether the last keystroke had to be held
        bool stop, start;
    } cases[] = {
        {"a first value in range", {}, false, false, false},
        {"a first held value", {}, true, false, true},
        {"a held value while armed", {kTypedHeld}, true, true, true},
        {"a value in range while armed", {kTypedHeld}, false, true, false},
        {"after the timer fired", {kTypedHeld, kFired, kFired}, false, true, false},
        {"after a value in range", {kTypedHeld, kTypedInRange}, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setting_dialogs::CorrectionTimer timer;
        // Replays the earlier keystrokes and timer events to bring the object into the state under
        // test. Their requests are dropped, since only the answer to the last keystroke is
        // checked.
        for (Event e : c.before) {
            if (e == kFired)
                timer.fired();
            else
                (void)timer.typed(e == kTypedHeld);
        }
        const setting_dialogs::CorrectionTimer::Request request = timer.typed(c.held);
        // A held value while armed asks for both, stop and then start, so the delay counts from
        // the latest keystroke. Firing doesn't disarm: after two firings an in-range value must
        // still ask for the stop.
        EXPECT_EQ(request.stop, c.stop);
        EXPECT_EQ(request.start, c.start);
        EXPECT_EQ(timer.armed(), c.held);
        // A keystroke also forgets earlier firings, as the case with two of them before it shows.
        EXPECT_FALSE(timer.has_fired());
    }
}

// The two dialogs treat a slot outside their three differently. Resolution falls back to its
// first, so 6301 becomes 6306. Descreen goes to the nearer end, so 32000 becomes 32841 and 40000
// becomes 32843, and with no slot given it checks no radio button at all.
TEST_F(CustomValuesDialogs, OpenWithTheRangeTheValuesAndTheChosenSlot) {
    const struct {
        const char* name;
        Opener opener;
        std::string caption, range;
        std::vector<std::string> labels;  // range label, three radios
        std::vector<std::string> fields;
        std::vector<int> checks;
        int slot;  // after OK
    } cases[] = {
        {"resolution", {Kind::Resolution, 9600, 0, 6307, {300, 600, 1200}}, "Eigene Aufloesung", "9600 dpi",
         {"Hoechstens:", "Aufloesung 1", "Aufloesung 2", "Aufloesung 3"}, {"300", "600", "1200"}, {0, 1, 0}, 6307},
        {"a resolution slot that is no custom one", {Kind::Resolution, 9600, 0, 6301, {300, 600, 1200}},
         "Eigene Aufloesung", "9600 dpi", {"Hoechstens:", "Aufloesung 1", "Aufloesung 2", "Aufloesung 3"},
         {"300", "600", "1200"}, {1, 0, 0}, 6306},
        {"resolution as built", {Kind::Resolution, 0, 0, 0, {0, 0, 0}}, "Eigene Aufloesung", "300 dpi",
         {"Hoechstens:", "Aufloesung 1", "Aufloesung 2", "Aufloesung 3"}, {"50", "125", "250"}, {1, 0, 0}, 6306},
        {"a maximum below 1 is ignored", {Kind::Resolution, -5, 0, 6308, {10, 20, 30}}, "Eigene Aufloesung", "300 dpi",
         {"Hoechstens:", "Aufloesung 1", "Aufloesung 2", "Aufloesung 3"}, {"10", "20", "30"}, {0, 0, 1}, 6308},
        {"descreen", {Kind::Descreen, 400, 35, 32843, {85, 133, 150}}, "Eigenes Raster", "35..400 lpi",
         {"Bereich:", "Raster 1", "Raster 2", "Raster 3"}, {"85", "133", "150"}, {0, 0, 1}, 32843},
        {"descreen as built: no slot", {Kind::Descreen, 0, 0, 0, {0, 0, 0}}, "Eigenes Raster", "50..400 lpi",
         {"Bereich:", "Raster 1", "Raster 2", "Raster 3"}, {"50", "125", "250"}, {0, 0, 0}, CDlgDscn::kNoSlot},
        {"a descreen slot below the three", {Kind::Descreen, 400, 35, 32000, {85, 133, 150}}, "Eigenes Raster",
         "35..400 lpi", {"Bereich:", "Raster 1", "Raster 2", "Raster 3"}, {"85", "133", "150"}, {1, 0, 0}, 32841},
        {"a descreen slot above the three", {Kind::Descreen, 400, 35, 40000, {85, 133, 150}}, "Eigenes Raster",
         "35..400 lpi", {"Bereich:", "Raster 1", "Raster 2", "Raster 3"}, {"85", "133", "150"}, {0, 0, 1}, 32843},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = make_dialog(c.opener);
        // The design carries the control ids of the dialog at hand, which lets the steps below
        // read either dialog without knowing which one it is.
        const CustomValuesDesign& design = dialog->design();
        std::string caption, range;
        std::vector<std::string> labels, fields, buttons;
        std::vector<int> checks;
        // Everything shown is copied out inside the step, because the controls can be read only
        // while the dialog is open; the comparisons wait until DoModal has returned.
        Step([&](HWND d) {
            caption = window_text(d);
            range = item_text(d, design.range_value);
            labels.push_back(item_text(d, design.range_label));
            for (int id : design.radios) labels.push_back(item_text(d, id));
            for (int id : {CustomValuesDialog::kIdOk, CustomValuesDialog::kIdCancel, CustomValuesDialog::kIdHelp})
                buttons.push_back(item_text(d, id));
            fields = Fields(d, design);
            checks = Checks(d, design);
        });
        Answer(IDOK);
        EXPECT_EQ(dialog->DoModal(), IDOK);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(range, c.range);
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(buttons, (std::vector<std::string>{"Gut", "Abbruch", "Hilfe"}));
        EXPECT_EQ(fields, c.fields);
        EXPECT_EQ(checks, c.checks);
        // OK hands back the slot that the radio buttons showed at opening, already moved into the
        // three. The descreen dialog without a slot still returns kNoSlot, so OK doesn't choose
        // one by itself.
        EXPECT_EQ(dialog->GetSelectedSlot(), c.slot);
        EXPECT_EQ(BoxesShown(), 0u);
        platform::responder_clear();
    }
}

// The value and the text are corrected at different times. Typing 12000 makes the dialog's value
// 9600 at once, but the field goes on showing 12000 until the delay has passed, so a user isn't
// interrupted halfway through a number.
TEST_F(CustomValuesDialogs, TypingIsHeldAtOnceShownAfterTheDelayAndSelectsItsSlot) {
    const struct {
        const char* name;
        Opener opener;
        int field;
        const char* typed;
        UINT delay_ms;
        std::array<int, 3> values;  // at once, as OK hands them back
        std::string late, corrected;
        std::vector<int> checks;
    } cases[] = {
        {"above the largest resolution", kResolutionOpener, 0, "12000", 2000, {9600, 600, 1200}, "12000", "9600",
         {1, 0, 0}},
        {"no resolution", kResolutionOpener, 1, "0", 2000, {300, 1, 1200}, "0", "1", {0, 1, 0}},
        {"five characters count", kResolutionOpener, 1, "000099", 2000, {300, 9, 1200}, "000099", "000099",
         {0, 1, 0}},
        {"123456 reads as 12345", kResolutionOpener, 0, "123456", 2000, {9600, 600, 1200}, "123456", "9600",
         {1, 0, 0}},
        {"the third field selects the third slot", kResolutionOpener, 2, "2400", 2000, {300, 600, 2400}, "2400",
         "2400", {0, 0, 1}},
        {"a ruling below the minimum", kDescreenOpener, 1, "20", 1000, {85, 35, 150}, "20", "35", {0, 1, 0}},
        {"a ruling above the maximum", kDescreenOpener, 2, "500", 1000, {85, 133, 400}, "500", "400", {0, 0, 1}},
        {"a ruling in range", kDescreenOpener, 0, "120", 1000, {120, 133, 150}, "120", "120", {1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = make_dialog(c.opener);
        const CustomValuesDesign& design = dialog->design();
        const int edit = design.edits[static_cast<size_t>(c.field)];
        std::string late, corrected;
        std::vector<int> checks;
        std::array<int, 3> at_once{};
        Step([&](HWND d) { type_into(d, edit, c.typed); });
        // Runs right after the typing, before the clock has moved, so at_once shows the value
        // without help from the timer. The clock then stops one millisecond short of the delay, at
        // 1999 for a resolution.
        Step([&](HWND d) {
            at_once = values_of(*dialog);
            checks = Checks(d, design);
            platform::Clock::advance(c.delay_ms - 1);
        });
        // The text must still be the typed one here. The last millisecond then makes the delay
        // complete, and the next step reads what the timer left in the field.
        Step([&](HWND d) {
            late = item_text(d, edit);
            platform::Clock::advance(1);
        });
        Step([&](HWND d) { corrected = item_text(d, edit); });
        Answer(IDOK);
        EXPECT_EQ(dialog->DoModal(), IDOK);
        EXPECT_EQ(at_once, c.values);
        EXPECT_EQ(values_of(*dialog), c.values);
        EXPECT_EQ(late, c.late);
        // A field is rewritten only if its value had to be held: 000099 reads as 9, which is in
        // range, so the zeros stay. 123456 reads as 12345, which is above 9600, so the field is
        // replaced.
        EXPECT_EQ(corrected, c.corrected);
        EXPECT_EQ(checks, c.checks);
        // Typing in a field is enough to choose its slot, so the slot's index is that of the field
        // although no radio button was clicked.
        EXPECT_EQ(dialog->GetSelectedSlot(), design.slots[static_cast<size_t>(c.field)]);
    }
}

TEST_F(CustomValuesDialogs, TheCorrectionKeepsCheckingEachPeriodUntilTheFieldIsTypedInAgain) {
    for (const Opener& opener : {kResolutionOpener, kDescreenOpener}) {
        auto dialog = make_dialog(opener);
        const CustomValuesDesign& design = dialog->design();
        SCOPED_TRACE(design.template_id);
        const int edit = design.edits[1];
        const UINT period = design.correction_delay_ms;
        const std::string largest = std::to_string(opener.maximum);
        std::vector<std::string> seen;
        // 99999 lies above both maxima, even if only its first four digits are counted, so it arms
        // the timer in either dialog.
        Step([&](HWND d) { type_into(d, edit, "99999"); });
        Step([&](HWND) { platform::Clock::advance(period); });
        Step([&](HWND d) {
            seen.push_back(item_text(d, edit));
            // Text the program writes is no typing: the timer stays armed
            // and puts the field right at its next period.
            platform::SetDlgItemTextA(d, edit, "77777");
            platform::Clock::advance(period);
        });
        Step([&](HWND d) {
            seen.push_back(item_text(d, edit));
            // Typing a value in range stops the timer for good.
            type_into(d, edit, "100");
        });
        // Three whole periods pass so that a timer still running would have had time to put the
        // largest value back. The 77777 that stays in the field shows that it was stopped.
        Step([&](HWND d) {
            platform::SetDlgItemTextA(d, edit, "77777");
            platform::Clock::advance(3 * period);
        });
        Step([&](HWND d) { seen.push_back(item_text(d, edit)); });
        // Cancel doesn't roll back the dialog's own values, which is why the typed 100 can still
        // be read afterwards. It is the caller that has to drop them on anything but OK.
        Answer(IDCANCEL);
        EXPECT_EQ(dialog->DoModal(), IDCANCEL);
        EXPECT_EQ(seen, (std::vector<std::string>{largest, largest, "77777"}));
        // The typed 100, not the program's text: only the timer reads it back.
        EXPECT_EQ(values_of(*dialog)[1], 100);
    }
}

// When the timer fires it writes into the first field, and typing there would choose the first
// slot. This guards that the program's own write doesn't, so the third slot, clicked in between,
// stays chosen.
TEST_F(CustomValuesDialogs, TheCorrectionKeepsTheSlotChosenSinceTheTyping) {
    for (const Opener& opener : {kResolutionOpener, kDescreenOpener}) {
        auto dialog = make_dialog(opener);
        const CustomValuesDesign& design = dialog->design();
        SCOPED_TRACE(design.template_id);
        std::vector<int> checks;
        std::string corrected;
        Step([&](HWND d) { type_into(d, design.edits[0], "99999"); });
        Step([&](HWND d) { Click(d, design.radios[2]); });
        Step([&](HWND) { platform::Clock::advance(design.correction_delay_ms); });
        Step([&](HWND d) {
            corrected = item_text(d, design.edits[0]);
            checks = Checks(d, design);
        });
        Answer(IDOK);
        EXPECT_EQ(dialog->DoModal(), IDOK);
        EXPECT_EQ(corrected, std::to_string(opener.maximum));
        EXPECT_EQ(checks, (std::vector<int>{0, 0, 1}));
        EXPECT_EQ(dialog->GetSelectedSlot(), design.slots[2]);
    }
}

// The second case clicks the button that is already checked, which must leave it checked; the
// others move the choice away from the first slot.
TEST_F(CustomValuesDialogs, ARadioClickChoosesItsSlot) {
    const struct {
        Opener opener;
        int radio;  // index clicked
        std::vector<int> checks;
    } cases[] = {
        {kResolutionOpener, 2, {0, 0, 1}},
        {kResolutionOpener, 0, {1, 0, 0}},
        {kDescreenOpener, 1, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        auto dialog = make_dialog(c.opener);
        const CustomValuesDesign& design = dialog->design();
        SCOPED_TRACE(testing::Message() << design.template_id << " radio " << c.radio);
        std::vector<int> checks;
        Step([&](HWND d) { Click(d, design.radios[static_cast<size_t>(c.radio)]); });
        Step([&](HWND d) { checks = Checks(d, design); });
        Answer(IDOK);
        EXPECT_EQ(dialog->DoModal(), IDOK);
        EXPECT_EQ(checks, c.checks);
        EXPECT_EQ(dialog->GetSelectedSlot(), design.slots[static_cast<size_t>(c.radio)]);
    }
}

// The opener's values aren't held the way typed ones are. The descreen dialog leaves such a field
// empty, the resolution dialog shows the number, and both leave it to OK to refuse. The bounds are
// tried closely: 401 is refused and a typed 400 is accepted.
TEST_F(CustomValuesDialogs, OkRefusesAValueTheOpenerGaveOutOfRangeUntilItIsTyped) {
    const struct {
        const char* name;
        Opener opener;
        std::vector<std::string> fields;
        std::string message;
        int fixed_field;
        const char* typed;
        std::array<int, 3> values;
    } cases[] = {
        {"a ruling below the minimum opens empty", {Kind::Descreen, 400, 35, 32841, {85, 20, 150}}, {"85", "", "150"},
         "Raster ausserhalb", 1, "60", {85, 60, 150}},
        {"a ruling above the maximum opens empty", {Kind::Descreen, 400, 35, 32841, {401, 133, 150}},
         {"", "133", "150"}, "Raster ausserhalb", 0, "400", {400, 133, 150}},
        {"a resolution above the maximum is shown", {Kind::Resolution, 9600, 0, 6306, {300, 600, 20000}},
         {"300", "600", "20000"}, "Aufloesung ausserhalb", 2, "4800", {300, 600, 4800}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = make_dialog(c.opener);
        const CustomValuesDesign& design = dialog->design();
        std::vector<std::string> fields;
        // These start with values that fail the checks below, so a step that never ran can't pass
        // for a refusal.
        bool open_after_refusal = false;
        size_t boxes_after_refusal = 0;
        Step([&](HWND d) {
            fields = Fields(d, design);
            Click(d, CustomValuesDialog::kIdOk);
        });
        Step([&](HWND d) {
            open_after_refusal = platform::IsWindowVisible(d) != 0;
            boxes_after_refusal = BoxesShown();
            type_into(d, design.edits[static_cast<size_t>(c.fixed_field)], c.typed);
            Click(d, CustomValuesDialog::kIdOk);
        });
        Answer(IDCANCEL);  // only taken if the second click did not end it
        // The queued answer is Cancel, so an IDOK here can only come from the second click on the
        // button.
        EXPECT_EQ(dialog->DoModal(), IDOK);
        EXPECT_EQ(fields, c.fields);
        EXPECT_TRUE(open_after_refusal);
        EXPECT_EQ(boxes_after_refusal, 1u);
        // Still one box at the end: the second OK, with the field put right, showed none.
        EXPECT_EQ(BoxesShown(), 1u);
        bool found = false;
        for (const auto& r : platform::responder_log()) {
            if (r.kind != platform::responder_kind::kMessageBox)
                continue;
            // Records that the loop met a message box at all; without it the three checks below
            // would pass unseen on a log that holds none.
            found = true;
            EXPECT_EQ(r.text, c.message);
            EXPECT_EQ(r.caption, "Achtung");
            EXPECT_EQ(r.style, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
        }
        EXPECT_TRUE(found);
        EXPECT_EQ(values_of(*dialog), c.values);
        platform::responder_clear();
    }
}

}  // namespace
}  // namespace dialogs_test

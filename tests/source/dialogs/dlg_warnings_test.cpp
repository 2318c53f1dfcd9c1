// The reset and holder warnings: their texts by holder kind, and the
// never-show box, which flips the process-wide switch the moment it is
// clicked, so the choice holds even when the user then cancels.
#include "source/dialogs/dlg_warnings.h"

#include <memory>

#include "dialog_fixture.h"
#include "source/twain/text/text_ids.h"

namespace dialogs_test {
namespace {

// Runs the reset warning, CDlgMsg, and the holder warning, CDlgNoFrm, through their common
// never-show box. Whether a warning is still wanted is kept per class, outside the dialog objects,
// so it outlasts a dialog and would leak from one test into the next; the fixture resets both
// switches around each test. Steps and the closing answer are queued before DoModal, which plays
// them, and the switches are checked once it has returned.
class Warnings : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        CDlgMsg::reset_shared_state();
        CDlgNoFrm::reset_shared_state();
    }
    // Undoes the setup in reverse order, so the switches are back to their starting state before
    // the base fixture is taken down.
    void TearDown() override {
        CDlgMsg::reset_shared_state();
        CDlgNoFrm::reset_shared_state();
        DialogTest::TearDown();
    }
    std::vector<std::pair<int, std::string>> texts() const override {
        return {{text::kTextMsgWarning, "Achtung"},
                {text::kTextResetJobWarning, "Alle Auftraege werden zurueckgesetzt."},
                {text::kTextNeverShowThisMessage, "Nicht mehr zeigen"},
                {text::kTextNoSlideDetectWarning, "Kein Dia gefunden."},
                {text::kTextNoFrameDetectWarning, "Kein Rahmen gefunden."},
                {text::kTextNoStripDetectWarning, "Kein Streifen gefunden."},
                {text::kTextMsgError, "Fehler"},
                {text::kTextDlgButtonOK, "Gut"},
                {text::kTextDlgButtonCancel, "Abbruch"}};
    }
    static void Click(HWND dialog, int id) {
        const POINT p = centre_of(platform::GetDlgItem(dialog, id));
        platform::inject_left_click(p.x, p.y);
    }
    static bool Ticked(HWND dialog) {
        return platform::IsDlgButtonChecked(dialog, CNeverShowDialog::kIdNeverShow) == BST_CHECKED;
    }
};

// Kinds 3 and 4 share the strip text. Values on either side of 1..4, here 0 and 5, fall back to
// the general error text instead of leaving the warning empty.
TEST_F(Warnings, TheHolderWarningNamesTheHolderKind) {
    const struct {
        int kind;
        const char* text;
    } cases[] = {
        {1, "Kein Dia gefunden."},      {2, "Kein Rahmen gefunden."}, {3, "Kein Streifen gefunden."},
        {4, "Kein Streifen gefunden."}, {0, "Fehler"},                {5, "Fehler"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        CDlgNoFrm dialog(nullptr);
        std::string caption, shown, box, ok;
        Step([&](HWND d) {
            caption = window_text(d);
            shown = item_text(d, CDlgNoFrm::kIdText);
            box = item_text(d, CNeverShowDialog::kIdNeverShow);
            ok = item_text(d, CNeverShowDialog::kIdOk);
        });
        Answer(IDOK);
        // The kind has to be set before DoModal, as the text is already read in the first step.
        // SetDetectKind returns the dialog, which allows the chained call.
        EXPECT_EQ(dialog.SetDetectKind(c.kind).DoModal(), IDOK);
        EXPECT_EQ(caption, "Achtung");
        EXPECT_EQ(shown, c.text);
        EXPECT_EQ(box, "Nicht mehr zeigen");
        EXPECT_EQ(ok, "Gut");
        // Showing the warning and answering OK must not switch it off; only the box does that.
        EXPECT_TRUE(CDlgNoFrm::IsShown());
    }
}

// Each warning keeps its own switch; the box shows the switch as it stands.
TEST_F(Warnings, TheNeverShowBoxFlipsItsWarningsSwitchAtOnce) {
    const struct {
        const char* what;
        bool reset_warning;  // else the holder warning
        int clicks;
        int answer;
        // Depends on the number of clicks and not on the answer: one click switches the warning
        // off under both OK and Cancel, two clicks switch it on again.
        bool shown_after;
    } cases[] = {
        {"reset, ticked, then OK", true, 1, IDOK, false},
        {"reset, ticked, then Cancel", true, 1, IDCANCEL, false},
        {"reset, ticked and unticked", true, 2, IDOK, true},
        {"reset, left alone", true, 0, IDCANCEL, true},
        {"holder, ticked", false, 1, IDOK, false},
        {"holder, ticked and unticked", false, 2, IDOK, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed for each case, not just each test: the first case leaves the reset warning off,
        // and the second would then open with its box already ticked.
        CDlgMsg::reset_shared_state();
        CDlgNoFrm::reset_shared_state();
        std::unique_ptr<CNeverShowDialog> dialog;
        if (c.reset_warning)
            dialog = std::make_unique<CDlgMsg>(nullptr);
        else
            dialog = std::make_unique<CDlgNoFrm>(nullptr);
        std::vector<bool> ticks;
        Step([&](HWND d) {
            ticks.push_back(Ticked(d));
            for (int i = 0; i < c.clicks; ++i)
                Click(d, CNeverShowDialog::kIdNeverShow);
        });
        // A separate step, so the injected clicks have been handled before the box is read again.
        Step([&](HWND d) { ticks.push_back(Ticked(d)); });
        Answer(c.answer);
        EXPECT_EQ(dialog->DoModal(), c.answer);
        // The box shows the opposite of the switch. Two clicks go from clear to ticked to clear,
        // giving {false, false} with the warning still shown.
        EXPECT_EQ(ticks, (std::vector<bool>{false, !c.shown_after}));
        EXPECT_EQ(c.reset_warning ? CDlgMsg::IsShown() : CDlgNoFrm::IsShown(), c.shown_after);
        // The other warning's switch is untouched.
        EXPECT_TRUE(c.reset_warning ? CDlgNoFrm::IsShown() : CDlgMsg::IsShown());
        platform::responder_clear();
    }
}

// The second dialog is a new object, so its tick can only come from the switch the first one left
// behind. DoModal still opens a warning that is switched off; IsShown merely reports the choice.
TEST_F(Warnings, ASwitchedOffWarningOpensWithItsBoxTicked) {
    CDlgMsg first(nullptr);
    Step([](HWND d) { Click(d, CNeverShowDialog::kIdNeverShow); });
    Answer(IDCANCEL);
    // These two are ASSERTs because the second half proves nothing unless the first run really
    // switched the warning off.
    ASSERT_EQ(first.DoModal(), IDCANCEL);
    ASSERT_FALSE(CDlgMsg::IsShown());
    CDlgMsg second(nullptr);
    bool ticked = false;
    std::string text, cancel;
    Step([&](HWND d) {
        ticked = Ticked(d);
        text = item_text(d, CDlgMsg::kIdText);
        cancel = item_text(d, CNeverShowDialog::kIdCancel);
    });
    Answer(IDOK);
    EXPECT_EQ(second.DoModal(), IDOK);
    EXPECT_TRUE(ticked);
    EXPECT_EQ(text, "Alle Auftraege werden zurueckgesetzt.");
    EXPECT_EQ(cancel, "Abbruch");
}

}  // namespace
}  // namespace dialogs_test

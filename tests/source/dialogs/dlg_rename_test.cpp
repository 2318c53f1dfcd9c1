// The rename dialog as a user meets it: the current name in both places,
// OK on an emptied field refused with a beep, and the 63 characters a name
// holds.
#include "source/dialogs/dlg_rename.h"

#include "dialog_fixture.h"
#include "source/twain/text/text_ids.h"

namespace dialogs_test {
namespace {

// Only the caption gets a text of its own, as the tests look at no other translated label. OK is
// clicked with the mouse where the refusal matters, so that the dialog itself decides whether to
// close.
class RenameDialog : public DialogTest {
protected:
    std::vector<std::pair<int, std::string>> texts() const override {
        return {{text::kTextRenameImage, "Bild umbenennen"}};
    }
    static void ClickOk(HWND dialog) {
        const POINT ok = centre_of(platform::GetDlgItem(dialog, CDlgRename::kIdOk));
        platform::inject_left_click(ok.x, ok.y);
    }
    // Counts the beeps logged so far, not those since the last call; two readings in one test are
    // therefore compared as totals.
    static size_t Beeps() {
        size_t beeps = 0;
        for (const auto& record : platform::responder_log())
            beeps += record.kind == platform::responder_kind::kMessageBeep ? 1 : 0;
        return beeps;
    }
};

TEST_F(RenameDialog, OkHandsBackTheNameAsTypedAndCutTo63Characters) {
    // Seven characters over the limit of 63. The string has to outlive the table, which keeps just
    // a pointer to its characters.
    const std::string long_name(70, 'x');
    const struct {
        const char* what;
        const char* typed;  // null: the field is left alone
        int answer;
        std::string name;
    } cases[] = {
        {"untouched", nullptr, IDOK, "scan0001"},
        {"a new name", "Hafen am Abend", IDOK, "Hafen am Abend"},
        {"a name too long", long_name.c_str(), IDOK, std::string(63, 'x')},
        {"cancelled", nullptr, IDCANCEL, "scan0001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDlgRename dialog(nullptr);
        dialog.SetName("scan0001");
        std::string caption, current, field;
        Step([&](HWND d) {
            caption = window_text(d);
            current = item_text(d, CDlgRename::kIdCurrentName);
            // Read before anything is typed, so the old name is expected here in every case,
            // including those that go on to replace it.
            field = item_text(d, CDlgRename::kIdNewName);
            if (c.typed != nullptr)
                type_into(d, CDlgRename::kIdNewName, c.typed);
        });
        Answer(c.answer);
        EXPECT_EQ(dialog.DoModal(), c.answer);
        EXPECT_EQ(caption, "Bild umbenennen");
        EXPECT_EQ(current, "scan0001");
        EXPECT_EQ(field, "scan0001");
        // After Cancel the name is not looked at; that case checks the result and the opening
        // texts.
        if (c.answer == IDOK) {
            EXPECT_EQ(dialog.GetName(), c.name);
        }
        platform::responder_clear();
    }
}

TEST_F(RenameDialog, AnEmptiedNameBeepsAndKeepsTheDialogOpen) {
    CDlgRename dialog(nullptr);
    dialog.SetName("scan0001");
    bool open_after_ok = false;
    size_t beeps_after_ok = 0;
    Step([](HWND d) {
        // One backspace empties the field although it holds eight characters, because type_into
        // works on the whole text.
        type_into(d, CDlgRename::kIdNewName, "\b");
        ClickOk(d);
    });
    Step([&](HWND d) {
        // Reached only if the refused OK left the dialog running; otherwise the flag keeps its
        // false and the check below fails.
        open_after_ok = platform::IsWindowVisible(d) != 0;
        beeps_after_ok = Beeps();
        type_into(d, CDlgRename::kIdNewName, "Neu");
        ClickOk(d);
    });
    Answer(IDCANCEL);  // only taken if the second click did not end it
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(open_after_ok);
    EXPECT_EQ(beeps_after_ok, 1u);
    // Still one in total: the second OK, with a name in the field, closes the dialog without a
    // beep.
    EXPECT_EQ(Beeps(), 1u);
    EXPECT_EQ(dialog.GetName(), "Neu");
}

}  // namespace
}  // namespace dialogs_test

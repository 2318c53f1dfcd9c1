// The preview size dialog as a user meets it: the sizes it opens with in
// each unit, what typing leaves in a field at once and 1.5 s later, the
// alignment radios under the mouse, and the size OK hands back.
#include "source/dialogs/dlg_prev.h"

#include <vector>

#include "dialog_fixture.h"
#include "platform/ui/clipboard.h"
#include "source/twain/text/text_ids.h"

namespace dialogs_test {
namespace {

// The dialog is given and hands back sizes in 1200ths of an inch whatever unit it shows, so 2 *
// kInch is 2400 and appears as 2.00 inches, 50.80 mm or, at 100 dpi, 200 pixels.
constexpr int kInch = 1200;

// The tests queue their steps and an answer first, and DoModal then works through them with the
// window open. A step therefore stores what it reads in locals of the test, and the checks come
// after DoModal has returned.
class PreviewSizeDialog : public DialogTest {
protected:
    // The dialog class holds state that outlives a single object, so it is reset on both sides of
    // a test: here after the base set-up, and in TearDown before the base takes its part down.
    void SetUp() override {
        DialogTest::SetUp();
        CDlgPrev::reset_shared_state();
    }
    void TearDown() override {
        CDlgPrev::reset_shared_state();
        DialogTest::TearDown();
    }
    // Only millimetres and pixels get a unit name. The tests expect an empty unit label for
    // inches, centimetres and points, so adding a text for one of these changes the expected
    // unit_name of its case.
    std::vector<std::pair<int, std::string>> texts() const override {
        return {{text::kTextDlgNewFrame, "Neuer Rahmen"},
                {text::kTextDlgTextWidth, "Breite:"},
                {text::kTextDlgTextHeight, "Hoehe:"},
                {text::kTextDlgPreviewGroupAlign, "Lage"},
                {text::kTextDlgPreviewAlignLeft, "Links"},
                {text::kTextDlgPreviewAlignCenter, "Mitte"},
                {text::kTextDlgPreviewAlignRight, "Rechts"},
                {text::kTextDlgButtonOK, "Gut"},
                {text::kTextDlgButtonCancel, "Abbruch"},
                {text::kTextMenuSettingUnitMm, "Millimeter"},
                {text::kTextMenuSettingUnitPixel, "Bildpunkte"}};
    }
    // A dialog over an 8.5 x 14 inch bed, at least 0.505 x 0.5 inch.
    static void Prepare(CDlgPrev& dialog, int unit, int dpi, int width, int height) {
        dialog.SetUnit(unit, dpi);
        dialog.SetMaximumSize(8 * kInch + kInch / 2, 14 * kInch);
        // 606 is 0.505 inch, or 50.5 pixels at 100 dpi. The limit falls between two whole pixels,
        // which lets the pixel cases below tell rounding up (51) from cutting off (50).
        dialog.SetMinimumSize(606, kInch / 2);
        dialog.SetCurrentSize(width, height);
        dialog.SetAlignment(CDlgPrev::kIdAlignCenter);
    }
    static std::string Width(HWND d) { return item_text(d, CDlgPrev::kIdWidth); }
    static std::string Height(HWND d) { return item_text(d, CDlgPrev::kIdHeight); }
};

TEST_F(PreviewSizeDialog, OpensWithTheSizeInTheUnitAndItsTexts) {
    // Inches, centimetres and millimetres show two decimals, pixels and points none. In
    // centimetres the limits are 8.5 * 2.54 = 21.59 and 0.5 * 2.54 = 1.27; a quarter inch at 100
    // dpi is 25 pixels, and one inch is 72 points whatever the dpi.
    const struct {
        int unit, dpi, width, height;
        std::string shown_width, shown_height, unit_name;
        bool whole;
    } cases[] = {
        {1031, 300, 2 * kInch, 3 * kInch, "2.00", "3.00", "", false},  // no text for the inch: empty
        {1033, 300, 2 * kInch, 3 * kInch, "50.80", "76.20", "Millimeter", false},
        {1032, 300, 20 * kInch, kInch / 4, "21.59", "1.27", "", false},  // clamped to 8.5 and 0.5 inch
        {1034, 100, 2 * kInch, 3 * kInch, "200", "300", "Bildpunkte", true},
        // Whole units show the size as asked, even out of the limits.
        {1034, 100, kInch / 4, 20 * kInch, "25", "2000", "Bildpunkte", true},
        {1036, 300, kInch, kInch, "72", "72", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " " << c.shown_width);
        CDlgPrev dialog(nullptr);
        Prepare(dialog, c.unit, c.dpi, c.width, c.height);
        std::string width, height, width_unit, height_unit, caption;
        std::vector<std::string> labels;
        Step([&](HWND d) {
            width = Width(d);
            height = Height(d);
            width_unit = item_text(d, CDlgPrev::kIdWidthUnit);
            height_unit = item_text(d, CDlgPrev::kIdHeightUnit);
            caption = window_text(d);
            // The ids stand in the same order as the expected label texts below, since the two
            // lists are compared position by position.
            for (int id : {CDlgPrev::kIdWidthLabel, CDlgPrev::kIdHeightLabel, CDlgPrev::kIdAlignGroup,
                           CDlgPrev::kIdAlignLeft, CDlgPrev::kIdAlignCenter, CDlgPrev::kIdAlignRight,
                           CDlgPrev::kIdOk, CDlgPrev::kIdCancel})
                labels.push_back(item_text(d, id));
        });
        Answer(IDCANCEL);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(width, c.shown_width);
        EXPECT_EQ(height, c.shown_height);
        EXPECT_EQ(width_unit, c.unit_name);
        EXPECT_EQ(height_unit, c.unit_name);
        EXPECT_EQ(caption, "Neuer Rahmen");
        EXPECT_EQ(labels, (std::vector<std::string>{"Breite:", "Hoehe:", "Lage", "Links", "Mitte", "Rechts", "Gut",
                                                    "Abbruch"}));
        // Asked of the class and not of the object: the answer follows the unit of the dialog just
        // shown, and it still holds after that dialog has closed.
        EXPECT_EQ(CDlgPrev::UsesWholeNumbers(), c.whole);
        // Cancel hands back the size it was given.
        EXPECT_EQ(dialog.GetWidth(), c.width);
        // In the 1032 case the fields showed 21.59 and 1.27, yet 24000 and 300 come back. Limiting
        // what is shown must not alter the stored size unless the user confirms it.
        EXPECT_EQ(dialog.GetHeight(), c.height);
    }
}

TEST_F(PreviewSizeDialog, TypingIsFilteredAtOnceAndHeldToTheLimitsAfterAPause) {
    // Each case starts at 2 x 3 inches, which gives the untouched field its text, such as 76.20 mm
    // or 300 pixels. Typing above a limit is left standing during the pause and replaced after it:
    // 300 mm becomes 8.5 * 25.4 = 215.90, and 9999 points become 14 * 72 = 1008. A value within
    // the limits is still rewritten in the unit's format, so 2 turns into 2.00.
    const struct {
        const char* name;
        int unit, dpi;
        int field;
        const char* typed;
        bool pasted;  // the text arrives at once, else key by key
        std::string at_once, late, corrected;
        std::string other_field;  // the other field never changes
    } cases[] = {
        {"mm above 8.5 inch", 1033, 300, CDlgPrev::kIdWidth, "300", false, "300", "300", "215.90", "76.20"},
        {"a letter and its point", 1031, 300, CDlgPrev::kIdWidth, "1a.5", true, "15", "15", "8.50", "3.00"},
        {"a second point", 1031, 300, CDlgPrev::kIdWidth, "1.5.2", false, "1.52", "1.52", "1.52", "3.00"},
        {"a second point, pasted", 1031, 300, CDlgPrev::kIdWidth, "1.5.2", true, "1.52", "1.52", "1.52", "3.00"},
        {"height only", 1031, 300, CDlgPrev::kIdHeight, "2x", false, "2", "2", "2.00", "2.00"},
        {"an empty field", 1031, 300, CDlgPrev::kIdHeight, "-", false, "", "", "0.50", "2.00"},
        {"pixels below the minimum", 1034, 100, CDlgPrev::kIdWidth, "50", false, "50", "50", "51", "300"},
        {"pixels at the minimum", 1034, 100, CDlgPrev::kIdWidth, "51", false, "51", "51", "51", "300"},
        {"points above the maximum", 1036, 300, CDlgPrev::kIdHeight, "9999", false, "9999", "9999", "1008", "144"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgPrev dialog(nullptr);
        Prepare(dialog, c.unit, c.dpi, 2 * kInch, 3 * kInch);
        const int other = c.field == CDlgPrev::kIdWidth ? CDlgPrev::kIdHeight : CDlgPrev::kIdWidth;
        std::string at_once, late, corrected, other_text;
        Step([&](HWND d) {
            if (!c.pasted) {
                type_into(d, c.field, c.typed);
                return;
            }
            // A paste brings the whole string in one change, so the filter has to remove several
            // characters in a single pass. For "1a.5" it drops the letter together with the point
            // behind it, leaving 15.
            platform::set_clipboard_text(d, c.typed);
            type_into(d, c.field, "\x16");  // Ctrl+V
        });
        Step([&](HWND d) {
            at_once = item_text(d, c.field);
            // Stops one millisecond short of the delay. The next step finds the text uncorrected
            // and adds the missing millisecond, which pins the correction to exactly that moment.
            platform::Clock::advance(CDlgPrev::kCorrectionDelayMs - 1);
        });
        Step([&](HWND d) {
            late = item_text(d, c.field);
            platform::Clock::advance(1);
        });
        Step([&](HWND d) {
            corrected = item_text(d, c.field);
            // Read after the correction has run, because that is when a mix-up of the two fields
            // would show.
            other_text = item_text(d, other);
        });
        Answer(IDCANCEL);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(at_once, c.at_once);
        EXPECT_EQ(late, c.late);
        EXPECT_EQ(corrected, c.corrected);
        EXPECT_EQ(other_text, c.other_field);
    }
}

TEST_F(PreviewSizeDialog, OkHandsBackTheHeldSizeIn1200thsOfAnInch) {
    // OK has to apply the limits itself, as no time passes for the delayed correction. 50 pixels
    // are raised to 51, and 51 * 12 = 612; 200 picas are over 33 inches and come back as 14 * 1200
    // = 16800; an emptied height gives the minimum of 600.
    const struct {
        const char* name;
        int unit, dpi;
        const char* width;  // typed, then OK before the correction
        const char* height;
        int out_width, out_height;
    } cases[] = {
        {"two inches", 1031, 300, "2.00", "3", 2400, 3600},
        {"millimetres past the maximum", 1033, 300, "300", "25.4", 10200, 1200},
        {"pixels below the minimum", 1034, 100, "50", "120", 612, 1440},
        {"an empty field", 1032, 300, "5.08", "", 2400, 600},
        {"picas", 1035, 300, "12", "200", 2400, 16800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgPrev dialog(nullptr);
        Prepare(dialog, c.unit, c.dpi, kInch, kInch);
        Step([&](HWND d) {
            // A field emptied by what the filter removes.
            type_into(d, CDlgPrev::kIdWidth, *c.width != '\0' ? c.width : "-");
            type_into(d, CDlgPrev::kIdHeight, *c.height != '\0' ? c.height : "-");
        });
        // OK by the user's own click.
        Step([](HWND d) {
            const POINT ok = centre_of(platform::GetDlgItem(d, CDlgPrev::kIdOk));
            platform::inject_left_click(ok.x, ok.y);
        });
        Answer(IDCANCEL);  // only taken if the click did not end it
        // The queued answer is IDCANCEL, so IDOK proves that the mouse click closed the dialog.
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.GetWidth(), c.out_width);
        EXPECT_EQ(dialog.GetHeight(), c.out_height);
        // The click closed the dialog ahead of the queued IDCANCEL, so the responder is cleared
        // before the next case opens its own dialog.
        platform::responder_clear();
    }
}

TEST_F(PreviewSizeDialog, TheClickedAlignmentIsCheckedAndHandedBack) {
    const int radios[] = {CDlgPrev::kIdAlignLeft, CDlgPrev::kIdAlignCenter, CDlgPrev::kIdAlignRight};
    const struct {
        // The cases cover no click at all, a change, two clicks of which the last one counts, and
        // a click on the radio already checked, which must leave it checked.
        int opened;
        std::vector<int> clicks;
        int answer;
        int alignment;
    } cases[] = {
        {CDlgPrev::kIdAlignCenter, {}, IDOK, CDlgPrev::kIdAlignCenter},
        {CDlgPrev::kIdAlignCenter, {CDlgPrev::kIdAlignRight}, IDOK, CDlgPrev::kIdAlignRight},
        {CDlgPrev::kIdAlignRight, {CDlgPrev::kIdAlignLeft, CDlgPrev::kIdAlignCenter}, IDOK, CDlgPrev::kIdAlignCenter},
        {CDlgPrev::kIdAlignLeft, {CDlgPrev::kIdAlignLeft}, IDOK, CDlgPrev::kIdAlignLeft},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alignment);
        CDlgPrev dialog(nullptr);
        Prepare(dialog, 1031, 300, kInch, kInch);
        // Replaces the centre alignment that Prepare has set, so it has to come after that call.
        dialog.SetAlignment(c.opened);
        std::vector<int> at_open, at_end;
        auto checks = [&](HWND d, std::vector<int>& out) {
            for (int id : radios)
                out.push_back(static_cast<int>(platform::IsDlgButtonChecked(d, id)));
        };
        Step([&](HWND d) { checks(d, at_open); });
        for (int id : c.clicks) {
            // The id is captured by value because the step runs inside DoModal, when this loop
            // variable is gone. The position is worked out in the step too, as the window does not
            // exist before.
            Step([id](HWND d) {
                const POINT p = centre_of(platform::GetDlgItem(d, id));
                platform::inject_left_click(p.x, p.y);
            });
        }
        Step([&](HWND d) { checks(d, at_end); });
        Answer(c.answer);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        std::vector<int> opened_checks, expected_checks;
        for (int id : radios) {
            // Exactly one radio may be checked, so the expected list holds a single 1 at the place
            // of the wanted id and 0 elsewhere.
            opened_checks.push_back(id == c.opened ? 1 : 0);
            expected_checks.push_back(id == c.alignment ? 1 : 0);
        }
        EXPECT_EQ(at_open, opened_checks);
        EXPECT_EQ(at_end, expected_checks);
        EXPECT_EQ(dialog.GetAlignment(), c.alignment);
    }
}

}  // namespace
}  // namespace dialogs_test

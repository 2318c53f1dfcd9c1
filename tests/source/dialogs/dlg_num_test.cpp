// The numeric frame dialog as a user meets it: the values it opens with in
// each unit, the angle typed and turned on the dial under the mouse, the
// lock between the sides, what typing leaves in a field, and which frames
// OK takes and which it refuses with which warning.
#include "source/dialogs/dlg_num.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "paint_canvas.h"
#include "platform/ui/clipboard.h"
#include "source/twain/text/text_ids.h"

namespace dialogs_test {
namespace {

// Frames are held in 1/1200 inch, so this is one inch in frame coordinates.
constexpr int kInch = 1200;
// The unit code for pixels. The cases below also use 0 for inches, 1 for centimetres and 3 for
// picas.
constexpr int kPixel = 5;

class NumericFrameDialog : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The dialog class keeps state outside any one dialog. It is reset before and after each
        // test, so that no test depends on which one ran before it.
        CDlgNum::reset_shared_state();
    }
    void TearDown() override {
        CDlgNum::reset_shared_state();
        DialogTest::TearDown();
    }
    // The four warnings have different texts, so Warnings() can tell width from height and too
    // large from too small.
    std::vector<std::pair<int, std::string>> texts() const override {
        return {{text::kTextScanFrameSetting, "Rahmen"},
                {text::kTextPosition, "Lage"},
                {text::kTextDimension, "Groesse"},
                {text::kTextDlgJobInfoRotate, "Drehen"},
                {text::kTextDlgTextWidth, "Breite:"},
                {text::kTextDlgTextHeight, "Hoehe:"},
                {text::kTextDlgAdjustAngle, "Winkel:"},
                {text::kTextDlgButtonOK, "Gut"},
                {text::kTextDlgButtonCancel, "Abbruch"},
                {text::kTextMenuSettingUnitInch, "Zoll"},
                {text::kTextMenuSettingUnitCm, "Zentimeter"},
                {text::kTextMenuSettingUnitPica, "Pica"},
                {text::kTextMenuSettingUnitPixel, "Bildpunkte"},
                {text::kTextMsgWidthOutOfRange, "Breite ausserhalb"},
                {text::kTextMsgHeightOutOfRange, "Hoehe ausserhalb"},
                {text::kTextWidthUnderRange, "Breite zu klein"},
                {text::kTextHeightUnderRange, "Hoehe zu klein"}};
    }
    // A frame on an 8.5 x 11.7 inch area, at least 0.1 inch each way.
    static void Prepare(CDlgNum& dialog, RECT frame, int unit = 0, int dpi = 300) {
        dialog.SetFrameRect(frame);
        // The first rectangle gives the smallest size, 120 / 1200 = 0.1 inch. The second gives the
        // area, 10200 / 1200 = 8.5 by 14040 / 1200 = 11.7 inches.
        dialog.SetBounds(RECT{0, 0, 120, 120}, RECT{0, 0, 10200, 14040});
        dialog.SetUnit(unit);
        dialog.set_resolution(dpi);
    }
    // The dial's centre on the screen, as the dialog places it.
    static POINT DialCentre(HWND d) {
        RECT r{};
        platform::GetWindowRect(platform::GetDlgItem(d, CDlgNum::kIdDial), &r);
        // The dial is a square as wide as its control and starts at the control's top edge, so y
        // comes from the width and not from the height. With left 10, top 20 and right 60 the
        // centre is (35, 45).
        return POINT{(r.left + r.right) / 2, (r.top + r.top + (r.right - r.left)) / 2};
    }
    static std::string Angle(HWND d) { return item_text(d, CDlgNum::kIdAngle); }
    // The warnings shown, by their texts.
    std::vector<std::string> Warnings() const {
        // Picks the message boxes out of the responder's log in the order they came. It has to be
        // called before responder_clear.
        std::vector<std::string> out;
        for (const platform::ResponderRecord& r : platform::responder_log())
            if (r.kind == platform::responder_kind::kMessageBox)
                out.push_back(r.text);
        return out;
    }
};

TEST_F(NumericFrameDialog, OpensWithTheFrameInTheUnitTheAngleAndItsTexts) {
    const struct {
        const char* name;
        int unit, dpi;
        // In 1/1200 inch whatever the unit. At 300 dpi a pixel is 1200 / 300 = 4 of these, so left
        // 600 shows as 150 and the width 2400 - 600 = 1800 as 450.
        RECT frame;
        // The angle opens as whole degrees within one turn, its fraction cut towards zero: -30.5
        // becomes -30 and then 330, 45.7 becomes 45, and 370 becomes 10.
        float angle;
        // Inches and centimetres show three decimals, pixels and picas whole numbers. A pica is
        // 1200 / 6 = 200 frame units, and the height 1199 / 200 = 5.995 shows as 5, so it is cut
        // and not rounded.
        std::string x, y, width, height, angle_text, unit_name;
    } cases[] = {
        {"pixels at 300 dpi", kPixel, 300, {600, 1200, 2400, 3000}, -30.5f, "150", "300", "450", "450", "330.00",
         "Bildpunkte"},
        {"cm", 1, 300, {0, 1200, 1200, 3600}, 45.7f, "0.000", "2.540", "2.540", "5.080", "45.00", "Zentimeter"},
        {"pica", 3, 300, {1200, 0, 2400, 1199}, 0.0f, "6", "0", "6", "5", "0.00", "Pica"},
        {"an unknown unit is inches", 9, 300, {0, 0, 1800, 1200}, 370.0f, "0.000", "0.000", "1.500", "1.000",
         "10.00", "Zoll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgNum dialog(nullptr);
        Prepare(dialog, c.frame, c.unit, c.dpi);
        dialog.SetAngle(c.angle);
        std::vector<std::string> shown, labels, units;
        std::string caption;
        bool angle_enabled = false;
        Step([&](HWND d) {
            for (int id : {CDlgNum::kIdX, CDlgNum::kIdY, CDlgNum::kIdWidth, CDlgNum::kIdHeight, CDlgNum::kIdAngle})
                shown.push_back(item_text(d, id));
            for (int id : {CDlgNum::kIdPositionGroup, CDlgNum::kIdSizeGroup, CDlgNum::kIdRotateGroup,
                           CDlgNum::kIdWidthLabel, CDlgNum::kIdHeightLabel, CDlgNum::kIdAngleLabel, CDlgNum::kIdOk,
                           CDlgNum::kIdCancel})
                labels.push_back(item_text(d, id));
            for (int id : {CDlgNum::kIdUnitX, CDlgNum::kIdUnitY, CDlgNum::kIdUnitWidth, CDlgNum::kIdUnitHeight})
                units.push_back(item_text(d, id));
            caption = window_text(d);
            angle_enabled = platform::IsWindowEnabled(platform::GetDlgItem(d, CDlgNum::kIdAngle)) != FALSE;
        });
        // Cancel is enough, since this test looks only at how the dialog opens and needs none of
        // the checks that OK makes.
        Answer(IDCANCEL);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(shown, (std::vector<std::string>{c.x, c.y, c.width, c.height, c.angle_text}));
        EXPECT_EQ(labels, (std::vector<std::string>{"Lage", "Groesse", "Drehen", "Breite:", "Hoehe:", "Winkel:",
                                                    "Gut", "Abbruch"}));
        EXPECT_EQ(units, std::vector<std::string>(4, c.unit_name));
        EXPECT_EQ(caption, "Rahmen");
        EXPECT_TRUE(angle_enabled);
        platform::responder_clear();
    }
}

TEST_F(NumericFrameDialog, TypedAnglesAboveAFullTurnWrapAndOkHandsTheAngleBack) {
    const struct {
        const char* typed;
        // Pasting brings the whole text in at once. Typed key by key, "370" would already wrap
        // before ".5" arrived.
        bool pasted;
        // A wrapped angle is written anew as whole degrees with two decimals: 370.5 gives 10.00,
        // and 725 - 720 gives 5.00. An angle up to and including 360 stays as typed, so 360 does
        // not turn into 0. The minus sign and the second point never get into the field.
        std::string shown;
        float result;
    } cases[] = {
        {"370.5", true, "10.00", 10.0f},
        // Key by key the angle wraps as soon as it passes 360.
        {"725", false, "5.00", 5.0f},
        {"360", false, "360", 360.0f},
        {"12.75", false, "12.75", 12.75f},
        {"-5", false, "5", 5.0f},
        {"1.2.3", false, "1.23", 1.23f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CDlgNum dialog(nullptr);
        Prepare(dialog, RECT{1200, 1200, 2400, 2400});
        std::string shown;
        Step([&](HWND d) {
            if (!c.pasted) {
                // The field already holds the opening angle, and the expected texts contain
                // nothing of it, so the typed text has to replace the old one.
                type_into(d, CDlgNum::kIdAngle, c.typed);
                return;
            }
            platform::set_clipboard_text(d, c.typed);
            type_into(d, CDlgNum::kIdAngle, "\x16");  // Ctrl+V
        });
        // A separate step, so the field is read after the dialog has handled the keys or the
        // paste.
        Step([&](HWND d) { shown = Angle(d); });
        Answer(IDOK);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(shown, c.shown);
        // Compares with a small tolerance, because values such as 1.23 have no exact float form.
        EXPECT_FLOAT_EQ(dialog.GetAngle(), c.result);
        platform::responder_clear();
    }
}

TEST_F(NumericFrameDialog, TheDialTurnsUnderTheMouseOnlyFromInsideItsSquare) {
    enum Kind { kDown, kMove, kUp };
    struct Mouse {
        Kind kind;
        // Positive dy points down the screen, so the angle grows clockwise: right is 0, below is
        // 90, left is 180 and above is 270.
        int dx, dy;  // from the dial's centre, screen pixels
    };
    const struct {
        const char* name;
        // Some lists leave the button down; the last step releases it for them.
        std::vector<Mouse> mouse;
        // The dialog opens at 30 degrees, so "30.00" means that the mouse turned nothing. Once a
        // drag has begun inside the square only the direction counts: (0, 150) lies far outside
        // and still gives 90.
        std::string angle;
    } cases[] = {
        {"right of the centre", {{kDown, 10, 0}, {kUp, 10, 0}}, "0.00"},
        {"below", {{kDown, 0, 10}, {kUp, 0, 10}}, "90.00"},
        {"left", {{kDown, -10, 0}, {kUp, -10, 0}}, "180.00"},
        {"above", {{kDown, 0, -10}, {kUp, 0, -10}}, "270.00"},
        {"below right", {{kDown, 9, 9}, {kUp, 9, 9}}, "45.00"},
        {"outside the square", {{kDown, 40, 0}, {kUp, 40, 0}}, "30.00"},
        {"exactly on the centre", {{kDown, 0, 0}, {kUp, 0, 0}}, "30.00"},
        {"dragged outside keeps turning", {{kDown, 10, 0}, {kMove, -200, 0}, {kMove, 0, 150}}, "90.00"},
        {"released, it rests", {{kDown, 0, -10}, {kUp, 0, -10}, {kMove, -10, 0}}, "270.00"},
        {"pressed outside, moving in turns nothing", {{kDown, 40, 0}, {kMove, 10, 0}}, "30.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgNum dialog(nullptr);
        // A one-inch square well inside the area. Turned by 45 degrees its corners reach about 849
        // units from the centre at 1800, from 951 to 2649, so OK can accept each angle tested
        // here.
        Prepare(dialog, RECT{1200, 1200, 2400, 2400});
        dialog.SetAngle(30.0f);
        for (const Mouse& m : c.mouse) {
            // Takes the mouse event by value, because the step runs later, in DoModal, when this
            // loop has ended.
            Step([m](HWND d) {
                const POINT centre = DialCentre(d);
                const int x = centre.x + m.dx, y = centre.y + m.dy;
                if (m.kind == kDown)
                    platform::inject_left_down(x, y);
                else if (m.kind == kMove)
                    platform::inject_mouse_move(x, y);
                else
                    platform::inject_left_up(x, y);
            });
        }
        std::string angle;
        Step([&](HWND d) {
            // Read before the release below, so the text shows what the listed events did. The
            // release falls on the exact centre, which gives no direction and leaves the angle
            // alone.
            angle = Angle(d);
            const POINT centre = DialCentre(d);
            platform::inject_left_up(centre.x, centre.y);
        });
        Answer(IDOK);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(angle, c.angle);
        // An exact comparison works here, since the expected angles are whole degrees, which a
        // float holds exactly.
        EXPECT_EQ(dialog.GetAngle(), static_cast<float>(std::atof(c.angle.c_str())));
        platform::responder_clear();
        // Mouse input is reset as well as the responder, so that a position or a held button does
        // not carry over into the next case.
        platform::reset_input_state();
    }
}

TEST_F(NumericFrameDialog, ALineArtFrameCannotTurn) {
    CDlgNum dialog(nullptr);
    Prepare(dialog, RECT{1200, 1200, 2400, 2400});
    dialog.SetAngle(0.0f);
    // Zero switches turning off, which must hold for the edit field and for the dial.
    dialog.EnableAngle(0);
    bool enabled = true;
    std::string angle;
    Step([&](HWND d) {
        enabled = platform::IsWindowEnabled(platform::GetDlgItem(d, CDlgNum::kIdAngle)) != FALSE;
        const POINT centre = DialCentre(d);
        // Ten pixels below the centre would turn a working dial to 90.00, so an angle still at
        // 0.00 shows that the press was ignored.
        platform::inject_left_down(centre.x, centre.y + 10);
    });
    Step([&](HWND d) {
        angle = Angle(d);
        const POINT centre = DialCentre(d);
        platform::inject_left_up(centre.x, centre.y + 10);
    });
    Answer(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(angle, "0.00");
    EXPECT_EQ(dialog.GetAngle(), 0.0f);
}

TEST_F(NumericFrameDialog, TheLockKeepsTheOpeningProportions) {
    // 4 x 2 inches: twice as wide as high.
    const RECT frame{0, 0, 4 * kInch, 2 * kInch};
    const struct {
        const char* name;
        bool locked;
        int field;
        const char* typed;
        // Clicks the lock after typing. Locking fits the height to the opening proportions of 4 to
        // 2, so a width of 3 changes it from 2.000 to 1.500. Unlocking changes no size.
        bool click_lock;
        // The typed field keeps its text as typed, while the side that follows is written with
        // three decimals. Width 2 gives height 2 / 2 = 1.000, and height 3 gives width 3 * 2 =
        // 6.000.
        std::string width, height;
        int locked_after;
    } cases[] = {
        {"width, locked", true, CDlgNum::kIdWidth, "2", false, "2", "1.000", 1},
        {"height, locked", true, CDlgNum::kIdHeight, "3", false, "6.000", "3", 1},
        {"width, free", false, CDlgNum::kIdWidth, "2", false, "2", "2.000", 0},
        {"locked afterwards", false, CDlgNum::kIdWidth, "3", true, "3", "1.500", 1},
        {"freed afterwards", true, CDlgNum::kIdWidth, "2", true, "2", "1.000", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgNum dialog(nullptr);
        Prepare(dialog, frame);
        dialog.SetLocked(c.locked ? 1 : 0);
        std::string width, height;
        Step([&](HWND d) { type_into(d, c.field, c.typed); });
        if (c.click_lock) {
            // A step of its own after the typing, so the lock changes when the new size is already
            // in the field.
            Step([](HWND d) {
                const POINT lock = centre_of(platform::GetDlgItem(d, CDlgNum::kIdLock));
                platform::inject_left_click(lock.x, lock.y);
            });
        }
        Step([&](HWND d) {
            width = item_text(d, CDlgNum::kIdWidth);
            height = item_text(d, CDlgNum::kIdHeight);
        });
        Answer(IDOK);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        // Checked after OK, so it also covers a lock changed by the click and not only the value
        // given to SetLocked.
        EXPECT_EQ(dialog.GetLocked(), c.locked_after);
        platform::responder_clear();
    }
}

TEST_F(NumericFrameDialog, FieldsKeepOnlyAnUnsignedNumberAsTyped) {
    const struct {
        int field;
        const char* text;
        bool pasted;
        // Typed keys are judged one at a time: the letter is dropped and the point after it still
        // counts, giving 12.5. The same text pasted loses the point along with the letter and
        // gives 125.
        std::string kept;
    } cases[] = {
        {CDlgNum::kIdX, "-5", false, "5"},
        {CDlgNum::kIdY, "1.2.3", false, "1.23"},
        {CDlgNum::kIdX, "12a.5", true, "125"},
        {CDlgNum::kIdX, "12a.5", false, "12.5"},
        {CDlgNum::kIdWidth, "12a.5", true, "125"},
        {CDlgNum::kIdHeight, "12a.5", false, "12.5"},
        {CDlgNum::kIdAngle, "12a.5", true, "125"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " " << c.text << (c.pasted ? " pasted" : " typed"));
        CDlgNum dialog(nullptr);
        Prepare(dialog, RECT{0, 0, kInch, kInch});
        std::string kept;
        Step([&](HWND d) {
            if (!c.pasted) {
                type_into(d, c.field, c.text);
                return;
            }
            platform::set_clipboard_text(d, c.text);
            type_into(d, c.field, "\x16");  // Ctrl+V
        });
        Step([&](HWND d) { kept = item_text(d, c.field); });
        // Closes with Cancel because entries such as 125 inches lie far outside the 8.5 inch area,
        // and OK would refuse them with a warning.
        Answer(IDCANCEL);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(kept, c.kept);
        platform::responder_clear();
    }
}

TEST_F(NumericFrameDialog, OkTakesAFrameInsideTheAreaAndWarnsOfTheFirstFault) {
    // Pixels at 1200 dpi are 1/1200 inch each, so every edge can be typed.
    const struct {
        const char* name;
        const char* x;
        const char* width;
        // Turning is about the frame's centre. At 30 degrees a 2400 by 1200 frame reaches 1200 *
        // 0.866 + 600 * 0.5 = 1339 to either side. From x = 100 the centre is 1300, so a corner
        // falls at -39, outside the area; from x = 1000 the centre is 2200 and the corners stay
        // between 861 and 3539.
        const char* angle;
        std::string warning;  // none: taken
        // The frame handed back is the unturned one, so the last case gives 1000 to 3400 although
        // its turned corners reach further. Top and bottom stay as opened, since no case types
        // into those fields.
        RECT frame;
    } cases[] = {
        {"flush with the area", "0", "10200", "0", "", {0, 1200, 10200, 2400}},
        {"1/1200 inch further", "0", "10201", "0", "Breite ausserhalb", {}},
        {"moved 1/1200 inch further", "1", "10200", "0", "Breite ausserhalb", {}},
        {"under the minimum", "0", "119", "0", "Breite zu klein", {}},
        {"turned corners leave the area", "100", "2400", "30", "Breite ausserhalb", {}},
        {"turned, inside", "1000", "2400", "30", "", {1000, 1200, 3400, 2400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgNum dialog(nullptr);
        // Its left edge of 600 differs from each typed x, so the value read after Cancel shows
        // whether a refused OK wrote anything back.
        const RECT opening{600, 1200, 1800, 2400};
        Prepare(dialog, opening, kPixel, 1200);
        std::vector<std::string> kept;
        bool open_after_ok = false;
        Step([&](HWND d) {
            type_into(d, CDlgNum::kIdX, c.x);
            type_into(d, CDlgNum::kIdWidth, c.width);
            type_into(d, CDlgNum::kIdAngle, c.angle);
        });
        const bool refused = !c.warning.empty();
        if (refused) {
            // A refused OK must leave the dialog open, so the button is clicked in a step and the
            // dialog is looked at in the next one. The Cancel queued afterwards is what ends
            // DoModal.
            Step([](HWND d) {
                const POINT ok = centre_of(platform::GetDlgItem(d, CDlgNum::kIdOk));
                platform::inject_left_click(ok.x, ok.y);
            });
            Step([&](HWND d) {
                open_after_ok = platform::IsWindowVisible(d) != FALSE;
                for (int id : {CDlgNum::kIdX, CDlgNum::kIdWidth, CDlgNum::kIdAngle})
                    kept.push_back(item_text(d, id));
            });
        }
        Answer(refused ? IDCANCEL : IDOK);
        EXPECT_EQ(dialog.DoModal(), refused ? IDCANCEL : IDOK);
        if (refused) {
            // Exactly one warning: typing an out-of-range value raises none by itself, and OK
            // reports one fault only.
            EXPECT_EQ(Warnings(), std::vector<std::string>{c.warning});
            EXPECT_TRUE(open_after_ok);
            // The refused entries stay in the fields, so the user can correct them without typing
            // everything again.
            EXPECT_EQ(kept, (std::vector<std::string>{c.x, c.width, c.angle}));
            EXPECT_EQ(dialog.GetFrameRect().left, opening.left);
        } else {
            EXPECT_TRUE(Warnings().empty());
            const RECT f = dialog.GetFrameRect();
            EXPECT_EQ(f.left, c.frame.left);
            EXPECT_EQ(f.top, c.frame.top);
            EXPECT_EQ(f.right, c.frame.right);
            EXPECT_EQ(f.bottom, c.frame.bottom);
        }
        platform::responder_clear();
    }
}

TEST_F(NumericFrameDialog, TheDialLineDrawnTwiceLeavesThePixelsAsTheyWere) {
    // The canvas is larger than the square and the square does not start at its corner, so drawing
    // at a wrong offset has room to show.
    PaintCanvas canvas(61, 53);
    const RECT square{5, 4, 50, 49};
    // Takes every pixel of the canvas, not just the square, so a stray mark outside the dial is
    // noticed too.
    const auto snapshot = [&] {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                pixels.push_back(canvas.at(x, y));
        return pixels;
    };
    // A ring under the line, so the line crosses more than the background.
    canvas.dc()->Ellipse(square.left, square.top, square.right, square.bottom);
    const std::vector<COLORREF> before = snapshot();
    // The ends are not canvas pixels, as they lie far beyond 61 by 53. Seen from (500, 500) one is
    // 500 to the right, and the other two are 353 each way along a diagonal, a distance of about
    // 499.
    for (const POINT end : {POINT{1000, 500}, POINT{853, 853}, POINT{147, 147}}) {
        SCOPED_TRACE(testing::Message() << end.x << "," << end.y);
        CDlgNum::DrawDialLine(canvas.dc(), square, end);
        // Without this check a function that drew nothing would pass the comparison after the
        // second call.
        EXPECT_NE(snapshot(), before) << "the line shows";
        CDlgNum::DrawDialLine(canvas.dc(), square, end);
        EXPECT_EQ(snapshot(), before);
    }
    // The device context's own mapping is back as it was.
    POINT p{7, 9};
    // In the default mapping device and logical points are equal, so (7, 9) must come back
    // unchanged. An origin or scale left behind by the drawing would move it.
    canvas.dc()->DPtoLP(&p);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 9);
}

}  // namespace
}  // namespace dialogs_test

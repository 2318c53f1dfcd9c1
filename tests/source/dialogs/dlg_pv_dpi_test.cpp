// The preview resolution dialog as a user meets it: where it opens, what a
// typed value does at once and 1.2 s later, the bar under the mouse and the
// keys, and what GetDpi hands back.
#include "source/dialogs/dlg_pv_dpi.h"

#include <vector>

#include "dialog_fixture.h"
#include "source/twain/text/text_ids.h"

namespace dialogs_test {
namespace {

// The resolution lives in three places that have to agree: the edit field, the scroll bar and the
// value GetDpi returns. The helpers read the first two from the open window, while the tests ask
// the dialog object for the third.
class PreviewResolutionDialog : public DialogTest {
protected:
    std::vector<std::pair<int, std::string>> texts() const override {
        return {{text::kTextPreviewRes, "Vorschauaufloesung"},
                {text::kTextDlgButtonOK, "Gut"},
                {text::kTextDlgButtonCancel, "Abbruch"}};
    }
    static HWND Bar(HWND dialog) { return platform::GetDlgItem(dialog, CDlgPvDpi::kIdBar); }
    static int BarPosition(HWND dialog) { return platform::GetScrollPos(Bar(dialog), SB_CTL); }
    static std::string Edit(HWND dialog) { return item_text(dialog, CDlgPvDpi::kIdEdit); }
};

TEST_F(PreviewResolutionDialog, OpensAtTheValueWithinTheComputedMaximum) {
    const struct {
        int value, maximum;
        int shown;
    } cases[] = {{300, 200, 200}, {120, 400, 120}, {1200, 600, 600}, {50, 100, 50}};
    // The upper limit comes from the fixture's control and is set before the dialog opens. A value
    // above it is lowered on opening, so 300 under a maximum of 200 shows 200, while 120 under 400
    // stays as it is.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " dpi under " << c.maximum);
        m_control.maximum = c.maximum;
        CDlgPvDpi dialog(nullptr);
        dialog.SetDpi(c.value);
        struct {
            std::string caption, edit, low, high, ok, cancel;
            // The zeros match none of the expected values, so a step that did not run cannot pass
            // for a good reading.
            int position = 0, minimum = 0, largest = 0;
        } seen;
        Step([&](HWND d) {
            seen.caption = window_text(d);
            seen.edit = Edit(d);
            seen.low = item_text(d, CDlgPvDpi::kIdMinimumLabel);
            seen.high = item_text(d, CDlgPvDpi::kIdMaximumLabel);
            seen.ok = item_text(d, CDlgPvDpi::kIdOk);
            seen.cancel = item_text(d, CDlgPvDpi::kIdCancel);
            seen.position = BarPosition(d);
            platform::GetScrollRange(Bar(d), SB_CTL, &seen.minimum, &seen.largest);
        });
        Answer(IDCANCEL);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(seen.caption, "Vorschauaufloesung");
        EXPECT_EQ(seen.edit, std::to_string(c.shown));
        EXPECT_EQ(seen.position, c.shown);
        EXPECT_EQ(seen.low, "50");
        EXPECT_EQ(seen.high, std::to_string(c.maximum));
        EXPECT_EQ(seen.minimum, 50);
        EXPECT_EQ(seen.largest, c.maximum);
        EXPECT_EQ(seen.ok, "Gut");
        EXPECT_EQ(seen.cancel, "Abbruch");
        // Cancel does not bring back the value from before: 1200 under a maximum of 600 comes back
        // as 600, the value the dialog opened with.
        EXPECT_EQ(dialog.GetDpi(), c.shown);
    }
}

TEST_F(PreviewResolutionDialog, ATypedValueOutsideTheLimitsIsCorrectedAfterAPause) {
    // No value is set here, so the dialog starts at its own 100. Typing takes over a number as
    // soon as it lies within 50 to 400. For "30" neither 3 nor 30 does, so the value stays 100
    // until the pause ends and 50 is put in. For "9999" the value goes from 100 to 99, stays there
    // at 999, and is corrected to 400.
    const struct {
        const char* typed;
        int value_at_once;     // the value and the bar while the user types
        std::string shown_late;  // the field 1199 ms later, the value unchanged
        std::string corrected;   // the field at 1200 ms
        int value;               // the value and the bar then
    } cases[] = {
        {"30", 100, "30", "50", 50},
        {"150", 150, "150", "150", 150},
        // "99" on the way lies within the limits; three characters at most.
        {"9999", 99, "999", "400", 400},
        {"x7", 100, "x7", "50", 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        m_control.maximum = 400;
        CDlgPvDpi dialog(nullptr);
        int value_at_once = 0, bar_at_once = 0, value_late = 0, value = 0, bar = 0;
        std::string shown_late, corrected;
        Step([&](HWND d) { type_into(d, CDlgPvDpi::kIdEdit, c.typed); });
        Step([&](HWND d) {
            value_at_once = dialog.GetDpi();
            bar_at_once = BarPosition(d);
            // One millisecond before the correction is due. The step after this one records the
            // unchanged state and then lets the last millisecond pass.
            platform::Clock::advance(CDlgPvDpi::kCorrectionDelayMs - 1);
        });
        Step([&](HWND d) {
            shown_late = Edit(d);
            value_late = dialog.GetDpi();
            platform::Clock::advance(1);
        });
        Step([&](HWND d) {
            corrected = Edit(d);
            value = dialog.GetDpi();
            bar = BarPosition(d);
        });
        Answer(IDOK);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(value_at_once, c.value_at_once);
        EXPECT_EQ(bar_at_once, c.value_at_once);
        EXPECT_EQ(shown_late, c.shown_late);
        // The field, the value and the bar may disagree during the pause: with "30" typed, the
        // field reads 30 while the other two stay at 100. The correction brings them together
        // again.
        EXPECT_EQ(value_late, c.value_at_once);  // the pause changed nothing yet
        EXPECT_EQ(corrected, c.corrected);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(bar, c.value);
    }
}

TEST_F(PreviewResolutionDialog, AKeystrokeRestartsTheCorrectionsPause) {
    CDlgPvDpi dialog(nullptr);
    std::string before_the_pause, after_the_pause;
    Step([&](HWND d) { type_into(d, CDlgPvDpi::kIdEdit, "3"); });
    Step([&](HWND) { platform::Clock::advance(1000); });
    // The character goes in behind the 3 that is already there, making 30. The other steps use
    // type_into, which replaces the field's text instead.
    Step([&](HWND) { platform::inject_text("0"); });
    // Counted from the first key, the delay would run out 200 ms into this advance, and the next
    // step would already find 50. Finding 30 shows that the second key started the pause anew.
    Step([&](HWND) { platform::Clock::advance(CDlgPvDpi::kCorrectionDelayMs - 1); });
    Step([&](HWND d) {
        before_the_pause = Edit(d);
        platform::Clock::advance(1);
    });
    Step([&](HWND d) { after_the_pause = Edit(d); });
    Answer(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // 2199 ms after the first key, 1199 ms after the second.
    EXPECT_EQ(before_the_pause, "30");
    EXPECT_EQ(after_the_pause, "50");
}

TEST_F(PreviewResolutionDialog, TheBarMovesByLinesAndPagesAndStopsAtTheMaximum) {
    enum class Hand { LeftArrow, RightArrow, PageRightByClick, PageRightKey, PageLeftKey, HomeKey, EndKey };
    // An arrow moves by 1 and a page by 10, and both stop at the limits of 50 and 300: 296 + 10
    // would be 306 and gives 300, 55 - 10 would be 45 and gives 50.
    const struct {
        const char* name;
        int start;
        Hand hand;
        int expected;
    } cases[] = {
        {"left arrow", 120, Hand::LeftArrow, 119},
        {"left arrow at the minimum", 50, Hand::LeftArrow, 50},
        {"right arrow", 120, Hand::RightArrow, 121},
        {"right arrow at the maximum", 300, Hand::RightArrow, 300},
        {"click right of the thumb", 120, Hand::PageRightByClick, 130},
        {"page right from the maximum minus 4", 296, Hand::PageRightKey, 300},
        {"page left", 120, Hand::PageLeftKey, 110},
        {"page left near the minimum", 55, Hand::PageLeftKey, 50},
        {"home", 120, Hand::HomeKey, 50},
        {"end", 120, Hand::EndKey, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_control.maximum = 300;
        CDlgPvDpi dialog(nullptr);
        dialog.SetDpi(c.start);
        int value = 0, position = 0;
        std::string shown;
        Step([&](HWND d) {
            RECT r{};
            platform::GetWindowRect(Bar(d), &r);
            // The click positions rely on the bar's layout: an arrow button at each end, about as
            // wide as the bar is high. Two or three pixels from an end hit an arrow.
            const int y = (r.top + r.bottom) / 2;
            switch (c.hand) {
            case Hand::LeftArrow: platform::inject_left_click(r.left + 2, y); break;
            case Hand::RightArrow: platform::inject_left_click(r.right - 3, y); break;
            // Lands just inside the right arrow button, in the channel. With 120 in a range of 50
            // to 300 the thumb is well to the left of that point, so the click pages right.
            case Hand::PageRightByClick: platform::inject_left_click(r.right - (r.bottom - r.top) - 4, y); break;
            case Hand::PageRightKey:
            case Hand::PageLeftKey:
            case Hand::HomeKey:
            case Hand::EndKey: {
                // Keys go to the window with the focus, so the bar must have it before the key is
                // injected.
                platform::SetFocus(Bar(d));
                const UINT key = c.hand == Hand::PageRightKey  ? VK_NEXT
                                 : c.hand == Hand::PageLeftKey ? VK_PRIOR
                                 : c.hand == Hand::HomeKey     ? VK_HOME
                                                               : VK_END;
                platform::inject_key(key);
                break;
            }
            }
        });
        Step([&](HWND d) {
            value = dialog.GetDpi();
            position = BarPosition(d);
            shown = Edit(d);
        });
        Answer(IDOK);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        // However the bar was moved, the value, the bar and the field have to end on the same
        // number.
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(position, c.expected);
        EXPECT_EQ(shown, std::to_string(c.expected));
    }
}

TEST_F(PreviewResolutionDialog, DraggingTheThumbShowsEachPositionWhileDragging) {
    m_control.maximum = 300;
    CDlgPvDpi dialog(nullptr);
    dialog.SetDpi(50);
    std::vector<std::string> shown;
    std::vector<int> positions;
    // Filled by the first step and read by the later ones, so the whole drag is reckoned from one
    // rectangle.
    RECT bar{};
    auto note = [&](HWND d) {
        shown.push_back(Edit(d));
        positions.push_back(BarPosition(d));
    };
    Step([&](HWND d) {
        platform::GetWindowRect(Bar(d), &bar);
        const int height = bar.bottom - bar.top;
        // At the minimum the thumb lies just right of the left arrow.
        platform::inject_left_down(bar.left + height + height / 2, (bar.top + bar.bottom) / 2);
    });
    for (int step = 1; step <= 4; ++step) {
        // The step number is captured by value, since the loop has ended by the time DoModal runs
        // the step; the moves then lie 20, 40, 60 and 80 pixels from the start.
        Step([&, step](HWND d) {
            const int height = bar.bottom - bar.top;
            platform::inject_mouse_move(bar.left + height + height / 2 + step * 20, (bar.top + bar.bottom) / 2);
        });
        Step(note);
    }
    Step([&](HWND d) {
        const int height = bar.bottom - bar.top;
        // Released at the same 80 pixels as the fourth move, so letting go must not shift the
        // position.
        platform::inject_left_up(bar.left + height + height / 2 + 80, (bar.top + bar.bottom) / 2);
    });
    Step(note);
    Answer(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Four notes during the drag and one after the release. The assertion stops the test here if a
    // note is missing, because the checks below index up to 4.
    ASSERT_EQ(shown.size(), 5u);
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        // Holds for the notes taken with the button still down as well, so the field has to follow
        // the thumb and not wait for the release.
        EXPECT_EQ(shown[i], std::to_string(positions[i]));
        if (i > 0 && i < 4)
            EXPECT_GT(positions[i], positions[i - 1]);
    }
    EXPECT_EQ(positions[4], positions[3]);  // released where the last move left it
    EXPECT_GT(positions[0], 50);
    EXPECT_EQ(dialog.GetDpi(), positions[4]);
}

// No fixture and no DoModal, so no control supplies a maximum. SetDpi itself must not cut a value
// to 200 for good: in the opening test 1200 is set before the window exists and still shows as
// 600.
TEST(PreviewResolutionValue, GetDpiHoldsTheValueToTheLimits) {
    // Without a window the limits are the dialog's own, 50 to 200.
    const struct {
        int set, got;
    } cases[] = {{30, 50}, {50, 50}, {120, 120}, {200, 200}, {250, 200}, {-5, 50}};
    for (const auto& c : cases) {
        CDlgPvDpi dialog(nullptr);
        dialog.SetDpi(c.set);
        EXPECT_EQ(dialog.GetDpi(), c.got) << c.set;
        // Asked a second time to show that reading the value does not change it.
        EXPECT_EQ(dialog.GetDpi(), c.got) << "held: " << c.set;
    }
}

TEST_F(PreviewResolutionDialog, OkWhileACorrectionWaitsGivesTheHeldValue) {
    m_control.maximum = 400;
    // 30 never came within the limits, so OK returns the starting 100 and not the 50 that the
    // correction would have put in. 350 was taken over while typing, and Cancel does not undo
    // that.
    const struct {
        const char* typed;
        int answer;
        INT_PTR result;
        int dpi;
    } cases[] = {{"30", IDOK, IDOK, 100}, {"350", IDOK, IDOK, 350}, {"350", IDCANCEL, IDCANCEL, 350}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CDlgPvDpi dialog(nullptr);
        Step([&](HWND d) { type_into(d, CDlgPvDpi::kIdEdit, c.typed); });
        Answer(c.answer);
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.GetDpi(), c.dpi);
    }
}

}  // namespace
}  // namespace dialogs_test

// The enhancement dialog's samples under the user's hands: what OK, Cancel
// and the apply box give the job, which sample a click selects, Reset on
// each page, Enter or Escape in a page, and picking a neutral colour.
#include "enhance_dialog_fixture.h"

#include <cstring>

#include "source/dialogs/balance_panel.h"
#include "source/dialogs/curve_page.h"
#include "source/dialogs/hue_page.h"
#include "source/dialogs/levels_panel.h"
#include "source/dialogs/neutralise_page.h"
#include "source/jobs/tone/lk_table.h"
#include "source/views/wnd_view.h"

namespace dialogs_test {
namespace {

// Takes the record's raw memory, padding included, so two records compare equal only if they agree
// in every byte and not just in the fields a getter reaches.
std::vector<uint8_t> record_bytes(const ScanJob& record) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    return std::vector<uint8_t>(bytes, bytes + sizeof record);
}

// A page change as the levels page makes it: its values set, then the
// dialog told.
void set_level(CDlgEnhan& d, int slot, int highlight, int shadow, int gamma) {
    // All five sets are read first and written back together, because SetLevels takes them as a
    // whole. The slots the caller does not name, and the output levels, thus keep their values.
    QChannel highlights, shadows, gammas, out_highlights, out_shadows;
    d.levels_page()->GetLevels(highlights, shadows, gammas, out_highlights, out_shadows);
    // A negative argument leaves its value alone. Zero cannot serve for that, since it is a real
    // level: a shadow starts at 0.
    if (highlight >= 0)
        *highlights.At(slot) = highlight;
    if (shadow >= 0)
        *shadows.At(slot) = shadow;
    if (gamma >= 0)
        *gammas.At(slot) = gamma;
    d.levels_page()->SetLevels(highlights, shadows, gammas, out_highlights, out_shadows);
    d.RefreshSamples(0);
}

CDlgCurve bent_curve() {
    CDlgCurve curve;
    curve.Reset();
    // The point lifts level 100 to 160, off the straight line, so the curve is not the identity
    // that the Reset case looks for.
    curve.AddPoint(100, 160, TRUE);
    return curve;
}

class EnhanceSamples : public EnhanceDialogTest {};

TEST_F(EnhanceSamples, OkGivesTheJobTheSampleAndKeepsAutoAdjustUnlessTheLevelsChanged) {
    // Each row starts with auto adjust at 1, and the last column is what must be left after OK.
    // Only a change of levels under Full Control brings it to 0; a bent curve, or the same
    // highlight change outside Full Control, keeps it at 1.
    const struct {
        const char* what;
        JobKind kind;
        bool full_control;
        std::function<void(CDlgEnhan&)> change;
        int auto_adjust;
    } cases[] = {
        {"nothing", JobKind::Colour, true, [](CDlgEnhan&) {}, 1},
        {"a curve", JobKind::Colour, true,
         [](CDlgEnhan& d) {
             d.curves_page()->SetCurves(bent_curve(), bent_curve(), bent_curve(), bent_curve());
             d.RefreshSamples(0);
         },
         1},
        {"master highlight", JobKind::Colour, true, [](CDlgEnhan& d) { set_level(d, 3, 200, -1, -1); }, 0},
        {"red shadow", JobKind::Colour, true, [](CDlgEnhan& d) { set_level(d, 0, -1, 20, -1); }, 0},
        {"blue gamma", JobKind::Colour, true, [](CDlgEnhan& d) { set_level(d, 2, -1, -1, 150); }, 0},
        {"outside Full Control", JobKind::Colour, false, [](CDlgEnhan& d) { set_level(d, 3, 200, -1, -1); }, 1},
        {"grey highlight", JobKind::Grey, true, [](CDlgEnhan& d) { set_level(d, 4, 210, -1, -1); }, 0},
        // A grey job's levels live in slot 4 alone.
        {"grey job, master slot", JobKind::Grey, true,
         [](CDlgEnhan& d) {
             // The levels go back just as they were read, so this row shows that writing and
             // refreshing them without a change does not count as an edit.
             QChannel h, s, g, oh, os;
             d.levels_page()->GetLevels(h, s, g, oh, os);
             d.levels_page()->SetLevels(h, s, g, oh, os);
             d.RefreshSamples(0);
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare(c.kind);
        m_job->SetAutoAdjust(1);
        m_calls.full_control = c.full_control;
        // The recorded calls are emptied for each row; otherwise the second row would find two
        // entries where exactly one is expected.
        m_calls.update_all.clear();
        int chosen_highlight = -1;
        // The second step reads sample 1 while the dialog still exists, after the change has been
        // made. The job is compared with that reading once the dialog has closed, and -1 stays
        // behind if the step never ran.
        EXPECT_EQ(Run(0, {c.change, [&](CDlgEnhan& d) { chosen_highlight = d.sample(1)->GetHighlight(3); }}), IDOK);
        EXPECT_EQ(m_job->GetAutoAdjust(), c.auto_adjust);
        EXPECT_EQ(m_job->GetHighlight(3), chosen_highlight);
        EXPECT_EQ(m_job->GetScanJob()->RestoreDisplay, 1);
        EXPECT_EQ(m_calls.update_all, std::vector<BOOL>{1});
    }
}

TEST_F(EnhanceSamples, CancelGivesTheJobTheOriginalBackAfterApplyingChanges) {
    for (JobKind kind : {JobKind::Colour, JobKind::Grey}) {
        Prepare(kind);
        const int slot = kind == JobKind::Colour ? 3 : 4;
        // The record is built before its bytes are taken, so the snapshot describes the job's
        // settings at the moment the dialog opens.
        m_job->BuildScanJob(0);
        const std::vector<uint8_t> before = record_bytes(*m_job->GetScanJob());
        const int highlight = m_job->GetHighlight(slot);
        int applied = -1;
        // With the apply box ticked from the start, the change reaches the job while the dialog is
        // open, as the reading of 180 confirms. Without that, Cancel would have nothing to undo
        // and the test would prove little.
        m_apply = 1;
        EXPECT_EQ(Run(0, {[&](CDlgEnhan& d) {
                              set_level(d, slot, 180, -1, -1);
                              applied = m_job->GetHighlight(slot);
                          }},
                      IDCANCEL),
                  IDCANCEL);
        EXPECT_EQ(applied, 180);
        EXPECT_EQ(m_job->GetHighlight(slot), highlight);
        EXPECT_EQ(record_bytes(*m_job->GetScanJob()), before);
        // A cancelled run must not report an update, whereas OK reports exactly one.
        EXPECT_TRUE(m_calls.update_all.empty());
    }
}

TEST_F(EnhanceSamples, TheApplyBoxSwitchesThePreviewBetweenSampleAndOriginal) {
    Prepare(JobKind::Colour);
    const int original = m_job->GetHighlight(3);
    std::vector<int> seen;
    // Reads the job and not the sample, because the box decides which of the two sets of values
    // the job carries while the dialog is open.
    auto look = [&](CDlgEnhan&) { seen.push_back(m_job->GetHighlight(3)); };
    auto click_box = [](CDlgEnhan& d) { ClickButton(d, CDlgEnhan::kIdApply); };
    m_apply = 1;
    // The change to 190 shows in the job at once. The first click unticks the box and brings the
    // original back, the second ticks it again and gives 190, and the third leaves it unticked for
    // OK.
    EXPECT_EQ(Run(0, {[](CDlgEnhan& d) { set_level(d, 3, 190, -1, -1); }, look, click_box, look, click_box, look,
                      click_box}),
              IDOK);
    EXPECT_EQ(seen, (std::vector<int>{190, original, 190}));
    // OK hands the box's last state back; the job takes the sample anyway.
    EXPECT_EQ(m_apply, 0);
    EXPECT_EQ(m_job->GetHighlight(3), 190);
}

TEST_F(EnhanceSamples, AClickSelectsSampleOneOrTwoButNeverTheOriginal) {
    Prepare(JobKind::Colour);
    const int original = m_job->GetHighlight(3);
    std::vector<int> selected;
    std::vector<int> shown_highlight;
    // Notes the selected sample together with the master highlight on the levels page, since
    // selecting a sample must also load that sample's values into the page.
    auto look = [&](CDlgEnhan& d) {
        selected.push_back(d.selected_sample());
        QChannel h, s, g, oh, os;
        d.levels_page()->GetLevels(h, s, g, oh, os);
        shown_highlight.push_back(*h.At(3));
    };
    // Sample 1 is edited to 170. A click on the original, index 0, changes nothing. Sample 2 still
    // has the original highlight, and clicking it twice keeps it selected. The return to sample 1
    // must show 170 again, so its edit has survived the switch.
    Run(0, {[](CDlgEnhan& d) { set_level(d, 3, 170, -1, -1); }, look,
            [](CDlgEnhan& d) { ClickSample(d, 0); }, look,
            [](CDlgEnhan& d) { ClickSample(d, 2); }, look,
            [](CDlgEnhan& d) { ClickSample(d, 2); }, look,
            [](CDlgEnhan& d) { ClickSample(d, 1); }, look});
    EXPECT_EQ(selected, (std::vector<int>{1, 1, 2, 2, 1}));
    EXPECT_EQ(shown_highlight, (std::vector<int>{170, 170, original, original, 170}));
    // Sample 1 was chosen last.
    EXPECT_EQ(m_job->GetHighlight(3), 170);
}

TEST_F(EnhanceSamples, ResetPutsEachPageBackToItsStartingValues) {
    CHslAdjust tinted;
    tinted.Set(40, 50, 120);
    CColorBalance shifted;
    shifted.Reset();
    // Two ranges are shifted, shadow and highlight, though the page shows only one at a time, so
    // Reset has to clear ranges that are not on show as well.
    shifted.SetCyan(CColorBalance::kShadow, 30);
    shifted.SetYellow(CColorBalance::kHighlight, -20);
    // Each row pairs a change with a test for the starting state. That test runs twice, before and
    // after Reset, so a change that had no effect cannot pass for a successful reset.
    const struct {
        const char* what;
        int tab;
        std::function<void(CDlgEnhan&)> change;
        std::function<bool(CDlgEnhan&)> at_start;
    } cases[] = {
        {"levels", CDlgEnhan::kLevels, [](CDlgEnhan& d) { set_level(d, 1, 150, 40, 220); },
         [](CDlgEnhan& d) {
             const CJob& s = *d.sample(1);
             return s.GetHighlight(1) == 255 && s.GetShadow(1) == 0 && s.GetGamma(1) == 100;
         }},
        {"curves", CDlgEnhan::kCurves,
         [](CDlgEnhan& d) {
             d.curves_page()->SetCurves(bent_curve(), bent_curve(), bent_curve(), bent_curve());
             d.RefreshSamples(0);
         },
         [](CDlgEnhan& d) {
             // The page and the sample are checked separately: each of the page's four curves must
             // be down to its two end points, and the sample's curve 3 must be the identity again.
             for (int slot = 0; slot < 4; ++slot)
                 if (d.curves_page()->curve(slot).GetCount() != 2)
                     return false;
             return d.sample(1)->GetCurve(3).IsIdentity() != FALSE;
         }},
        {"neutralise", CDlgEnhan::kNeutralise,
         [&](CDlgEnhan& d) {
             d.neutralise_page()->SetHsl(tinted);
             d.RefreshSamples(0);
         },
         [](CDlgEnhan& d) { return d.sample(1)->GetNeutralize() == CHslAdjust(); }},
        {"hue and saturation", CDlgEnhan::kHueSaturation,
         [&](CDlgEnhan& d) {
             d.hue_page()->SetHsl(tinted);
             d.RefreshSamples(0);
         },
         [](CDlgEnhan& d) { return d.sample(1)->GetAdjust() == CHslAdjust(); }},
        {"colour balance", CDlgEnhan::kBalance,
         [&](CDlgEnhan& d) {
             d.balance_page()->SetBalance(shifted, CColorBalance::kShadow);
             d.RefreshSamples(0);
         },
         [](CDlgEnhan& d) {
             const CColorBalance& b = d.sample(1)->GetBalance();
             for (int range = 0; range < 3; ++range)
                 if (b.GetCyan(range) != 0 || b.GetMagenta(range) != 0 || b.GetYellow(range) != 0)
                     return false;
             // The change left the page on the shadow range, so Reset must also move the selection
             // back to the midtones, besides clearing all three ranges.
             return d.balance_page()->range() == CColorBalance::kMidtone;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare(JobKind::Colour);
        // Both flags start at the value that fails, so a step that never runs cannot pass.
        bool changed_at_start = true, reset_at_start = false;
        Run(c.tab, {c.change, [&](CDlgEnhan& d) {
                        changed_at_start = c.at_start(d);
                        // The message is sent, not posted, so Reset has finished when the next
                        // line looks at the values.
                        d.SendMessage(WM_COMMAND, CDlgEnhan::kIdReset, 0);
                        reset_at_start = c.at_start(d);
                    }});
        EXPECT_FALSE(changed_at_start);
        EXPECT_TRUE(reset_at_start);
    }
}

TEST_F(EnhanceSamples, EnterOrEscapeInAnyPageEndsAsOk) {
    for (int tab = 0; tab < CDlgEnhan::kTabCount; ++tab) {
        for (UINT key : {static_cast<UINT>(VK_RETURN), static_cast<UINT>(VK_ESCAPE)}) {
            SCOPED_TRACE(testing::Message() << "tab " << tab << " key " << key);
            Prepare(JobKind::Colour);
            m_calls.update_all.clear();
            // Were the key to do nothing, the scripted Cancel would end it.
            EXPECT_EQ(Run(tab,
                          {[tab, key](CDlgEnhan& d) {
                              // The focus is put on the page itself, so the key arrives in the
                              // child window and must still end the dialog around it.
                              d.page(tab)->SetFocus();
                              platform::inject_key(key);
                          }},
                          IDCANCEL),
                      IDOK);
            EXPECT_EQ(m_calls.update_all, std::vector<BOOL>{1});
            // The key ended the dialog before the scripted Cancel was needed. Clearing the script
            // keeps that leftover answer out of the next tab's or key's run.
            platform::responder_clear();
        }
    }
}

TEST_F(EnhanceSamples, APickCancelledByTheMouseRestoresTheColourItStartedWith) {
    CHslAdjust tinted;
    tinted.Set(200, 40, 90);
    const struct {
        const char* what;
        std::function<void(CDlgEnhan&)> leave;
    } cases[] = {
        {"a move into the pages",
         [](CDlgEnhan& d) {
             RECT tabs{};
             // GetWindowRect gives screen coordinates, which the injected mouse move takes. The
             // target is the middle of the tab control's width, 20 pixels below its top.
             d.tabs()->GetWindowRect(&tabs);
             platform::inject_mouse_move((tabs.left + tabs.right) / 2, tabs.top + 20);
         }},
        {"a right click", [](CDlgEnhan& d) {
             const POINT p = SampleCentre(d, 1);
             platform::inject_right_click(p.x, p.y);
         }},
        {"a click outside the samples", [](CDlgEnhan& d) {
             // sample_rect is in the dialog's client coordinates and must be converted for the
             // mouse. The point lies 3 pixels right of and 4 below the corner of sample 2, just
             // outside it.
             const POINT p = Screen(d, POINT{d.sample_rect(2).right + 3, d.sample_rect(2).bottom + 4});
             platform::inject_left_click(p.x, p.y);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare(JobKind::Colour);
        // The starting values differ from a passing result: before and after are unequal, and
        // armed_value is not the neutral value, so steps that fail to run show up.
        COLORREF before = 0, after = 1;
        CHslAdjust armed_value;
        armed_value.Set(1, 1, 1);
        bool armed = false, still_picking = true;
        // Arming, leaving and looking are separate steps, so that the dialog's own loop can deal
        // with the injected mouse input before the state is read.
        Run(CDlgEnhan::kNeutralise,
            {[&](CDlgEnhan& d) {
                 d.neutralise_page()->SetHsl(tinted);
                 before = d.neutralise_page()->GetColor();
                 ClickButton(*d.neutralise_page(), QDlgNeu::kIdPick);
             },
             [&](CDlgEnhan& d) {
                 armed = d.picking();
                 // While the pick is on, the page holds the neutral value in place of the tint.
                 // The colour noted before the button was pressed is the one that must come back.
                 armed_value = d.neutralise_page()->value();
                 c.leave(d);
             },
             [&](CDlgEnhan& d) {
                 still_picking = d.picking();
                 after = d.neutralise_page()->colour();
             }});
        EXPECT_TRUE(armed);
        EXPECT_TRUE(armed_value == CHslAdjust()) << "the pick starts from no cast";
        EXPECT_FALSE(still_picking);
        EXPECT_EQ(after, before);
    }
}

TEST_F(EnhanceSamples, APickTakesThePixelAsTheSampleShowsItWithoutItsCast) {
    Prepare(JobKind::Colour);
    // Inversion is switched on so that a pick taken through the inverted tables would give a
    // different colour from the one expected here.
    m_job->SetImageInvert(1);
    COLORREF picked = 0, expected = 1;
    bool picking_after = true;
    CHslAdjust neutralise_before_pick;
    Run(CDlgEnhan::kNeutralise,
        {[&](CDlgEnhan& d) {
             // These levels bend the sample's tables, so the view's raw pixel alone is not the
             // answer. The tint that follows is the cast the pick has to leave out.
             set_level(d, 3, 200, 10, 130);
             CHslAdjust tinted;
             tinted.Set(120, 60, 80);
             d.neutralise_page()->SetHsl(tinted);
             d.RefreshSamples(0);
             ClickButton(*d.neutralise_page(), QDlgNeu::kIdPick);
         },
         [&](CDlgEnhan& d) {
             const POINT at = SampleCentre(d, 1);
             // What the pick must give: the view's pixel through the
             // sample's tables built without inversion.
             POINT client = at;
             // The mouse works in screen coordinates and PickColor in the sample's own. The point
             // goes to client coordinates first, then loses the frame's corner: client (120, 50)
             // in a frame at (100, 40) becomes (20, 10).
             d.ScreenToClient(&client);
             const RECT frame = d.sample_rect(1);
             COLORREF pixel = 0;
             // A failed ASSERT leaves only this lambda. The click is then not injected, but the
             // dialog goes on and the next step still runs.
             ASSERT_TRUE(d.view()->PickColor(platform::CPoint(client.x - frame.left, client.y - frame.top), pixel));
             // The cast is taken off a copy, so the dialog's own sample still carries it when the
             // click arrives.
             CJob reference(*d.sample(1));
             reference.GetNeutralize().Reset();
             CLkTable red(256), green(256), blue(256);
             reference.BuildRgbLuts(red, green, blue, FALSE);
             expected = RGB(*red.At(GetRValue(pixel)), *green.At(GetGValue(pixel)), *blue.At(GetBValue(pixel)));
             platform::inject_left_down(at.x, at.y);
             platform::inject_left_up(at.x, at.y);
         },
         [&](CDlgEnhan& d) {
             picked = d.neutralise_page()->colour();
             picking_after = d.picking();
         }});
    EXPECT_EQ(picked, expected);
    EXPECT_FALSE(picking_after);
}

}  // namespace
}  // namespace dialogs_test

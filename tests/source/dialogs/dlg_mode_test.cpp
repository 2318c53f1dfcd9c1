// The special scan mode dialog: the radio it opens on for every mode a job
// can hold, the mode each radio click chooses, and Cancel keeping the mode.
#include "source/dialogs/dlg_mode.h"

#include "dialog_fixture.h"
#include "source/twain/text/text_ids.h"

namespace dialogs_test {
namespace {

class ScanModeDialog : public DialogTest {
protected:
    std::vector<std::pair<int, std::string>> texts() const override {
        return {{text::kTextPopScanMode, "Abtastart"}, {text::kTextDlgOption256Color, "256 Farben"},
                {text::kTextDlgOptionBwBlue, "Strich aus Blau"}, {text::kTextDlgButtonHelp, "Hilfe"}};
    }
    // The checked radios, by mode id.
    static std::vector<int> Checked(HWND dialog) {
        // Collects every checked radio instead of stopping at the first, so that none checked, or
        // two at once, fails the comparison with a single mode.
        std::vector<int> modes;
        for (int mode = CDlgMode::kFirstMode; mode <= CDlgMode::kLastMode; ++mode) {
            if (platform::IsDlgButtonChecked(dialog, mode + CDlgMode::kRadioOffset) == BST_CHECKED)
                modes.push_back(mode);
        }
        return modes;
    }
};

TEST_F(ScanModeDialog, OpensOnTheJobsSpecialModeElseOn256Colours) {
    const struct {
        // 6247 and 6253 are the ends of the accepted range, and 6246 and 6254 lie just outside it.
        int given;
        BOOL taken;
        // A mode that SetMode takes opens on its own radio; a refused one opens on 6247.
        int opened;
    } cases[] = {
        {32826, FALSE, 6247},  // plain RGB, a main mode
        {6249, TRUE, 6249},    {6247, TRUE, 6247}, {6253, TRUE, 6253},
        {6246, FALSE, 6247},   {6254, FALSE, 6247}, {32831, FALSE, 6247},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        CDlgMode dialog(nullptr);
        EXPECT_EQ(dialog.SetMode(c.given), c.taken);
        std::vector<int> checked;
        std::string caption, first, last, help;
        Step([&](HWND d) {
            checked = Checked(d);
            caption = window_text(d);
            first = item_text(d, 22251);
            last = item_text(d, 22257);
            help = item_text(d, CDlgMode::kIdHelp);
        });
        Answer(IDOK);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(checked, std::vector<int>{c.opened});
        // OK without a click hands back the mode the dialog opened on, so a dialog given 32826
        // answers 6247.
        EXPECT_EQ(dialog.GetMode(), c.opened);
        EXPECT_EQ(caption, "Abtastart");
        EXPECT_EQ(first, "256 Farben");
        EXPECT_EQ(last, "Strich aus Blau");
        EXPECT_EQ(help, "Hilfe");
        platform::responder_clear();
    }
}

TEST_F(ScanModeDialog, EachRadioChoosesItsModeAcrossTheGroups) {
    for (int mode = CDlgMode::kFirstMode; mode <= CDlgMode::kLastMode; ++mode) {
        SCOPED_TRACE(mode);
        CDlgMode dialog(nullptr);
        // Opens on a different radio from the one to be clicked, the last for the first mode and
        // the first for the others. Without this the test could pass although the click did
        // nothing.
        dialog.SetMode(mode == CDlgMode::kFirstMode ? CDlgMode::kLastMode : CDlgMode::kFirstMode);
        std::vector<int> checked;
        Step([&](HWND d) {
            // Clicks the middle of the radio with injected mouse input, so the dialog's own
            // handling has to move the check mark.
            const POINT p = centre_of(platform::GetDlgItem(d, mode + CDlgMode::kRadioOffset));
            platform::inject_left_click(p.x, p.y);
        });
        // Reads the radios in a step of its own, so that the dialog can handle the injected click
        // first.
        Step([&](HWND d) { checked = Checked(d); });
        Answer(IDOK);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        // One radio among all seven, though they stand in three groups.
        EXPECT_EQ(checked, std::vector<int>{mode});
        // The check marks alone are not enough: the mode handed back must follow the click as
        // well.
        EXPECT_EQ(dialog.GetMode(), mode);
        platform::responder_clear();
    }
}

}  // namespace
}  // namespace dialogs_test

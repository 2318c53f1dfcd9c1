// The control window's table runs the unsharp mask, custom resolution and
// custom descreen dialogs on what the opener puts in, and hands the user's
// choice back only after OK: Cancel leaves every value as it went in. Help
// in these and the other setting dialogs asks for the opener's topic.
#include <gtest/gtest.h>

#include <functional>

#include "dialog_fixture.h"
#include "platform/ui/resources.h"
#include "source/dialogs/dialog_setting_calls.h"
#include "source/dialogs/dialog_buttons.h"
#include "source/dialogs/dlg_custom_values.h"
#include "source/dialogs/dlg_usm.h"
#include "source/twain/text/string_table.h"

namespace dialogs_test {
namespace {

// Each test queues its steps and the closing answer before it calls Run, because that call returns
// only once the dialog has been answered. What a step captures by reference is therefore checked
// after Run.
class ScanSettingCalls : public DialogTest {
protected:
    // Goes through injected mouse input, not a direct command message, so the click takes the same
    // path as a user's.
    static void Click(HWND d, int id) {
        const POINT p = centre_of(platform::GetDlgItem(d, id));
        platform::inject_left_click(p.x, p.y);
    }
};

// The dialog works on the caller's own struct, passed by reference, so both rows make the same
// edits and differ only in the answer. OK must bring back the custom filter with 175, and Cancel
// must leave the low filter with 40.
TEST_F(ScanSettingCalls, UnsharpMaskTakesBackTheFilterAndStrengthOnlyOnOk) {
    const struct {
        int answer;
        int filter, strength;
    } cases[] = {{IDOK, CDlgUSM::kFilterCustom, 175}, {IDCANCEL, CDlgUSM::kFilterLow, 40}};
    // The values are built anew for each row. Otherwise the Cancel row would start from what OK
    // had written and could not show that nothing changed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        UnsharpMaskDialogValues values;
        values.filter_id = CDlgUSM::kFilterLow;
        values.strength = 40;
        values.help_topic = 4011;
        std::string shown;
        // The field is read before the click and the typing, so shown holds the opener's strength
        // of 40 and not the typed 175.
        Step([&](HWND d) {
            shown = item_text(d, CDlgUSM::kIdEdit);
            Click(d, CDlgUSM::kIdCustom);
            type_into(d, CDlgUSM::kIdEdit, "175");
        });
        Answer(c.answer);
        EXPECT_EQ(DialogSettings().RunUnsharpMask(nullptr, values), c.answer);
        EXPECT_EQ(shown, "40");
        EXPECT_EQ(values.filter_id, c.filter);
        EXPECT_EQ(values.strength, c.strength);
        EXPECT_EQ(values.help_topic, 4011);
    }
}

// The typed 12000 is above max_resolution, so OK hands back 9600 as the third value and leaves the
// other two alone. The slot changes from 6301 to 6308 although no radio button is clicked. Cancel
// keeps 6301 and 1200.
TEST_F(ScanSettingCalls, CustomResolutionTakesBackTheSlotAndValuesOnlyOnOk) {
    const struct {
        int answer;
        int slot;
        std::array<int, 3> values;
    } cases[] = {{IDOK, 6308, {300, 600, 9600}}, {IDCANCEL, 6301, {300, 600, 1200}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        ResolutionDialogValues values;
        values.max_resolution = 9600;
        values.selected_slot = 6301;  // not a custom slot: the dialog opens on the first
        values.values = {300, 600, 1200};
        values.help_topic = 4009;
        std::string range;
        int first_checked = 0;
        // The range and the checked button are read first, since they describe the dialog as it
        // opened. Button 22172 being checked shows the fallback for a slot that is not custom.
        Step([&](HWND d) {
            range = item_text(d, CDlgDpi::kIdRangeValue);
            first_checked = static_cast<int>(platform::IsDlgButtonChecked(d, 22172));
            type_into(d, 20469, "12000");
        });
        Answer(c.answer);
        EXPECT_EQ(DialogSettings().RunCustomResolution(nullptr, values), c.answer);
        EXPECT_EQ(range, "9600 dpi");
        EXPECT_EQ(first_checked, 1);
        EXPECT_EQ(values.selected_slot, c.slot);
        EXPECT_EQ(values.values, c.values);
    }
}

// This covers the lower limit: 20 is below min_lpi, so OK hands back 35 as the second value.
// Typing there also moves the choice, from 32843 to 32842, without a click on a radio button.
TEST_F(ScanSettingCalls, CustomDescreenTakesBackTheSlotAndRulingsOnlyOnOk) {
    const struct {
        int answer;
        int slot;
        std::array<int, 3> values;
    } cases[] = {{IDOK, 32842, {85, 35, 150}}, {IDCANCEL, 32843, {85, 133, 150}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        DescreenDialogValues values;
        values.max_lpi = 400;
        values.min_lpi = 35;
        values.selected_slot = 32843;
        values.values = {85, 133, 150};
        values.help_topic = 4010;
        std::string range;
        Step([&](HWND d) {
            range = item_text(d, CDlgDscn::kIdRangeValue);
            type_into(d, 20459, "20");
        });
        Answer(c.answer);
        EXPECT_EQ(DialogSettings().RunCustomDescreen(nullptr, values), c.answer);
        EXPECT_EQ(range, "35..400 lpi");
        EXPECT_EQ(values.selected_slot, c.slot);
        EXPECT_EQ(values.values, c.values);
    }
}

// Each row opens one dialog with its own topic number and looks for the page that topic leads to.
// Topics 4009, 4010 and 4011 share one page, while 4008 and 4023 share the other.
TEST_F(ScanSettingCalls, HelpAsksForTheOpenersTopic) {
    const struct {
        const char* name;
        // The dialogs take different value structs, so each row wraps its call in a function
        // without arguments, and one loop can run them all.
        std::function<int()> run;
        const char* page;
    } cases[] = {
        {"unsharp mask",
         [] {
             UnsharpMaskDialogValues values;
             values.help_topic = 4011;
             return DialogSettings().RunUnsharpMask(nullptr, values);
         },
         "basc_ctl.htm"},
        {"custom resolution",
         [] {
             ResolutionDialogValues values;
             values.max_resolution = 9600;
             values.values = {300, 600, 1200};
             values.help_topic = 4009;
             return DialogSettings().RunCustomResolution(nullptr, values);
         },
         "basc_ctl.htm"},
        {"rotate and flip",
         [] {
             RotateFlipDialogValues values;
             values.help_topic = 4023;
             return DialogSettings().RunRotateFlip(nullptr, values);
         },
         "adv_ctl.htm"},
        {"custom descreen",
         [] {
             DescreenDialogValues values;
             values.max_lpi = 400;
             values.min_lpi = 35;
             values.values = {65, 85, 133};
             values.help_topic = 4010;
             return DialogSettings().RunCustomDescreen(nullptr, values);
         },
         "basc_ctl.htm"},
        {"special scan mode",
         [] {
             ScanModeDialogValues values;
             values.mode = 6249;
             values.help_topic = 4008;
             return DialogSettings().RunScanMode(nullptr, values);
         },
         "adv_ctl.htm"},
    };
    // The help pages are named in the data source's string table.
    size_t count = 0;
    // The table is registered for the program's instance and for a null one, so a lookup through
    // either handle finds the page names.
    const platform::StringResource* strings = ventora_string_table(&count);
    platform::register_string_table(platform::AfxGetInstanceHandle(), strings, count);
    platform::register_string_table(nullptr, strings, count);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No help is installed here: the user is told the page is missing
        // and declines to look for it.
        platform::responder_script(platform::responder_kind::kMessageBox, IDCANCEL);
        // Both message box replies are queued before run() opens the dialog, because the help
        // button is pressed while that call is still running.
        platform::responder_script(platform::responder_kind::kMessageBox, IDOK);
        Step([](HWND d) { Click(d, dialogs::kIdHelpButton); });
        Answer(IDCANCEL);
        EXPECT_EQ(c.run(), IDCANCEL);
        bool asked = false;
        // The page name may stand in a logged entry's text or in its detail, so both are searched.
        // One hit in the whole log is enough.
        for (const auto& r : platform::responder_log())
            asked = asked || r.text.find(c.page) != std::string::npos || r.detail.find(c.page) != std::string::npos;
        EXPECT_TRUE(asked);
        // The log must be emptied after each row. Several rows expect the same page, and an entry
        // left by an earlier dialog would let a later one pass without asking for help.
        platform::responder_clear();
    }
    // The string tables were registered by this test and not by the fixture, so they are dropped
    // here to keep them from later tests.
    platform::clear_string_tables();
}

}  // namespace
}  // namespace dialogs_test

// The popup menus as they are about to be shown: which items stay for a
// scanner, which are grayed for a job and an operator mode, which are
// checked.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/ui/menu.h"
#include "source/control/popup_menu_preparation.h"

namespace {

// Owns one menu loaded from the resources and destroys it with the scope. Copying is deleted
// because two owners would destroy the same handle twice.
class Loaded {
public:
    explicit Loaded(UINT id) : menu(platform::LoadMenuA(nullptr, MAKEINTRESOURCEA(id))) {}
    ~Loaded() { platform::DestroyMenu(menu); }
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;
    // The popup reached by positions from the top.
    HMENU at(std::initializer_list<int> path) const {
        // at({3, 0}) takes the popup at top position 3 and then the popup at position 0 inside it.
        // Each position must hold a submenu. The handle belongs to the loaded menu and must not
        // outlive it.
        HMENU m = menu;
        for (int p : path)
            m = platform::GetSubMenu(m, p);
        return m;
    }
    HMENU menu;
};

struct Item {
    int id;
    bool grayed;
    bool operator==(const Item& o) const { return id == o.id && grayed == o.grayed; }
};
// Lets gtest print a readable list when two item vectors differ.
std::ostream& operator<<(std::ostream& out, const Item& i) { return out << i.id << (i.grayed ? " grayed" : ""); }

// Lists one level only. A submenu has no command id and comes back as -1, a separator as 0, so the
// expected lists can name both.
std::vector<Item> items(HMENU menu) {
    std::vector<Item> out;
    for (int i = 0; i < platform::GetMenuItemCount(menu); ++i)
        out.push_back({static_cast<int>(platform::GetMenuItemID(menu, i)),
                       (platform::GetMenuState(menu, i, MF_BYPOSITION) & MF_GRAYED) != 0});
    return out;
}

// Lookup by command also searches nested submenus, so ids inside a popup can be asked for from its
// parent. An id that is not in the menu gives 0xFFFFFFFF, for which both helpers answer true; use
// them for items known to be present.
bool grayed(HMENU menu, int id) { return (platform::GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; }
bool checked(HMENU menu, int id) { return (platform::GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0; }

// The buffer starts zeroed, so an item without text gives an empty string. Text beyond 127
// characters is cut.
std::string text(HMENU menu, int id) {
    char t[128] = {};
    platform::GetMenuStringA(menu, id, t, sizeof t, MF_BYCOMMAND);
    return t;
}

// Both ends are included, and every id in the range should exist in the menu, since an absent one
// reads as grayed.
std::set<int> grayed_of(HMENU menu, int first, int last) {
    std::set<int> out;
    for (int id = first; id <= last; ++id)
        if (grayed(menu, id))
            out.insert(id);
    return out;
}

// GetMenuItemID's answer for an item that opens a submenu, once cast to int.
constexpr int kPopup = -1;

TEST(OriginalMenu, KeepsWhatTheScannerOffers) {
    struct Case {
        const char* scanner;
        bool feeder, transparency, negative, strip;
        std::vector<Item> shown;
    };
    // Without a feeder 32812 goes. Without holders everything after the first separator goes,
    // while that separator stays as long as there is a transparency unit. Original 32810 survives
    // in every row, which is why it can be the checked one throughout.
    const Case cases[] = {
        {"everything", true, true, true, true,
         {{32810, false}, {32811, false}, {32812, false}, {kPopup, false}, {0, false}, {32818, false},
          {32819, false}, {0, false}, {32820, false}, {kPopup, false}}},
        {"holders, no feeder", false, true, true, true,
         {{32810, false}, {32811, false}, {kPopup, false}, {0, false}, {32818, false}, {32819, false}, {0, false},
          {32820, false}, {kPopup, false}}},
        {"transparency unit and feeder, no holders", true, true, false, false,
         {{32810, false}, {32811, false}, {32812, false}, {kPopup, false}, {0, false}}},
        {"transparency unit only", false, true, false, false,
         {{32810, false}, {32811, false}, {kPopup, false}, {0, false}}},
        // Without a transparency unit its row turns into a blank grayed one,
        // and the trailing deletions then take the feeder with the rest.
        {"feeder only", true, false, false, false, {{32810, false}, {0, true}}},
        {"flatbed only", false, false, false, false, {{32810, false}}},
    };
    for (const Case& c : cases) {
        // Loaded anew for each row because preparing deletes items, and a deleted row would be
        // absent for the next scanner.
        Loaded main(338);
        HMENU original = main.at({3, 0});
        OriginalMenuFacts facts;
        facts.feeder = c.feeder;
        facts.transparency_unit = c.transparency;
        facts.negative_holder = c.negative;
        facts.strip_holder = c.strip;
        facts.original = 32810;
        PrepareOriginalMenu(original, facts);
        EXPECT_EQ(items(original), c.shown) << c.scanner;
        EXPECT_TRUE(checked(original, 32810)) << c.scanner;
    }
}

TEST(OriginalMenu, GraysWhatTheModeOrTheJobRefuses) {
    struct Case {
        const char* job;
        bool panel;
        bool few_colours;
        std::set<int> refused;
        int original;
        std::set<int> grayed;
    };
    // The ten negative originals, in two runs on either side of 32818 to 32820. Some sit in nested
    // popups and are still found by id.
    const std::set<int> negatives = {32813, 32814, 32815, 32816, 32817, 32821, 32822, 32823, 32824, 32825};
    // Two causes gray an item: too few colours takes all the negatives, and a refusal takes just
    // the named id. With no panel neither counts, even when both are given. The refused holder
    // 32819 is the current original too and must be grayed and checked at once.
    const Case cases[] = {
        {"colour job, all allowed", true, false, {}, 32815, {}},
        {"line-art job", true, true, {}, 32810, negatives},
        {"holders refused", true, false, {32819, 32821, 32825}, 32819, {32819, 32821, 32825}},
        {"no panel: nothing grayed", false, true, {32819}, 32818, {}},
    };
    for (const Case& c : cases) {
        Loaded main(338);
        HMENU original = main.at({3, 0});
        OriginalMenuFacts facts;
        // Everything is offered here, so no item is deleted and each id from 32810 to 32825 is
        // there to be tested.
        facts.feeder = facts.transparency_unit = facts.negative_holder = facts.strip_holder = true;
        facts.panel_exists = c.panel;
        facts.few_colours = c.few_colours;
        facts.allowed = [&c](int id) { return c.refused.count(id) == 0; };
        facts.original = c.original;
        PrepareOriginalMenu(original, facts);
        EXPECT_EQ(grayed_of(original, 32810, 32825), c.grayed) << c.job;
        EXPECT_TRUE(checked(original, c.original)) << c.job;
    }
}

TEST(ScanModeMenu, GraysByOperatorModeAndNegative) {
    const std::set<int> all = {32826, 32827, 32828, 32829, 32830, 32831, 32832, 32833, 32834, 32835};
    struct Case {
        const char* mode;
        std::set<int> allowed;
        bool negative;
        std::set<int> grayed;
    };
    // An item is grayed when the operator mode does not allow it; a negative original also takes
    // 32831 and 32835. Full control allows four modes, and a negative leaves 32826 and 32830 of
    // them. In the separation row those two are already refused, so the negative adds nothing.
    const Case cases[] = {
        {"full control", {32826, 32830, 32831, 32835}, false, {32827, 32828, 32829, 32832, 32833, 32834}},
        {"full control, negative", {32826, 32830, 32831, 32835}, true,
         {32827, 32828, 32829, 32831, 32832, 32833, 32834, 32835}},
        {"colour match", {32826, 32827, 32828, 32829}, false, {32830, 32831, 32832, 32833, 32834, 32835}},
        {"separation, negative", {32826, 32827, 32830, 32832, 32833, 32834}, true, {32828, 32829, 32831, 32835}},
    };
    for (const Case& c : cases) {
        Loaded main(338);
        HMENU modes = main.at({3, 1});
        PrepareScanModeMenu(modes, {[&c](int id) { return c.allowed.count(id) != 0; }, c.negative, 32826});
        EXPECT_EQ(grayed_of(modes, 32826, 32835), c.grayed) << c.mode;
        EXPECT_TRUE(checked(modes, 32826)) << c.mode;
    }
}

TEST(DescreenAndFilterMenus, FollowTheJob) {
    {
        Loaded main(338);
        HMENU descreen = main.at({3, 2});
        DescreenMenuFacts facts;
        // The three custom values label items 32841, 32842 and 32843 in that order, each followed
        // by the unit text: 120 becomes "120 lpi".
        facts.custom_lpi[0] = 120;
        facts.custom_lpi[1] = 150;
        facts.custom_lpi[2] = 65;
        facts.lpi = "lpi";
        facts.descreen = 32842;
        PrepareDescreenMenu(descreen, facts);
        EXPECT_EQ(text(descreen, 32841), "120 lpi");
        EXPECT_EQ(text(descreen, 32843), "65 lpi");
        EXPECT_TRUE(checked(descreen, 32842));
        EXPECT_TRUE(grayed_of(descreen, 32836, 32843).empty());
        // The same menu is prepared a second time, as for a later showing. Line art must now gray
        // all eight items, 32836 to 32843, that were open a moment ago.
        facts.line_art = true;
        PrepareDescreenMenu(descreen, facts);
        EXPECT_EQ(grayed_of(descreen, 32836, 32843).size(), 8u);
    }
    struct Case {
        bool closed;
        int filter;
        std::set<int> checked_ids;
    };
    // Presets 6491 and 6493 have no item in this menu's range, so their check goes to 32849. When
    // the filter is closed all six items are grayed and none is checked, although the job still
    // holds 32845.
    const Case cases[] = {
        {false, 32845, {32845}},
        {false, 6491, {32849}},  // an unsharp-mask preset checks the unsharp item
        {false, 6493, {32849}},
        {true, 32845, {}},
    };
    for (const Case& c : cases) {
        Loaded main(338);
        HMENU filter = main.at({3, 3});
        PrepareFilterMenu(filter, {c.closed, c.filter});
        std::set<int> now;
        for (int id = 32844; id <= 32849; ++id)
            if (checked(filter, id))
                now.insert(id);
        EXPECT_EQ(now, c.checked_ids) << c.filter;
        EXPECT_EQ(grayed_of(filter, 32844, 32849).size(), c.closed ? 6u : 0u) << c.filter;
    }
}

TEST(SettingMenu, MoreBitsItemFollowsTheJobAndTheMode) {
    struct Count {
        bool colour, grey;
        int maximum, count;
    };
    // A maximum of 16 counts as 14 bits per channel: colour has three channels and gives 42, grey
    // has one and gives 14. With neither flag a maximum of 12 stays 12.
    for (const Count& c : {Count{true, false, 16, 42}, Count{false, true, 16, 14}, Count{false, false, 12, 12}})
        EXPECT_EQ(MoreBitsCount(c.colour, c.grey, c.maximum), c.count);

    struct Case {
        const char* job;
        MoreBitsFacts facts;
        bool checked, enabled;
    };
    // Read against the row names, the six flags are scanner able, setting on, job able, full
    // control, match and CMYK. A job that cannot use the extra bits keeps its check but is
    // disabled. A scanner that cannot, separation, and CMYK in match lose the check as well.
    const Case cases[] = {
        {"full control, on", {true, true, true, true, false, false}, true, true},
        {"full control, off but able", {true, false, true, true, false, false}, false, true},
        {"match, RGB", {true, true, true, false, true, false}, true, true},
        {"match, CMYK", {true, true, true, false, true, true}, false, false},
        {"separation", {true, true, true, false, false, false}, false, false},
        {"job cannot", {true, true, false, true, false, false}, true, false},
        {"scanner cannot", {false, true, true, true, false, false}, false, false},
    };
    for (const Case& c : cases) {
        const MoreBitsState state = MoreBitsItemState(c.facts);
        EXPECT_EQ(state.checked, c.checked) << c.job;
        EXPECT_EQ(state.enabled, c.enabled) << c.job;
    }

    Loaded main(338);
    HMENU setting = main.at({0});
    SettingMenuFacts facts;
    facts.more_bits_format = "%d-Bit Scan";
    // Grey at 16 gives 14, which the format turns into "14-Bit Scan" below.
    facts.more_bits_count = MoreBitsCount(false, true, 16);
    facts.more_bits_checked = true;
    facts.more_bits_enabled = true;
    facts.area_width = 10000;
    facts.area_height = 20000;
    facts.preview_size = 32785;
    facts.unit = 1033;
    PrepareSettingMenu(setting, facts);
    EXPECT_EQ(text(setting, 32779), "14-Bit Scan");
    EXPECT_TRUE(checked(setting, 32779));
    // All ones is the answer for an item that does not exist, so this proves 32778 was deleted and
    // not merely grayed.
    EXPECT_EQ(platform::GetMenuState(setting, 32778, MF_BYCOMMAND), 0xFFFFFFFFu);
    // Monitor gamma went with the separator before it: reset, separator, more bits.
    EXPECT_EQ(platform::GetMenuItemID(setting, 5), 32776u);
    EXPECT_EQ(platform::GetMenuItemID(setting, 6), 0u);
    EXPECT_EQ(platform::GetMenuItemID(setting, 7), 32779u);
    EXPECT_TRUE(checked(setting, 1033));
}

TEST(SettingMenu, PreviewSizesFitTheScanArea) {
    struct Case {
        const char* area;
        int width, height;
        bool holder;
        int preview_size;
        std::set<int> grayed;
        int checked;
    };
    // The A3 rows fix the limits. Height 19842 passes and 19841 fails, with no slack. Width passes
    // down to 13631, which is 400 below the 14031 of the last A3 row, and fails at 13630. A chosen
    // size that does not fit hands its check to 32788. A holder original grays all nine items and
    // checks none.
    const Case cases[] = {
        {"10000 x 20000", 10000, 20000, false, 32785, {32783, 32784, 32786}, 32785},
        {"Letter too big: custom", 10000, 20000, false, 32783, {32783, 32784, 32786}, 32788},
        {"A3 within the tolerance", 13631, 19842, false, 32786, {}, 32786},
        {"A3 just outside it", 13630, 19842, false, 32786, {32786}, 32788},
        {"A3 too short", 14031, 19841, false, 32786, {32786}, 32788},
        {"holder original", 20000, 20000, true, 32785, {32780, 32781, 32782, 32783, 32784, 32785, 32786, 32787, 32788}, 0},
    };
    for (const Case& c : cases) {
        Loaded main(338);
        HMENU setting = main.at({0});
        SettingMenuFacts facts;
        facts.more_bits_format = "%d";
        facts.holder_original = c.holder;
        facts.area_width = c.width;
        facts.area_height = c.height;
        facts.preview_size = c.preview_size;
        facts.unit = 1031;
        PrepareSettingMenu(setting, facts);
        EXPECT_EQ(grayed_of(setting, 32780, 32788), c.grayed) << c.area;
        std::set<int> now;
        for (int id = 32780; id <= 32788; ++id)
            if (checked(setting, id))
                now.insert(id);
        // A zero in the table means that no size may be checked. Collecting the whole range also
        // catches a second check left beside the right one.
        EXPECT_EQ(now, c.checked == 0 ? std::set<int>{} : std::set<int>{c.checked}) << c.area;
    }
}

TEST(SettingMenu, UnitCheckMovesBetweenShowings) {
    Loaded main(338);
    HMENU setting = main.at({0});
    SettingMenuFacts facts;
    facts.more_bits_format = "%d";
    facts.unit = 1032;
    // The return value is the unit now checked. The caller keeps it and passes it back as
    // previous_unit, which tells the next call which check to remove: here 1032 is cleared when
    // 1034 is set. Both calls must use the same loaded menu for this to show.
    const int first = PrepareSettingMenu(setting, facts);
    facts.unit = 1034;
    facts.previous_unit = first;
    EXPECT_EQ(PrepareSettingMenu(setting, facts), 1034);
    EXPECT_FALSE(checked(setting, 1032));
    EXPECT_TRUE(checked(setting, 1034));
}

TEST(SmallMenus, FrameInfoWindowsAndUnit) {
    struct FrameCase {
        bool to_file;
        int jobs;
        std::set<int> grayed;
    };
    // The two conditions are independent: 32802 needs output to a file and 32804 needs more than
    // one job. With neither, both are grayed.
    for (const FrameCase& c : {FrameCase{true, 2, {}}, FrameCase{false, 2, {32802}}, FrameCase{true, 1, {32804}},
                               FrameCase{false, 1, {32802, 32804}}}) {
        Loaded main(338);
        HMENU frame = main.at({1});
        PrepareFrameMenu(frame, {c.to_file, c.jobs});
        EXPECT_EQ(grayed_of(frame, 32800, 32804), c.grayed) << c.to_file << c.jobs;
    }
    for (bool ruler : {false, true}) {
        Loaded main(338);
        HMENU info = main.at({2});
        PrepareInfoMenu(info, ruler, "Show Ruler", "Hide Ruler");
        EXPECT_EQ(checked(info, 32808), ruler);
        // The text names what choosing the item will do, so a visible ruler is checked and reads
        // "Hide Ruler".
        EXPECT_EQ(text(info, 32808), ruler ? "Hide Ruler" : "Show Ruler");
    }
    {
        Loaded main(338);
        HMENU windows = main.at({4});
        // Checked beforehand so that an item left alone can be told from one that was cleared. A
        // state of 0 must not touch it, while 1 clears a check and 2 sets it.
        platform::CheckMenuItem(windows, 32853, MF_BYCOMMAND | MF_CHECKED);
        PrepareWindowsMenu(windows, {2, 1, 0});  // panel shown, list hidden, no info window
        EXPECT_TRUE(checked(windows, 32851));
        EXPECT_FALSE(checked(windows, 32852));
        EXPECT_TRUE(checked(windows, 32853));  // left as it was
    }
    Loaded units(340);
    HMENU unit = units.at({0});
    // A different unit is checked first, so the result shows that the old check is removed and
    // 32869 alone remains.
    platform::CheckMenuItem(unit, 32863, MF_BYCOMMAND | MF_CHECKED);
    PrepareUnitMenu(unit, 32869);
    std::set<int> now;
    for (int id = 32863; id <= 32869; ++id)
        if (checked(unit, id))
            now.insert(id);
    EXPECT_EQ(now, std::set<int>{32869});
}

}  // namespace

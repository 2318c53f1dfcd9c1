// Menus loaded from the generated menu resources, and the template reader
// on hand-made and damaged bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/menu.h"

using namespace platform;

namespace {

// Compares loaded menus with expected lists of command ids, one level at a time. A level is
// flattened in position order, where a popup shows as -1 and a separator as 0, so one vector
// checks ids, order and nesting points together. The tests then step into each -1 by its position
// to check the level below. The template tests skip the generated resources and feed the reader
// bytes of their own, either directly or registered under a module handle.
std::vector<int> ids(HMENU menu) {
    std::vector<int> out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        out.push_back(static_cast<int>(GetMenuItemID(menu, i)));
    return out;
}

// Popups have no id to be found by, so the text is looked up by position. The ampersand that marks
// the access key is part of the text returned.
std::string text_at(HMENU menu, int position) {
    char buffer[64];
    GetMenuStringA(menu, static_cast<UINT>(position), buffer, sizeof buffer, MF_BYPOSITION);
    return buffer;
}

// Owns the loaded menu for the length of a scope. Destroying it takes its popups along, so handles
// got through GetSubMenu must neither be destroyed separately nor used afterwards. The handle is
// null if the id has no menu.
struct Loaded {
    explicit Loaded(UINT id) : menu(LoadMenuA(nullptr, MAKEINTRESOURCEA(id))) {}
    ~Loaded() { DestroyMenu(menu); }
    HMENU menu;
};

TEST(MenuResources, TheMainMenuHoldsItsSixPopupsWithTheirCommands) {
    Loaded main(338);
    ASSERT_NE(main.menu, nullptr);
    // The round brackets matter: they make six elements of -1, where braces would make the two
    // elements 6 and -1.
    EXPECT_EQ(ids(main.menu), (std::vector<int>(6, -1)));
    const char* captions[] = {"&Setting", "&Frame", "&Info", "I&mage", "&Windows", "&Help"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(text_at(main.menu, i), captions[i]);
    HMENU setting = GetSubMenu(main.menu, 0);
    EXPECT_EQ(ids(setting), (std::vector<int>{32771, 32772, 32773, 32774, 32775, 32776, 0, 32778, 0, 32779, 0,
                                              -1, -1, 0, 32795, 32796, 32797, 32798, 0, 401, 0, 32799}));
    // The unit popup is at position 12 of the Setting popup.
    EXPECT_EQ(ids(GetSubMenu(setting, 12)), (std::vector<int>{1031, 1032, 1033, 1034, 1035, 1036}));
    EXPECT_EQ(ids(GetSubMenu(setting, 11)),
              (std::vector<int>{32780, 32781, 32782, 32783, 32784, 32785, 32786, 32787, 0, 32788}));
    EXPECT_EQ(ids(GetSubMenu(main.menu, 1)), (std::vector<int>{32800, 0, 32801, 32802, 32803, 32804}));
    EXPECT_EQ(ids(GetSubMenu(main.menu, 2)), (std::vector<int>{32807, 32808}));
    HMENU image = GetSubMenu(main.menu, 3);
    EXPECT_EQ(ids(image), (std::vector<int>(4, -1)));
    HMENU original = GetSubMenu(image, 0);
    // The two popups in this list are at positions 3 and 9, which are the indexes used below.
    EXPECT_EQ(ids(original), (std::vector<int>{32810, 32811, 32812, -1, 0, 32818, 32819, 0, 32820, -1}));
    EXPECT_EQ(ids(GetSubMenu(original, 3)), (std::vector<int>{32813, 0, 32814, 32815, 32816, 32817}));
    EXPECT_EQ(ids(GetSubMenu(original, 9)), (std::vector<int>{32821, 0, 32822, 32823, 32824, 32825}));
    EXPECT_EQ(ids(GetSubMenu(image, 1)),
              (std::vector<int>{32826, 32827, 32828, 32829, 32830, 32831, 0, 32832, 32833, 32834, 0, 32835}));
    EXPECT_EQ(ids(GetSubMenu(image, 2)),
              (std::vector<int>{32836, 32837, 32838, 32839, 0, 32840, 32841, 32842, 32843}));
    EXPECT_EQ(ids(GetSubMenu(image, 3)), (std::vector<int>{32844, 32845, 32846, 32847, 32848, 0, 32849}));
    EXPECT_EQ(ids(GetSubMenu(main.menu, 4)),
              (std::vector<int>{32851, 32852, 32853, 0, 32854, 32855, 0, 32856, 32857}));
    EXPECT_EQ(ids(GetSubMenu(main.menu, 5)), (std::vector<int>{32806, 0, 32809}));
}

TEST(MenuResources, ThePickerUnitAndResolutionMenus) {
    struct Case { UINT id; std::vector<int> popup; };
    const Case cases[] = {
        {339, {32858, 32859, 32860, 32861, 32862}},
        {340, {32863, 32864, 32865, 32866, 32867, 32868, 32869}},
        {398, {-1, 6291, 6292, 6293, 6294, 6295, 6296, 6297, 6298, 6299, 6300, 6301, 6302, 6303, 0, 6305, 6306,
               6307, 6308}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Loaded loaded(c.id);
        // These resources wrap their items in a single top-level popup, so the list to compare is
        // one level down.
        ASSERT_EQ(GetMenuItemCount(loaded.menu), 1);
        EXPECT_EQ(ids(GetSubMenu(loaded.menu, 0)), c.popup);
    }
    Loaded resolution(398);
    // The first entry of this popup is a -1, a submenu of its own that holds one item.
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(GetSubMenu(resolution.menu, 0), 0)), 1);  // the placeholder
    // Each load is a menu of its own.
    Loaded again(398);
    // Separate handles are needed because both objects destroy their menu at the end of the test.
    EXPECT_NE(again.menu, resolution.menu);
    // An id without a resource gives null rather than an empty menu.
    EXPECT_EQ(LoadMenuA(nullptr, MAKEINTRESOURCEA(4242)), nullptr);
}

TEST(MenuTemplates, TheReaderTakesFlagsTextsAndLevels) {
    // Header; popup "P" (grayed) holding item 7 "a" (checked) and the last
    // item 0 "" (a separator); then the last top item 9 "b".
    const unsigned char bytes[] = {
        0, 0, 0, 0,                                // version, offset
        0x11, 0, 'P', 0, 0, 0,                     // MF_POPUP | MF_GRAYED, "P"
        0x08, 0, 7, 0, 'a', 0, 0, 0,               // MF_CHECKED, 7, "a"
        0x80, 0, 0, 0, 0, 0,                       // MF_END, 0, "" (separator)
        0x80, 0, 9, 0, 'b', 0, 0, 0,               // MF_END, 9, "b"
    };
    // Values are 16-bit words with the low byte first, and texts end with a zero word. A popup
    // entry has no id word, so its text follows the flags directly. The first MF_END closes the
    // popup and the second closes the top level.
    HMENU menu = LoadMenuIndirectA(bytes);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ids(menu), (std::vector<int>{-1, 9}));
    // For a popup the high byte of the state holds its item count, two here, so it is masked off
    // before the flags are compared.
    EXPECT_EQ(GetMenuState(menu, 0, MF_BYPOSITION) & 0xFF, static_cast<UINT>(MF_POPUP | MF_GRAYED));
    HMENU popup = GetSubMenu(menu, 0);
    EXPECT_EQ(ids(popup), (std::vector<int>{7, 0}));
    EXPECT_EQ(GetMenuState(popup, 7, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
    // The template marks this entry with MF_END alone; its zero id and empty text make it a
    // separator. The end mark must not show up in the item's state.
    EXPECT_EQ(GetMenuState(popup, 1, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(text_at(menu, 1), "b");
    DestroyMenu(menu);
}

TEST(MenuTemplates, DamagedResourcesLoadNothing) {
    struct Case { const char* fault; std::vector<unsigned char> bytes; };
    // The header is two words, version and offset, and most cases keep it valid so that the reader
    // gets as far as the named fault. In the last two the data stops where another item must
    // follow: no MF_END was seen, or a popup was opened with nothing in it.
    const Case cases[] = {
        {"no header", {0, 0}},
        {"wrong version", {1, 0, 0, 0, 0x80, 0, 1, 0, 0, 0}},
        {"offset past the end", {0, 0, 40, 0, 0x80, 0, 1, 0, 0, 0}},
        {"text without its end", {0, 0, 0, 0, 0x80, 0, 1, 0, 'a', 0}},
        {"no last item", {0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {"popup without items", {0, 0, 0, 0, 0x90, 0, 'p', 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // The entry is of type 4, the menu resource type, under the name 77 that LoadMenuA asks
        // for.
        const BinaryResource table[] = {{4, 77, c.bytes.data(), c.bytes.size()}};
        // A made-up module value keeps these entries apart from the menus that the other tests
        // load through a null module.
        const HINSTANCE module = reinterpret_cast<HINSTANCE>(0x7777);
        register_resources(module, table, 1);
        EXPECT_EQ(LoadMenuA(module, MAKEINTRESOURCEA(77)), nullptr);
        // The table lives for one pass of the loop, so the module gets an empty one before it goes
        // out of scope. The next case uses the same module and name again.
        register_resources(module, nullptr, 0);
    }
}

}  // namespace

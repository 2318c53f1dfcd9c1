// The menu texts: each command's text id, the popups' captions, that the
// table's keys are the string table's names for its ids, and a menu
// translated into the localised texts.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/afx.h"
#include "platform/ui/menu.h"
#include "source/control/menu_text_table.h"
#include "source/control/ventora_control.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/string_table.h"
#include "source_fixture.h"

namespace twain_test {
namespace {

TEST(MenuTexts, CommandsAndPopupsFindTheirTextIds) {
    struct Case {
        int command;
        int text_id;
    };
    const Case commands[] = {
        {1033, 20063}, {32865, 20063},  // the two unit sets share their texts
        {6273, 20236}, {6280, 20236},   // and the two negative groups
        {32813, 20238}, {32821, 20238}, {32825, 20246},
        {6000, 20020}, {401, 20085},    // the first row and the last
        {6306, 10030}, {6437, 10093},   // ids without a key
        {32799, 22015}, {32835, 20210},
        {99999, 0}, {0, 0}, {-1, 0},    // none, and never the end mark
    };
    for (const Case& c : commands)
        EXPECT_EQ(QVgVentoraControl::MenuTextIdFromCommand(c.command), c.text_id) << c.command;
    const Case popups[] = {{32826, 6240}, {32827, 0}, {1031, 6030}, {6521, 6520}, {32844, 6480}, {0, 0}};
    for (const Case& c : popups)
        EXPECT_EQ(QVgVentoraControl::PopupTextIdFromFirstCommand(c.command), c.text_id) << c.command;
}

TEST(MenuTexts, EachKeyIsTheStringTablesNameForItsId) {
    size_t count = 0;
    const platform::StringResource* strings = ventora_string_table(&count);
    std::map<int, std::string> names;
    for (size_t i = 0; i < count; ++i)
        names[static_cast<int>(strings[i].id)] = strings[i].text;
    int rows = 0;
    int keyed = 0;
    std::set<int> commands;
    for (const MenuCommandText* row = MenuCommandTextTable(); row->command != -1; ++row) {
        ++rows;
        commands.insert(row->command);
        if (row->key == nullptr)
            continue;
        ++keyed;
        ASSERT_EQ(names.count(row->text_id), 1u) << row->command;
        EXPECT_EQ(names[row->text_id], row->key) << row->command;
    }
    EXPECT_EQ(rows, 156);
    EXPECT_EQ(keyed, 156 - 19);  // the fixed resolutions and rulings have none
    // Every popup caption is itself a command of the table, and so is the
    // first command it is found by.
    int popups = 0;
    for (const PopupCaption* row = PopupCaptionTable(); row->first_command != 0; ++row) {
        ++popups;
        EXPECT_EQ(commands.count(row->text_id), 1u) << row->text_id;
        EXPECT_EQ(commands.count(row->first_command), 1u) << row->first_command;
    }
    EXPECT_EQ(popups, 9);
}

class MenuTranslation : public SourceFixture {};

TEST_F(MenuTranslation, ItemsAndPopupsTakeTheLocalisedTextsAndLoseTheirState) {
    RegisterFakes();
    Load();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    HMENU bar = platform::CreateMenu();
    HMENU modes = platform::CreatePopupMenu();
    platform::AppendMenuA(modes, MF_STRING | MF_CHECKED, 32826, "rgb");
    platform::AppendMenuA(modes, MF_SEPARATOR, 0, nullptr);
    platform::AppendMenuA(modes, MF_STRING | MF_GRAYED, 32830, "grey");
    platform::AppendMenuA(modes, MF_STRING, 12345, "mine");
    platform::AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(modes), "modes");
    GetControlWindow()->TranslateMenu(bar);

    CLocalizer texts;
    auto text_of = [](HMENU menu, UINT position) {
        char text[128] = {};
        platform::GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
        return std::string(text);
    };
    EXPECT_EQ(text_of(bar, 0), texts.GetText(20205));  // the caption of 6240
    EXPECT_EQ(platform::GetSubMenu(bar, 0), modes);
    EXPECT_EQ(text_of(modes, 0), texts.GetText(20201));
    EXPECT_EQ(platform::GetMenuState(modes, 0, MF_BYPOSITION) & MF_CHECKED, 0u);
    EXPECT_EQ(platform::GetMenuItemID(modes, 1), 0u);
    EXPECT_EQ(text_of(modes, 2), texts.GetText(20203));
    EXPECT_EQ(platform::GetMenuState(modes, 2, MF_BYPOSITION) & MF_GRAYED, 0u);
    EXPECT_EQ(text_of(modes, 3), "mine");
    EXPECT_FALSE(texts.GetText(20205).empty());
    platform::DestroyMenu(bar);
}

std::string item_text(HMENU menu, int position) {
    char text[128] = {};
    platform::GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return text;
}

// The localised text of a text id, empty for none.
std::string localised(int text_id) {
    std::string text;
    if (text_id <= 0 || !CLocalizer().Lookup(text_id, text))
        return {};
    return text;
}

struct SeenItem {
    HMENU menu;
    int position;
    UINT id;
    std::string text;
    // The caption's text id for a popup, the command's for an item.
    int text_id;
};

// Every item of menu and its submenus, checked and grayed where it can be.
void collect(HMENU menu, std::vector<SeenItem>& out) {
    for (int position = 0; position < platform::GetMenuItemCount(menu); ++position) {
        const UINT id = platform::GetMenuItemID(menu, position);
        if (id == 0)
            continue;
        HMENU sub = platform::GetSubMenu(menu, position);
        int text_id = 0;
        if (sub != nullptr) {
            const int first = static_cast<int>(platform::GetMenuItemID(sub, 0));
            text_id = QVgVentoraControl::MenuTextIdFromCommand(QVgVentoraControl::PopupTextIdFromFirstCommand(first));
        } else {
            text_id = QVgVentoraControl::MenuTextIdFromCommand(static_cast<int>(id));
            platform::CheckMenuItem(menu, static_cast<UINT>(position), MF_BYPOSITION | MF_CHECKED);
            platform::EnableMenuItem(menu, static_cast<UINT>(position), MF_BYPOSITION | MF_GRAYED);
        }
        out.push_back({menu, position, id, item_text(menu, position), text_id});
        if (sub != nullptr)
            collect(sub, out);
    }
}

TEST_F(MenuTranslation, TheMainMenuTakesEveryTextTheTableGivesAndKeepsTheRest) {
    RegisterFakes();
    Load();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    HMENU main = platform::LoadMenuA(platform::AfxGetInstanceHandle(), MAKEINTRESOURCEA(338));
    ASSERT_NE(main, nullptr);
    std::vector<SeenItem> items;
    collect(main, items);
    ASSERT_EQ(QVgVentoraControl::TranslateMenuItems(main), 1);
    int translated = 0, kept = 0;
    for (const SeenItem& item : items) {
        SCOPED_TRACE(testing::Message() << item.id << " " << item.text);
        const std::string text = localised(item.text_id);
        const UINT state = platform::GetMenuState(item.menu, static_cast<UINT>(item.position), MF_BYPOSITION);
        const bool popup = item.id == static_cast<UINT>(-1);
        if (!text.empty()) {
            ++translated;
            EXPECT_EQ(item_text(item.menu, item.position), text);
            EXPECT_EQ(state & (MF_CHECKED | MF_GRAYED), 0u);
        } else {
            ++kept;
            EXPECT_EQ(item_text(item.menu, item.position), item.text);
            if (!popup) {
                EXPECT_EQ(state & (MF_CHECKED | MF_GRAYED), static_cast<UINT>(MF_CHECKED | MF_GRAYED));
            }
        }
        // A popup keeps opening the submenu it had.
        if (popup) {
            EXPECT_NE(platform::GetSubMenu(item.menu, item.position), nullptr);
        }
    }
    EXPECT_GT(translated, 20);
    EXPECT_GT(kept, 0);
    platform::DestroyMenu(main);

    // An item that reads as a popup but opens nothing ends the translation
    // there: what came before it is translated, what follows is not.
    HMENU menu = platform::CreatePopupMenu();
    platform::AppendMenuA(menu, MF_STRING, 32826, "rgb");
    platform::AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(static_cast<UINT>(-1)), "no submenu");
    platform::AppendMenuA(menu, MF_STRING, 32830, "grey");
    EXPECT_EQ(QVgVentoraControl::TranslateMenuItems(menu), 0);
    EXPECT_EQ(item_text(menu, 0), localised(20201));
    EXPECT_EQ(item_text(menu, 2), "grey");
    platform::DestroyMenu(menu);
}

}  // namespace
}  // namespace twain_test

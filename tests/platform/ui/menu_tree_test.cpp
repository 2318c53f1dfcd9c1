// The menu calls on the item tree: building, state, lookups by position
// and by command, ownership of submenus, and the CMenu wrapper.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/afx.h"
#include "platform/ui/menu.h"

using namespace platform;

namespace {

std::string text_at(HMENU menu, UINT item, UINT flags) {
    char buffer[64];
    GetMenuStringA(menu, item, buffer, sizeof buffer, flags);
    return buffer;
}

// The ids of a menu's items, -1 for popups and 0 for separators.
std::vector<int> ids(HMENU menu) {
    std::vector<int> out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        out.push_back(static_cast<int>(GetMenuItemID(menu, i)));
    return out;
}

class MenuTree : public testing::Test {
protected:
    void SetUp() override {
        sub = CreatePopupMenu();
        AppendMenuA(sub, MF_STRING, 21, "Inner");
        AppendMenuA(sub, MF_STRING, 22, "Second");
        menu = CreatePopupMenu();
        AppendMenuA(menu, MF_STRING, 11, "&First");
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&Sub");
        AppendMenuA(menu, MF_STRING | MF_CHECKED, 12, "Last");
    }
    void TearDown() override { DestroyMenu(menu); }
    HMENU menu = nullptr;
    HMENU sub = nullptr;
};

TEST_F(MenuTree, ItemsKeepTheirPositionsIdsTextsAndState) {
    EXPECT_EQ(ids(menu), (std::vector<int>{11, 0, -1, 12}));
    EXPECT_EQ(GetSubMenu(menu, 2), sub);
    EXPECT_EQ(GetSubMenu(menu, 0), nullptr);
    EXPECT_EQ(text_at(menu, 0, MF_BYPOSITION), "&First");
    EXPECT_EQ(text_at(menu, 21, MF_BYCOMMAND), "Inner");  // commands are found in submenus
    EXPECT_EQ(GetMenuStringA(menu, 11, nullptr, 0, MF_BYCOMMAND), 6);
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(GetMenuState(menu, 2, MF_BYPOSITION), (2u << 8) | MF_POPUP);  // two items below it
    EXPECT_EQ(GetMenuState(menu, 12, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(GetMenuState(menu, 99, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_EQ(GetMenuItemID(menu, 9), static_cast<UINT>(-1));
    EXPECT_EQ(GetMenuItemCount(reinterpret_cast<HMENU>(0x1234)), -1);
}

TEST_F(MenuTree, CheckAndEnableAnswerThePreviousState) {
    EXPECT_EQ(CheckMenuItem(menu, 11, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(CheckMenuItem(menu, 0, MF_BYPOSITION | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(menu, 22, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(GetMenuState(sub, 1, MF_BYPOSITION), static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(EnableMenuItem(menu, 12, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(menu, 12, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(CheckMenuItem(menu, 77, MF_BYCOMMAND), static_cast<DWORD>(-1));
    EXPECT_EQ(EnableMenuItem(menu, 77, MF_BYCOMMAND), -1);
    // The state bits are independent: greying keeps the check.
    EnableMenuItem(menu, 12, MF_BYCOMMAND | MF_GRAYED);
    EXPECT_EQ(GetMenuState(menu, 12, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED | MF_GRAYED));
}

TEST_F(MenuTree, InsertDeleteAndRemoveByPositionAndByCommand) {
    EXPECT_TRUE(InsertMenuA(menu, 1, MF_BYPOSITION | MF_STRING, 13, "Between"));
    EXPECT_TRUE(InsertMenuA(menu, 12, MF_BYCOMMAND | MF_STRING, 14, "Before last"));
    EXPECT_TRUE(InsertMenuA(menu, static_cast<UINT>(-1), MF_BYPOSITION | MF_STRING, 15, "End"));
    EXPECT_TRUE(InsertMenuA(menu, 22, MF_BYCOMMAND | MF_STRING, 23, "In sub"));
    EXPECT_FALSE(InsertMenuA(menu, 99, MF_BYCOMMAND | MF_STRING, 16, "Nowhere"));
    EXPECT_EQ(ids(menu), (std::vector<int>{11, 13, 0, -1, 14, 12, 15}));
    EXPECT_EQ(ids(sub), (std::vector<int>{21, 23, 22}));
    EXPECT_TRUE(DeleteMenu(menu, 13, MF_BYCOMMAND));
    EXPECT_TRUE(DeleteMenu(menu, 0, MF_BYPOSITION));
    EXPECT_TRUE(DeleteMenu(menu, 23, MF_BYCOMMAND));
    EXPECT_FALSE(DeleteMenu(menu, 13, MF_BYCOMMAND));
    EXPECT_EQ(ids(menu), (std::vector<int>{0, -1, 14, 12, 15}));
    // Removing a popup item keeps its submenu; deleting one destroys it.
    EXPECT_TRUE(RemoveMenu(menu, 1, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(sub));
    EXPECT_TRUE(InsertMenuA(menu, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Back"));
    EXPECT_TRUE(DeleteMenu(menu, 0, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(sub));
    EXPECT_FALSE(AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Dead submenu"));
}

TEST_F(MenuTree, ModifyReplacesAnItemInPlace) {
    // The new item has the new id, text and state, nothing of the old.
    EXPECT_TRUE(ModifyMenuA(menu, 3, MF_BYPOSITION | MF_STRING | MF_GRAYED, 31, "Changed"));
    EXPECT_EQ(ids(menu), (std::vector<int>{11, 0, -1, 31}));
    EXPECT_EQ(GetMenuState(menu, 31, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(text_at(menu, 31, MF_BYCOMMAND), "Changed");
    // Owner-drawn: the data is kept, the text is gone; a popup item keeps
    // its submenu when it names it again.
    int data = 0;
    EXPECT_TRUE(ModifyMenuA(menu, 2, MF_BYPOSITION | MF_POPUP | MF_OWNERDRAW, reinterpret_cast<UINT_PTR>(sub),
                            reinterpret_cast<LPCSTR>(&data)));
    EXPECT_EQ(GetSubMenu(menu, 2), sub);
    EXPECT_EQ(menu_item_data(menu, 2, MF_BYPOSITION), reinterpret_cast<ULONG_PTR>(&data));
    EXPECT_EQ(GetMenuStringA(menu, 2, nullptr, 0, MF_BYPOSITION), 0);
    EXPECT_TRUE(ModifyMenuA(menu, 0, MF_BYPOSITION | MF_OWNERDRAW | MF_CHECKED, 11, reinterpret_cast<LPCSTR>(&data)));
    EXPECT_EQ(GetMenuState(menu, 11, MF_BYCOMMAND), static_cast<UINT>(MF_OWNERDRAW | MF_CHECKED));
    EXPECT_TRUE(ModifyMenuA(menu, 1, MF_BYPOSITION | MF_SEPARATOR | MF_OWNERDRAW, 0, nullptr));
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR | MF_OWNERDRAW));
    // A popup replaced by a plain item takes its submenu with it.
    EXPECT_TRUE(ModifyMenuA(menu, 2, MF_BYPOSITION | MF_STRING, 32, "Plain"));
    EXPECT_FALSE(IsMenu(sub));
    EXPECT_FALSE(ModifyMenuA(menu, 8, MF_BYPOSITION | MF_STRING, 33, "Nowhere"));
}

TEST_F(MenuTree, DestroyingAMenuDestroysItsSubmenus) {
    HMENU other = CreatePopupMenu();
    EXPECT_TRUE(IsMenu(other));
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(menu));
    EXPECT_FALSE(IsMenu(sub));
    EXPECT_FALSE(DestroyMenu(menu));
    EXPECT_TRUE(IsMenu(other));
    DestroyMenu(other);
    menu = CreateMenu();  // for TearDown
}

TEST(CMenuWrapper, AnOwnerDestroysItsMenuAndATemporaryDoesNot) {
    HMENU kept = nullptr;
    HMENU made = nullptr;
    {
        CMenu owner;
        ASSERT_TRUE(owner.CreatePopupMenu());
        made = owner.GetSafeHmenu();
        kept = CreatePopupMenu();
        owner.AppendMenu(MF_STRING, 5, "Five");
        owner.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(kept), "Kept");
        CMenu* sub = owner.GetSubMenu(1);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->GetSafeHmenu(), kept);
        EXPECT_EQ(owner.GetSubMenu(1), sub);  // one wrapper per menu
        EXPECT_TRUE(owner.RemoveMenu(1, MF_BYPOSITION));
        std::string text;
        EXPECT_EQ(owner.GetMenuString(5, text, MF_BYCOMMAND), 4);
        EXPECT_EQ(text, "Five");
        EXPECT_FALSE(owner.CreatePopupMenu());  // it has a menu already
        CMenu::DeleteTempMap();
        EXPECT_TRUE(IsMenu(kept));  // the temporary owned nothing
    }
    EXPECT_FALSE(IsMenu(made));
    EXPECT_TRUE(IsMenu(kept));
    CMenu adopted;
    EXPECT_TRUE(adopted.Attach(kept));
    EXPECT_EQ(adopted.Detach(), kept);
    EXPECT_EQ(CMenu::FromHandle(nullptr), nullptr);
    DestroyMenu(kept);
    EXPECT_EQ(CMenu::FromHandle(kept), nullptr);
}

}  // namespace

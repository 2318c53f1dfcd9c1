// The resolution button's list for each optical resolution, and the popup
// captions cut to the room beside the arrow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/menu.h"
#include "source/control/popup_caption.h"
#include "source/control/resolution_menu.h"

namespace {

// Reads menus back as pairs of id and text and compares whole lists, so a wrong id, text, order or
// number of rows fails a test. The resolution test loads the menu for each optical resolution, has
// PrepareResolutionList fill it, and checks both the list and the popup in its first row. The
// other tests check that a different menu is refused and that captions are shortened to a given
// width.
struct Entry {
    int id;
    std::string text;
    bool operator==(const Entry& other) const { return id == other.id && text == other.text; }
};

// GoogleTest finds this operator by argument-dependent lookup and prints readable rows on a
// mismatch, so it has to stay in the namespace of Entry.
std::ostream& operator<<(std::ostream& out, const Entry& e) { return out << e.id << " \"" << e.text << '"'; }

std::vector<Entry> entries(HMENU menu) {
    std::vector<Entry> out;
    for (int i = 0; i < platform::GetMenuItemCount(menu); ++i) {
        char text[128] = {};
        // Rows are read by position because a popup row and a separator have no id of their own to
        // look up. GetMenuItemID gives -1 for a popup row and 0 for a separator, the values the
        // expected lists use.
        platform::GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
        out.push_back({static_cast<int>(platform::GetMenuItemID(menu, i)), text});
    }
    return out;
}

std::vector<Entry> dpi(std::vector<int> values, int first_id) {
    std::vector<Entry> out;
    for (int v : values)
        out.push_back({first_id++, std::to_string(v) + " dpi"});
    return out;
}

// The ids count upwards while the resolutions fall: 6291 is 1400 dpi, 6292 is 1200 dpi, and the
// thirteenth row, 75 dpi, is 6303.
const std::vector<Entry> kFixed = dpi({1400, 1200, 1000, 800, 700, 600, 500, 400, 300, 200, 150, 100, 75}, 6291);

TEST(ResolutionList, FollowsTheOpticalResolution) {
    struct Case {
        int optical;
        std::vector<Entry> higher;
        std::vector<Entry> inserted;
    };
    // Shared by the cases 600, 1200 and 2000, which expect the same popup.
    const std::vector<Entry> six_hundred = {{6332, "9600 dpi"}, {6330, "8400 dpi"}, {6328, "7200 dpi"},
                                            {6325, "6000 dpi"}, {6322, "4800 dpi"}, {6319, "3600 dpi"}};
    const std::vector<Entry> seven_hundred = {{6333, "9800 dpi"}, {6330, "8400 dpi"}, {6327, "7000 dpi"},
                                              {6324, "5600 dpi"}, {6321, "4200 dpi"}, {6315, "2800 dpi"}};
    // Both columns run from the highest resolution down; higher is the popup, inserted the rows
    // between the popup and 1400 dpi. The popup for 3048 has texts without the unit that show the
    // factor instead: 3048 x 4 is 12192.
    const Case cases[] = {
        {300,
         {{6322, "4800 dpi"}, {6321, "4200 dpi"}, {6319, "3600 dpi"}, {6316, "3000 dpi"}, {6314, "2400 dpi"},
          {6311, "1800 dpi"}},
         {}},
        {400,
         {{6326, "6400 dpi"}, {6324, "5600 dpi"}, {6322, "4800 dpi"}, {6320, "4000 dpi"}, {6317, "3200 dpi"},
          {6314, "2400 dpi"}},
         {{6310, "1600 dpi"}}},
        {600, six_hundred, {{6314, "2400 dpi"}}},
        {700, seven_hundred, {{6313, "2100 dpi"}}},
        {800,
         {{6332, "9600 dpi"}, {6329, "8000 dpi"}, {6326, "6400 dpi"}, {6322, "4800 dpi"}, {6317, "3200 dpi"}},
         {{6314, "2400 dpi"}, {6310, "1600 dpi"}}},
        {1000,
         {{6334, "10000 dpi"}, {6331, "9000 dpi"}, {6329, "8000 dpi"}, {6327, "7000 dpi"}, {6325, "6000 dpi"},
          {6323, "5000 dpi"}, {6320, "4000 dpi"}, {6316, "3000 dpi"}},
         {{6312, "2000 dpi"}}},
        {1100,
         {{6333, "9800 dpi"}, {6330, "8400 dpi"}, {6327, "7000 dpi"}, {6324, "5600 dpi"}, {6321, "4200 dpi"}},
         {{6315, "2800 dpi"}}},
        {1200, six_hundred, {{6314, "2400 dpi"}}},     // a multiple of 600
        {1400, seven_hundred, {{6313, "2100 dpi"}}},   // a multiple of 700
        {2000, six_hundred, {{6314, "2400 dpi"}}},     // none of the rows
        {3048,
         {{6345, "12192(3048x4)"}, {6344, "9144(3048x3)"}, {6343, "6096(3048x2)"}, {6342, "3048"}},
         {{6312, "2000 dpi"}, {6310, "1600 dpi"}}},
    };
    const ResolutionTexts texts{"dpi", "Higher Resolution", "Custom..."};
    for (const Case& c : cases) {
        // Loaded anew for each case, since PrepareResolutionList changes the menu in place and
        // rows of one resolution would otherwise still be there for the next.
        HMENU menu = platform::LoadMenuA(nullptr, MAKEINTRESOURCEA(398));
        ASSERT_NE(menu, nullptr);
        HMENU list = platform::GetSubMenu(menu, 0);
        ASSERT_TRUE(PrepareResolutionList(list, c.optical, texts)) << c.optical;

        // The order is popup, inserted rows, fixed rows, tail. For 600 that makes 1 + 1 + 13 + 5 =
        // 20 rows.
        std::vector<Entry> expected = {{-1, "Higher Resolution"}};
        expected.insert(expected.end(), c.inserted.begin(), c.inserted.end());
        expected.insert(expected.end(), kFixed.begin(), kFixed.end());
        const std::vector<Entry> tail = {{0, ""}, {6305, "Custom..."}, {6306, "Custom 1"}, {6307, "Custom 2"},
                                         {6308, "Custom 3"}};
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(entries(list), expected) << c.optical;
        EXPECT_EQ(entries(platform::GetSubMenu(list, 0)), c.higher) << c.optical;
        // Destroying the loaded menu also destroys its submenus, so list and its popup need no
        // call of their own.
        platform::DestroyMenu(menu);
    }
}

TEST(ResolutionList, RefusesAMenuOfAnotherShape) {
    HMENU menu = platform::LoadMenuA(nullptr, MAKEINTRESOURCEA(340));
    // Makes sure the menu did load, so that the refusal below comes from its contents and not from
    // a null handle.
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(PrepareResolutionList(platform::GetSubMenu(menu, 0), 600, {"dpi", "h", "c"}));
    platform::DestroyMenu(menu);
}

TEST(PopupCaption, CutsToTheRoomAndNeverPastTheStart) {
    // A fixed ten units per character keeps the cases independent of any font: a width of 69 has
    // room for six whole characters.
    const auto ten_each = [](const std::string& s) { return static_cast<int>(s.size()) * 10; };
    struct Case {
        const char* text;
        int width;
        const char* shown;
    };
    // When the text is too wide, the characters that fit are kept, up to three of them are
    // dropped, and the dots are added. At 100, "Flatbed (R" fits and becomes "Flatbed..."; at 69,
    // "Flatbe" becomes "Fla...". Below 30 the dots alone are wider than the room. The empty text
    // fits even a width of 0, so it gets no dots.
    const Case cases[] = {
        {"Flatbed", 70, "Flatbed"},           // fits exactly
        {"Flatbed", 200, "Flatbed"},
        {"Flatbed (Reflective)", 100, "Flatbed..."},  // ten fit; three more go
        {"Flatbed", 69, "Fla..."},
        {"Flatbed", 30, "..."},               // three fit, three go
        {"Flatbed", 20, "..."},               // two remain: only those go
        {"Flatbed", 0, "..."},                // nothing remains to take
        {"", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitPopupCaption(c.text, c.width, ten_each), c.shown) << c.text << " in " << c.width;
}

}  // namespace

/*
 * Picks two lists of higher resolutions from a table by the scanner's optical dpi and writes them
 * into a loaded menu. The table is searched from the top, so a row's place matters as much as its
 * test. Preparing the menu consumes its placeholder item, and the placeholder's absence is what
 * makes a second call on the same menu return false before anything is changed.
 */
#include "source/control/resolution_menu.h"

namespace {

constexpr int kFirstFixed = 6291;
constexpr int kLastFixed = 6303;
constexpr int kCustom = 6305;
constexpr int kPlaceholder = 6309;

// Rows tried in order; the first whose test holds gives the lists.
enum class Test { AtMost, AtMostOrMultiple, Exactly, Any };

struct Row {
    Test test;
    int dpi;
    std::vector<ResolutionItem> higher;
    std::vector<ResolutionItem> inserted;
};

const std::vector<ResolutionItem> kSixHundredList = {{6332, "9600 dpi"}, {6330, "8400 dpi"}, {6328, "7200 dpi"},
                                                     {6325, "6000 dpi"}, {6322, "4800 dpi"}, {6319, "3600 dpi"}};

const std::vector<Row>& rows() {
    // Order decides overlapping rows: 1200 is a multiple of 600 and stops there, and 1400 stops at
    // the 700 row, so the 1400 row serves values such as 1100. 3048 divides by neither 600 nor 700
    // and reaches its own row. The last row accepts whatever is left, such as 2000, so it must
    // stay last.
    static const std::vector<Row> table = {
        {Test::AtMost, 300,
         {{6322, "4800 dpi"}, {6321, "4200 dpi"}, {6319, "3600 dpi"}, {6316, "3000 dpi"}, {6314, "2400 dpi"},
          {6311, "1800 dpi"}},
         {}},
        {Test::AtMost, 400,
         {{6326, "6400 dpi"}, {6324, "5600 dpi"}, {6322, "4800 dpi"}, {6320, "4000 dpi"}, {6317, "3200 dpi"},
          {6314, "2400 dpi"}},
         {{6310, "1600 dpi"}}},
        {Test::AtMostOrMultiple, 600, kSixHundredList, {{6314, "2400 dpi"}}},
        {Test::AtMostOrMultiple, 700,
         {{6333, "9800 dpi"}, {6330, "8400 dpi"}, {6327, "7000 dpi"}, {6324, "5600 dpi"}, {6321, "4200 dpi"},
          {6315, "2800 dpi"}},
         {{6313, "2100 dpi"}}},
        {Test::AtMost, 800,
         {{6332, "9600 dpi"}, {6329, "8000 dpi"}, {6326, "6400 dpi"}, {6322, "4800 dpi"}, {6317, "3200 dpi"}},
         {{6314, "2400 dpi"}, {6310, "1600 dpi"}}},
        {Test::AtMost, 1000,
         {{6334, "10000 dpi"}, {6331, "9000 dpi"}, {6329, "8000 dpi"}, {6327, "7000 dpi"}, {6325, "6000 dpi"},
          {6323, "5000 dpi"}, {6320, "4000 dpi"}, {6316, "3000 dpi"}},
         {{6312, "2000 dpi"}}},
        {Test::AtMost, 1400,
         {{6333, "9800 dpi"}, {6330, "8400 dpi"}, {6327, "7000 dpi"}, {6324, "5600 dpi"}, {6321, "4200 dpi"}},
         {{6315, "2800 dpi"}}},
        {Test::Exactly, 3048,
         {{6345, "12192(3048x4)"}, {6344, "9144(3048x3)"}, {6343, "6096(3048x2)"}, {6342, "3048"}},
         {{6312, "2000 dpi"}, {6310, "1600 dpi"}}},
        {Test::Any, 0, kSixHundredList, {{6314, "2400 dpi"}}},
    };
    return table;
}

bool holds(const Row& row, int dpi) {
    switch (row.test) {
        case Test::AtMost: return dpi <= row.dpi;
        // A row with this test needs a dpi other than 0, since it is used as a divisor.
        case Test::AtMostOrMultiple: return dpi <= row.dpi || dpi % row.dpi == 0;
        case Test::Exactly: return dpi == row.dpi;
        case Test::Any: return true;
    }
    return false;
}

std::string text_of(HMENU menu, UINT id) {
    char text[128] = {};
    platform::GetMenuStringA(menu, id, text, sizeof text, MF_BYCOMMAND);
    return text;
}

}  // namespace

ResolutionLists ResolutionListsFor(int optical_dpi) {
    for (const Row& row : rows())
        if (holds(row, optical_dpi))
            return {row.higher, row.inserted};
    return {};
}

bool PrepareResolutionList(HMENU list, int optical_dpi, const ResolutionTexts& texts) {
    HMENU higher = platform::GetSubMenu(list, 0);
    // Checked before the first change, so a refused menu is left as it was; a second pass would
    // append the unit to the fixed resolutions again.
    if (higher == nullptr || platform::GetMenuState(list, kPlaceholder, MF_BYCOMMAND) == 0xFFFFFFFFu)
        return false;
    for (int id = kFirstFixed; id <= kLastFixed; ++id) {
        const UINT state = platform::GetMenuState(list, id, MF_BYCOMMAND);
        // Numbers in the range with no menu item are passed over.
        if (state == 0xFFFFFFFFu)
            continue;
        const std::string text = text_of(list, id) + " " + texts.dpi;
        // ModifyMenuA replaces the item's state along with its text, so the greyed and checked
        // bits read above are handed back.
        platform::ModifyMenuA(list, id, MF_BYCOMMAND | MF_STRING | (state & (MF_GRAYED | MF_CHECKED)), id,
                              text.c_str());
    }
    platform::ModifyMenuA(list, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(higher), texts.higher.c_str());
    platform::ModifyMenuA(list, kCustom, MF_BYCOMMAND | MF_STRING, kCustom, texts.custom.c_str());

    const ResolutionLists lists = ResolutionListsFor(optical_dpi);
    platform::DeleteMenu(higher, kPlaceholder, MF_BYCOMMAND);
    for (const ResolutionItem& item : lists.higher)
        platform::AppendMenuA(higher, MF_STRING, item.id, item.text);
    // Position 0 is the popup. Counting up keeps the list's order: for 800 dpi, 2400 lands at 1
    // and 1600 at 2.
    UINT position = 1;
    for (const ResolutionItem& item : lists.inserted)
        platform::InsertMenuA(list, position++, MF_BYPOSITION | MF_STRING, item.id, item.text);
    return true;
}

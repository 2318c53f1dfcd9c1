// The job list's arithmetic: where slots and the scroll bar go, which items
// are in view after each move, the output path shown for a job and the
// rectangle a turned job's thumbnail is cut from.
#include "source/views/item_list_geometry.h"

#include <gtest/gtest.h>

#include <string>

#include "source/views/job_item_text.h"

namespace views_test {
namespace {

// Windows' RECT is a plain struct with no operator==, so the edges are compared one by one. Being
// a bool, a failure prints no coordinates; tests that want them stream them themselves.
bool same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// One list size with the layout expected from it. The columns follow the order in which the loop
// checks them, so a new row needs all six values.
struct GeometryCase {
    int width, height;
    RECT area, bar;
    int slots, margin;
};

TEST(ItemListGeometry, SlotsFillTheRowAboveTheScrollBar) {
    // Slots are squares as high as the item area, and what is left of the width is halved into the
    // margin. For 101 x 31 the area is 24 high: 101 / 24 gives 4 slots, 5 pixels remain, and half
    // of that rounds down to 2. At 50 x 110 no square of 92 fits, so the whole width is spare and
    // the margin is 25.
    const GeometryCase cases[] = {
        // The job list window's list: three squares of 92 with 22 to spare on each side.
        {320, 110, {0, 0, 320, 92}, {0, 92, 320, 110}, 3, 22},
        {101, 31, {0, 0, 101, 24}, {0, 26, 101, 31}, 4, 2},
        {50, 110, {0, 0, 50, 92}, {0, 92, 50, 110}, 0, 25},
        // Too low for an item area: no slots, and nothing divides by its height.
        {320, 3, {0, 0, 320, 0}, {0, 2, 320, 3}, 0, 0},
        {320, 2, {0, 0, 320, 0}, {0, 2, 320, 2}, 0, 0},
        {320, 0, {0, 0, 320, 0}, {0, 2, 320, 0}, 0, 0},
        {320, 4, {0, 0, 320, 1}, {0, 2, 320, 4}, 320, 0},
        {0, 110, {0, 0, 0, 92}, {0, 92, 0, 110}, 0, 0},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const views::ItemListGeometry g = views::item_list_geometry(c.width, c.height);
        EXPECT_TRUE(same(g.item_area, c.area));
        EXPECT_TRUE(same(g.scroll_bar, c.bar));
        EXPECT_EQ(g.slot_count, c.slots);
        EXPECT_EQ(g.margin, c.margin);
    }
    // The left edge is margin plus index times slot width: 22 + 2 * 92 = 206. The second call has
    // unequal sides, which would show width and height being swapped.
    EXPECT_TRUE(same(views::slot_rect(2, 22, 92, 92), RECT{206, 0, 298, 92}));
    EXPECT_TRUE(same(views::slot_rect(0, 3, 40, 30), RECT{3, 0, 43, 30}));
}

enum class Move { Right, Left, Reveal, Remove };

// A view before and after one move. The four numbers of before are item count, slot count, first
// and last visible index; last is first + slots - 1, so it can point past the final item when
// slots stay empty.
struct PagingCase {
    const char* what;
    views::ItemListView before;
    Move move;
    int index;
    bool moved;  // a step moved, or the reveal scrolled
    // Compared for Move::Reveal only; rows with another move carry Invalid as a filler.
    views::Reveal reveal;
    int count, first, last, maximum;
};

TEST(ItemListPaging, StepsRevealsAndRemovalsKeepTheViewInsideTheList) {
    using views::Reveal;
    // The scroll maximum is count minus slots, but not below 0, and first may not pass it.
    // Revealing item 3 of 5 therefore stops at first = 5 - 3 = 2, while with 7 items the limit is
    // 4 and item 3 really becomes the first. A removal lowers the count and pulls first back when
    // it would exceed the new limit: 5 items at first 2 become 4 items at first 1.
    const PagingCase cases[] = {
        {"step right", {5, 3, 0, 2}, Move::Right, 0, true, Reveal::Invalid, 5, 1, 3, 2},
        {"step right at the end", {5, 3, 2, 4}, Move::Right, 0, false, Reveal::Invalid, 5, 2, 4, 2},
        {"step right, all in view", {2, 3, 0, 2}, Move::Right, 0, false, Reveal::Invalid, 2, 0, 2, 0},
        {"step left", {5, 3, 2, 4}, Move::Left, 0, true, Reveal::Invalid, 5, 1, 3, 2},
        {"step left at the start", {5, 3, 0, 2}, Move::Left, 0, false, Reveal::Invalid, 5, 0, 2, 2},
        {"reveal a shown item", {5, 3, 0, 2}, Move::Reveal, 1, false, Reveal::AlreadyVisible, 5, 0, 2, 2},
        {"reveal near the end", {5, 3, 0, 2}, Move::Reveal, 3, true, Reveal::Scrolled, 5, 2, 4, 2},
        {"reveal as first", {7, 3, 0, 2}, Move::Reveal, 3, true, Reveal::Scrolled, 7, 3, 5, 4},
        {"reveal back left", {7, 3, 4, 6}, Move::Reveal, 1, true, Reveal::Scrolled, 7, 1, 3, 4},
        {"reveal below 0", {5, 3, 0, 2}, Move::Reveal, -1, false, Reveal::Invalid, 5, 0, 2, 2},
        {"reveal past the end", {5, 3, 0, 2}, Move::Reveal, 5, false, Reveal::Invalid, 5, 0, 2, 2},
        {"reveal without slots", {4, 0, 0, -1}, Move::Reveal, 0, false, Reveal::Unchanged, 4, 0, -1, 4},
        {"remove when scrolled", {5, 3, 2, 4}, Move::Remove, 0, false, Reveal::Invalid, 4, 1, 3, 1},
        {"remove at the start", {3, 3, 0, 2}, Move::Remove, 0, false, Reveal::Invalid, 2, 0, 2, 0},
        {"remove the only item", {1, 3, 0, 2}, Move::Remove, 0, false, Reveal::Invalid, 0, 0, 2, 0},
    };
    for (const PagingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row works on its own copy, because the moves change the view in place.
        views::ItemListView view = c.before;
        switch (c.move) {
        case Move::Right: EXPECT_EQ(views::step_right(&view), c.moved); break;
        case Move::Left: EXPECT_EQ(views::step_left(&view), c.moved); break;
        case Move::Reveal: EXPECT_EQ(views::reveal_item(&view, c.index), c.reveal); break;
        case Move::Remove: views::after_removal(&view); break;
        }
        EXPECT_EQ(view.count, c.count);
        EXPECT_EQ(view.first, c.first);
        EXPECT_EQ(view.last, c.last);
        EXPECT_EQ(views::scroll_maximum(view), c.maximum);
    }
}

struct PathCase {
    const char* folder;
    const char* name;
    bool to_file;
    const char* shown;
};

TEST(JobPathText, OneSeparatorBetweenFolderAndFileName) {
    // A separator already ending the folder is not doubled. Otherwise the folder's own style
    // decides: a slash if it uses slashes, a backslash if it has no separator at all, as with
    // "Scans". A job that does not scan to file shows an empty text.
    const PathCase cases[] = {
        {"C:\\Scans", "page.tif", true, "C:\\Scans\\page.tif"},
        {"C:\\Scans\\", "page.tif", true, "C:\\Scans\\page.tif"},
        {"/home/ann/Scans", "page.tif", true, "/home/ann/Scans/page.tif"},
        {"/home/ann/Scans/", "page", true, "/home/ann/Scans/page"},
        {"Scans", "p.jpg", true, "Scans\\p.jpg"},
        {"C:\\Scans", "page.tif", false, ""},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(views::job_path_text(c.folder, c.name, c.to_file), c.shown);
    }
}

struct TurnCase {
    RECT frame;
    bool turned;
    RECT document;
};

TEST(ThumbnailDocumentRect, AQuarterTurnTradesWidthAndHeightAboutTheCentre) {
    // The third row has odd sides, 1301 x 701, so its centre falls between two units. The halves
    // round down: left is 750 - 350 = 400 and top is 550 - 650 = -100. Adding the full swapped
    // sides to these gives 1101 and 1201, so no unit of size is lost.
    const TurnCase cases[] = {
        // 2 x 1 inches turned: 1 x 2 inches about the same centre.
        {{0, 0, 2400, 1200}, true, {600, -600, 1800, 1800}},
        {{1200, 2400, 3600, 3600}, true, {1800, 1800, 3000, 4200}},
        {{100, 200, 1401, 901}, true, {400, -100, 1101, 1201}},
        {{100, 200, 1401, 901}, false, {100, 200, 1401, 901}},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.left << "," << c.frame.top << " turned " << c.turned);
        const RECT r = views::thumbnail_document_rect(c.frame, c.turned);
        EXPECT_TRUE(same(r, c.document)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        if (c.turned) {
            // Sides are checked apart from the position, since halving both sides of an odd frame
            // could shrink it by one unit.
            EXPECT_EQ(r.right - r.left, c.frame.bottom - c.frame.top);
            EXPECT_EQ(r.bottom - r.top, c.frame.right - c.frame.left);
        }
    }
}

}  // namespace
}  // namespace views_test

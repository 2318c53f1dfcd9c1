// The preview frame window's decisions: tool buttons, the orientation and
// invert pictures, the Proof rule and the menu bar's places.
#include <gtest/gtest.h>

#include "source/views/preview_frame_rules.h"

namespace {

// Ids 6820 to 6826 give the index id - 6820, so 6823 gives 3. The neighbours 6819 and 6827, and 0,
// must fall back to index 0, the same answer as tool 6820.
TEST(PreviewFrameRules, ToolCommandsPickTheirButtons) {
    const std::pair<int, int> cases[] = {{6820, 0}, {6821, 1}, {6822, 2}, {6823, 3}, {6824, 4},
                                         {6825, 5}, {6826, 6}, {6827, 0}, {6819, 0}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(views::tool_button_index(c.first), c.second) << c.first;
}

// The ids just past the range, 6879 and 0, must show the same three pictures as 6871.
TEST(PreviewFrameRules, OrientationPicturesFollowTheJobsTurn) {
    struct Case {
        int id;
        UINT normal, hover, pressed;
    };
    // From 6872 on, a row's pictures are three consecutive falling numbers, but 6871 jumps from
    // 201 to 184, and the rows are not in picture order. The numbers can't be computed from the
    // id.
    const Case cases[] = {
        {6871, 201, 184, 183}, {6872, 181, 180, 179}, {6873, 173, 172, 171}, {6874, 177, 176, 175},
        {6875, 195, 194, 193}, {6876, 199, 198, 197}, {6877, 191, 190, 189}, {6878, 187, 186, 185},
        {6879, 201, 184, 183}, {0, 201, 184, 183},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const views::ButtonPictures p = views::orientation_pictures(c.id);
        EXPECT_EQ(p.normal, c.normal);
        EXPECT_EQ(p.hover, c.hover);
        EXPECT_EQ(p.pressed, c.pressed);
    }
}

// Hovering keeps the normal picture, while pressing shows the one that belongs to the opposite
// state.
TEST(PreviewFrameRules, InvertSwapsItsTwoPictures) {
    const views::ButtonPictures on = views::invert_pictures(true);
    const views::ButtonPictures off = views::invert_pictures(false);
    EXPECT_EQ(on.normal, 235u);
    EXPECT_EQ(on.hover, 235u);
    EXPECT_EQ(on.pressed, 277u);
    EXPECT_EQ(off.normal, 277u);
    EXPECT_EQ(off.hover, 277u);
    EXPECT_EQ(off.pressed, 235u);
}

TEST(PreviewFrameRules, ProofNeedsEveryConditionAtOnce) {
    // Filled by position, so reordering the members would silently change what this baseline
    // means. The lambdas below set members by name.
    const views::ProofConditions ready{true, false, true, false, false};
    EXPECT_TRUE(views::proof_allowed(ready));
    struct Case {
        const char* what;
        void (*spoil)(views::ProofConditions&);
    };
    const Case cases[] = {
        {"no preview", [](views::ProofConditions& c) { c.preview_present = false; }},
        {"batch running", [](views::ProofConditions& c) { c.scan_running = true; }},
        {"no scanner", [](views::ProofConditions& c) { c.scanner_open = false; }},
        {"line art", [](views::ProofConditions& c) { c.line_art = true; }},
        {"network install", [](views::ProofConditions& c) { c.network_install = true; }},
    };
    for (const Case& c : cases) {
        // A fresh copy per case, so a single condition is spoiled at a time and a failure points
        // to that one.
        views::ProofConditions conditions = ready;
        c.spoil(conditions);
        EXPECT_FALSE(views::proof_allowed(conditions)) << c.what;
    }
}

// A button is its caption's width plus 4, and the next starts 6 further on: 5 + 40 + 4 = 49, then
// 49 + 6 = 55 and 55 + 33 + 4 = 92. Top and bottom stay 1 and 17.
TEST(PreviewFrameRules, MenuBarButtonsAreTheirCaptionsWideWithGaps) {
    const std::vector<RECT> rects = views::menu_bar_rects({40, 33, 1});
    // Stops the test on a wrong count, since the loop below indexes three rectangles.
    ASSERT_EQ(rects.size(), 3u);
    const RECT expected[] = {{5, 1, 49, 17}, {55, 1, 92, 17}, {98, 1, 103, 17}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rects[i].left, expected[i].left);
        EXPECT_EQ(rects[i].top, expected[i].top);
        EXPECT_EQ(rects[i].right, expected[i].right);
        EXPECT_EQ(rects[i].bottom, expected[i].bottom);
    }
}

// A single ampersand vanishes, a doubled one leaves one behind, and a lone one at the end must not
// read past the text.
TEST(PreviewFrameRules, CaptionsDropTheMnemonicMarks) {
    const std::pair<const char*, const char*> cases[] = {
        {"&Settings", "Settings"}, {"P&review Window", "Preview Window"}, {"Save && Exit", "Save & Exit"},
        {"Trailing&", "Trailing"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(views::without_mnemonics(c.first), c.second) << c.first;
}

}  // namespace

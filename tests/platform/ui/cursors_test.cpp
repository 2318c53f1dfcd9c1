// Cursors: the suite's resource cursors as pictures, which ids load, and
// the wait cursor that WM_SETCURSOR keeps while a wait runs.
#include "platform/ui/cursors.h"

#include <gtest/gtest.h>

#include "platform/ui/window.h"
#include "ui_test_support.h"

using namespace platform;

namespace ui_test {
namespace {

class Cursors : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        reset_input_state();
    }
    void TearDown() override {
        while (wait_cursor_active())
            EndWaitCursor();
        reset_input_state();
        UiTest::TearDown();
    }
};

TEST_F(Cursors, EveryResourceCursorIsAPictureOnAClearField) {
    std::vector<UINT> ids;
    for (UINT id = 314; id <= 329; ++id)
        ids.push_back(id);
    for (UINT id = 757; id <= 762; ++id)
        ids.push_back(id);
    std::vector<std::vector<uint32_t>> seen;
    for (UINT id : ids) {
        SCOPED_TRACE(id);
        CursorImage image;
        ASSERT_TRUE(cursor_image(nullptr, id, &image));
        EXPECT_EQ(image.width, 32);
        EXPECT_EQ(image.height, 32);
        ASSERT_GE(image.hot_spot.x, 0);
        ASSERT_GE(image.hot_spot.y, 0);
        ASSERT_LT(image.hot_spot.x, 32);
        ASSERT_LT(image.hot_spot.y, 32);
        int black = 0, white = 0, clear = 0;
        for (size_t i = 0; i < image.pixels.size(); ++i) {
            if (image.transparent[i])
                ++clear;
            else if (image.pixels[i] == 0)
                ++black;
            else if (image.pixels[i] == 0xFFFFFF)
                ++white;
        }
        EXPECT_GT(black, 20);   // the drawing
        EXPECT_GT(white, 20);   // its rim, so it shows on dark windows
        EXPECT_GT(clear, 300);  // the window shows around it
        // The corners are clear: no picture fills its square.
        EXPECT_TRUE(image.transparent[0] || image.transparent[31] || image.transparent[31 * 32]);
        EXPECT_NE(LoadCursorA(nullptr, MAKEINTRESOURCEA(id)), nullptr);
        EXPECT_EQ(cursor_resource_id(LoadCursorA(nullptr, MAKEINTRESOURCEA(id))), id);
        // No two cursors look the same: the busy frames turn.
        for (const auto& other : seen)
            EXPECT_NE(other, image.pixels);
        seen.push_back(image.pixels);
    }
}

TEST_F(Cursors, StockIdsAndResourceIdsLoadAndOthersDoNot) {
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_SIZENESW), nullptr);
    EXPECT_NE(LoadCursorA(reinterpret_cast<HINSTANCE>(0x4444), MAKEINTRESOURCEA(319)), nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(330)), nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, "named"), nullptr);
    CursorImage image;
    EXPECT_FALSE(cursor_image(nullptr, 32512, &image));  // the stock arrow has no picture here
}

TEST_F(Cursors, TheWaitCursorNestsAndGivesBackTheCursorBefore) {
    const HCURSOR hand = LoadCursorA(nullptr, MAKEINTRESOURCEA(319));
    const HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    SetCursor(hand);
    {
        CWaitCursor outer;
        EXPECT_EQ(GetCursor(), wait);
        {
            CWaitCursor inner;
            SetCursor(hand);  // something else set a cursor meanwhile
            inner.Restore();
            EXPECT_EQ(GetCursor(), wait);
        }
        EXPECT_EQ(GetCursor(), wait);  // the outer wait still runs
    }
    EXPECT_EQ(GetCursor(), hand);
    EXPECT_FALSE(wait_cursor_active());
    EndWaitCursor();  // one end too many changes nothing
    EXPECT_EQ(GetCursor(), hand);
}

TEST_F(Cursors, WhileAWaitRunsWindowsKeepTheWaitCursor) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hCursor = LoadCursorA(nullptr, IDC_CROSS);
    wc.lpszClassName = "CursorsTestCross";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "CursorsTestCross", "", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    inject_mouse_move(50, 50);
    EXPECT_EQ(GetCursor(), wc.hCursor);
    BeginWaitCursor();
    inject_mouse_move(60, 60);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
    EndWaitCursor();
    inject_mouse_move(50, 50);
    EXPECT_EQ(GetCursor(), wc.hCursor);
    DestroyWindow(window);
    UnregisterClassA("CursorsTestCross", nullptr);
}

}  // namespace
}  // namespace ui_test

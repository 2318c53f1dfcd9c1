// The about window: its place, its texts over the picture, and a click that
// closes it.
#include <gtest/gtest.h>

#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/paint.h"
#include "source/twain/shell/about_window.h"

namespace twain_test {
namespace {

TEST(AboutWindow, CentredPictureWithTheVersionInYellowClosedByAClick) {
    platform::reset_input_state();
    CWndAbout about;
    platform::CRect r;
    about.GetRect(&r);
    // With these numbers the rectangle is (125, 143, 674, 457): the 549 by 314 picture centred on
    // an 800 by 600 screen.
    EXPECT_EQ(r, platform::CRect((800 - 549) / 2, (600 - 314) / 2, (800 - 549) / 2 + 549, (600 - 314) / 2 + 314));
    EXPECT_EQ(about.version_text(), "Version V5.0");
    EXPECT_EQ(about.platform_text(), "for Microsoft Windows");
    ASSERT_TRUE(about.Create(nullptr));
    platform::paint_window_tree(about.GetSafeHwnd());
    HDC dc = platform::GetDC(about.GetSafeHwnd());
    bool yellow = false;
    // A single yellow pixel in the version text's area is enough, so the test does not depend on
    // glyph shapes. Both loops stop at the first hit.
    for (int y = 227; y < 247 && !yellow; ++y)
        for (int x = 115; x < 230 && !yellow; ++x)
            yellow = platform::GetPixel(dc, x, y) == RGB(255, 215, 29);
    EXPECT_TRUE(yellow);
    EXPECT_NE(platform::GetPixel(dc, 40, 40), RGB(255, 215, 29));
    platform::ReleaseDC(about.GetSafeHwnd(), dc);
    // The handle is copied before the click, since the object reports null once its window is
    // closed.
    const HWND hwnd = about.GetSafeHwnd();
    platform::inject_left_click(r.left + 20, r.top + 20);
    MSG m;
    // The injected click takes effect only when its messages are taken out and dispatched.
    while (platform::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        platform::DispatchMessageA(&m);
    EXPECT_FALSE(platform::IsWindow(hwnd));
    EXPECT_EQ(about.GetSafeHwnd(), nullptr);
}

}  // namespace
}  // namespace twain_test

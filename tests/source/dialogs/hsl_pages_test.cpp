// The hue/saturation/lightness page and the neutralise page on their
// templates: the wheel, swatches, lightness strip and edits worked by the
// injected mouse and keyboard, and a colour picked from a sample.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "page_fixture.h"
#include "platform/ui/afx.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "source/dialogs/hue_page.h"
#include "source/dialogs/neutralise_page.h"

namespace dialogs_test {
namespace {

// Shared by the two pages that carry a wheel. The using declarations are needed because the base
// depends on the template parameter, and its members are not found by plain name without them.
template <typename Page>
class WheelPage : public PageTest<Page> {
protected:
    using PageTest<Page>::page;
    using PageTest<Page>::self;
    using PageTest<Page>::press;
    using PageTest<Page>::release;
    std::string text(int id) const { return item_text(self(), id); }
    // Offsets are in client pixels with y downwards, so a point above the centre has a negative
    // dy.
    POINT from_centre(int dx, int dy) const {
        const POINT c = page.geometry().centre;
        return POINT{c.x + dx, c.y + dy};
    }
    void click(POINT client) {
        press(client);
        release(client);
    }
    void type(int id, const char* typed) {
        type_into(self(), id, typed);
        pump();
    }
};

using HuePage = WheelPage<QDlgAdjust2>;
using NeutralisePage = WheelPage<QDlgNeu>;

TEST_F(HuePage, OpensNeutralWithTheMarkerOnTheCentre) {
    EXPECT_EQ(page.value().GetHue(), 0);
    EXPECT_EQ(page.value().GetSaturation(), 0);
    // Lightness is stored from 0 to 200 and shown from -100 to 100, so the neutral 100 appears as
    // 0 in the edit.
    EXPECT_EQ(page.value().GetLightness(), 100);
    EXPECT_EQ(text(HslWheelPage::kIdLightness), "0");
    EXPECT_EQ(page.marker().x, page.geometry().centre.x);
    EXPECT_EQ(page.marker().y, page.geometry().centre.y);
    // A wheel of 150 pixels, as its picture is drawn for.
    EXPECT_FLOAT_EQ(page.geometry().radius, 63.0f);
}

// Saturation is the distance from the centre as a percentage of the radius 63: 40 pixels give 63,
// and (-30, 30) is 42.4 pixels away and gives 67. Hue runs anticlockwise from the right, so that
// same point reads 225. The marker has to stay on the clicked pixel and not on one worked back
// from the rounded numbers.
TEST_F(HuePage, ClicksOnTheWheelSetHueAndSaturation) {
    struct Case {
        const char* name;
        int dx, dy;
        int hue, saturation;
    } cases[] = {
        {"the centre", 0, 0, 0, 0},
        {"straight right", 40, 0, 0, 63},
        {"straight up", 0, -63, 90, 100},
        {"lower left", -30, 30, 225, 67},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        click(from_centre(c.dx, c.dy));
        EXPECT_EQ(page.value().GetHue(), c.hue);
        EXPECT_EQ(page.value().GetSaturation(), c.saturation);
        EXPECT_EQ(text(HslWheelPage::kIdHue), std::to_string(c.hue));
        EXPECT_EQ(text(HslWheelPage::kIdSaturation), std::to_string(c.saturation));
        EXPECT_EQ(page.marker().x, from_centre(c.dx, c.dy).x);
        EXPECT_EQ(page.marker().y, from_centre(c.dx, c.dy).y);
    }
}

TEST_F(HuePage, ADragPastTheRimKeepsTheHueAtFullSaturation) {
    press(from_centre(20, -20));
    move(from_centre(30, -30));
    const int hue = page.value().GetHue();
    EXPECT_EQ(hue, 45);
    // This point is 86 pixels out and lies at about 36 degrees by itself. The hue must stay at the
    // 45 last read on the wheel, while the saturation stops at 100.
    move(from_centre(70, -50));  // off the wheel, at another angle
    EXPECT_EQ(page.value().GetHue(), hue);
    EXPECT_EQ(page.value().GetSaturation(), 100);
    EXPECT_EQ(text(HslWheelPage::kIdSaturation), "100");
    release(from_centre(70, -50));
}

TEST_F(HuePage, ADragRefreshesTheSamplesOnce100msAfterTheLastMove) {
    press(from_centre(10, 0));
    // Counted after the press, so that a refresh made by the press itself does not enter the
    // comparison.
    const int at_press = host.refreshes;
    move(from_centre(20, 0));
    platform::Clock::advance(60);
    move(from_centre(30, 0));
    // By the end of this step 60 ms more than the delay less one have passed since the first move.
    // A timer that the second move did not restart would have fired by now.
    platform::Clock::advance(HslWheelPage::kRefreshDelayMs - 1);
    pump();
    EXPECT_EQ(host.refreshes, at_press);
    platform::Clock::advance(1);
    pump();
    EXPECT_EQ(host.refreshes, at_press + 1);
    // A long wait shows that the timer fires once per pause and does not repeat.
    platform::Clock::advance(500);
    pump();
    EXPECT_EQ(host.refreshes, at_press + 1);
    release(from_centre(30, 0));
}

// The swatch is clicked in its middle, and the hue must be the exact value from the table, not one
// measured from the pointer's position.
TEST_F(HuePage, SwatchesSetTheirHueAtFullSaturation) {
    for (int i = 0; i < 6; ++i) {
        const RECT r = page.swatch(i);
        click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        EXPECT_EQ(page.value().GetHue(), hsl_wheel::kSwatchHues[i]) << i;
        EXPECT_EQ(page.value().GetSaturation(), 100) << i;
        EXPECT_EQ(text(HslWheelPage::kIdSaturation), "100") << i;
    }
}

// Text is filtered, then held to the edit's range, and the edit shows the corrected number.
// Lightness is stored with 100 added: -5 is stored as 95, and -150 is shown as -100 and stored as
// 0.
TEST_F(HuePage, TypedNumbersAreFilteredAndClamped) {
    struct Case {
        int id;
        const char* typed;
        const char* shown;
        int hue, saturation, lightness;  // -1: not looked at
    } cases[] = {
        {HslWheelPage::kIdHue, "400", "359", 359, -1, -1},
        {HslWheelPage::kIdHue, "120", "120", 120, -1, -1},
        {HslWheelPage::kIdSaturation, "150", "100", -1, 100, -1},
        {HslWheelPage::kIdLightness, "-5", "-5", -1, -1, 95},
        {HslWheelPage::kIdLightness, "1a", "1", -1, -1, 101},
        {HslWheelPage::kIdLightness, "-150", "-100", -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const int refreshes = host.refreshes;
        type(c.id, c.typed);
        EXPECT_EQ(text(c.id), c.shown);
        if (c.hue >= 0)
            EXPECT_EQ(page.value().GetHue(), c.hue);
        if (c.saturation >= 0)
            EXPECT_EQ(page.value().GetSaturation(), c.saturation);
        if (c.lightness >= 0)
            EXPECT_EQ(page.value().GetLightness(), c.lightness);
        // Asks merely that the count has grown, since one typed number may cause more than one
        // refresh.
        EXPECT_GT(host.refreshes, refreshes);
    }
    // The filtered text leaves the caret at its end.
    type(HslWheelPage::kIdLightness, "1a");
    DWORD start = 0, end = 0;
    // Equal start and end mean a caret without a selection, here after the single remaining digit.
    // Were it back at 0, the next typed digit would land in front of the 1.
    platform::SendMessageA(platform::GetDlgItem(self(), HslWheelPage::kIdLightness), EM_GETSEL,
                           reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 1u);
}

TEST_F(HuePage, TheMarkerPenIsWhiteOnDarkColours) {
    click(from_centre(30, 0));
    // The pen changes between -1 and 0 in the edit. The order goes from light to dark and back, so
    // the marker must be redrawn in both directions.
    struct Case {
        const char* lightness;
        COLORREF pen;
    } cases[] = {{"-1", RGB(255, 255, 255)}, {"0", RGB(0, 0, 0)}, {"-60", RGB(255, 255, 255)}, {"40", RGB(0, 0, 0)}};
    for (const Case& c : cases) {
        type(HslWheelPage::kIdLightness, c.lightness);
        const POINT m = page.marker();
        const HDC dc = platform::GetDC(self());
        // On the cross's arm, left of the ring.
        const COLORREF pixel = platform::GetPixel(dc, m.x - 8, m.y);
        platform::ReleaseDC(self(), dc);
        EXPECT_EQ(pixel, c.pen) << c.lightness;
    }
}

TEST_F(HuePage, ALightnessDragStopsAt100) {
    const RECT strip = page.geometry().strip;
    press(POINT{(strip.left + strip.right) / 2, strip.top + 4});
    // The strip has fewer pixels than lightness has steps, so its middle may read one step off
    // 100.
    EXPECT_LE(std::abs(page.value().GetLightness() - 100), 1);
    // The pointer is well beyond the strip's end, where the position alone would read above 200.
    // Both the shown 100 and the stored 200 must hold at their limits.
    move(POINT{strip.right + 60, strip.top + 4});
    EXPECT_EQ(text(HslWheelPage::kIdLightness), "100");
    EXPECT_EQ(page.value().GetLightness(), 200);
    release(POINT{strip.right + 60, strip.top + 4});
    RECT clip{};
    platform::GetClipCursor(&clip);
    EXPECT_GT(clip.bottom - clip.top, 1);  // the confinement is lifted
}

TEST_F(HuePage, SetHslShowsTheValueAndEnterEndsTheDialog) {
    CHslAdjust value;
    value.Set(200, 40, 150);
    page.SetHsl(value);
    EXPECT_EQ(text(HslWheelPage::kIdHue), "200");
    EXPECT_EQ(text(HslWheelPage::kIdSaturation), "40");
    EXPECT_EQ(text(HslWheelPage::kIdLightness), "50");
    // The expected marker comes from the mapping that the wheel tests check by themselves, so this
    // test covers just that the page uses it.
    const POINT expected = hsl_wheel::hue_sat_to_point(page.geometry(), 200, 40);
    EXPECT_EQ(page.marker().x, expected.x);
    EXPECT_EQ(page.marker().y, expected.y);
    CHslAdjust out;
    page.GetHsl(out);
    EXPECT_TRUE(out == value);

    // Enter is pressed inside an edit, and the page has to pass it on to the dialog as one OK.
    platform::SetFocus(platform::GetDlgItem(self(), HslWheelPage::kIdHue));
    platform::inject_key(VK_RETURN);
    pump();
    EXPECT_EQ(host.oks, 1);
}

TEST_F(NeutralisePage, PickedColoursAreShownAndStoredAsHsl) {
    struct Case {
        COLORREF colour;
        const char *hue, *saturation, *lightness;
        // RGB(255, 0, 1) has a hue of 359.76, which rounds to 360; the page holds it at 359, the
        // highest its hue edit takes. Black shows a lightness of -100 and is stored as 0.
        int stored_hue, stored_lightness;
    } cases[] = {
        {RGB(255, 0, 1), "359", "100", "0", 359, 100},
        {RGB(0, 0, 0), "0", "0", "-100", 0, 0},
        {RGB(0, 255, 0), "120", "100", "0", 120, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hue);
        page.SetPickedColor(c.colour);
        pump();
        EXPECT_EQ(text(HslWheelPage::kIdHue), c.hue);
        EXPECT_EQ(text(HslWheelPage::kIdSaturation), c.saturation);
        EXPECT_EQ(text(HslWheelPage::kIdLightness), c.lightness);
        CHslAdjust out;
        page.GetHsl(out);
        EXPECT_EQ(out.GetHue(), c.stored_hue);
        EXPECT_EQ(out.GetLightness(), c.stored_lightness);
    }
}

TEST_F(NeutralisePage, AGreyPickCentresTheMarkerAndThePickButtonAsksTheDialog) {
    // The marker is first moved off the centre, and that is asserted, because a page opens with it
    // there and the later check would otherwise prove nothing.
    click(from_centre(40, -10));
    ASSERT_NE(page.marker().x, page.geometry().centre.x);
    page.SetPickedColor(RGB(90, 90, 90));
    pump();
    EXPECT_EQ(page.value().GetSaturation(), 0);
    EXPECT_EQ(page.marker().x, page.geometry().centre.x);
    EXPECT_EQ(page.marker().y, page.geometry().centre.y);
    // The colour comes back as the round trip of what was stored.
    EXPECT_EQ(page.GetColor(), RGB(90, 90, 90));

    const HWND pick = platform::GetDlgItem(self(), QDlgNeu::kIdPick);
    ASSERT_NE(pick, nullptr);
    // The button's rectangle comes in screen coordinates, while click takes client ones, so its
    // middle is converted first.
    click([&] {
        RECT r{};
        platform::GetWindowRect(pick, &r);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        platform::ScreenToClient(self(), &p);
        return p;
    }());
    EXPECT_EQ(host.picks, 1);
}

}  // namespace
}  // namespace dialogs_test

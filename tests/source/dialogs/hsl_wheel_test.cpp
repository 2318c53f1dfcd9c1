// The wheel, swatch and lightness mappings and the edit filters that the
// hue/saturation/lightness and neutralise pages share, and the RGB to HSL
// conversion the neutralise page picks colours through.
#include "source/dialogs/hsl_wheel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "source/jobs/tone/hsl_color.h"

namespace {

using hsl_wheel::Geometry;

// A square wheel as the pages' templates hold it, and a wide one whose
// horizontal distances count half.
const Geometry kSquare = hsl_wheel::make_geometry(RECT{20, 20, 170, 170}, RECT{20, 190, 170, 200});
// 200 by 100 gives an aspect of 2: horizontal offsets are halved before distances and angles are
// taken, so the wheel is an ellipse on the screen.
const Geometry kWide = hsl_wheel::make_geometry(RECT{0, 0, 200, 100}, RECT{0, 110, 200, 120});

// Distance on the circle, so that 359 and 1 are 2 apart and not 358.
int hue_distance(int a, int b) {
    const int d = std::abs(a - b) % 360;
    return d > 180 ? 360 - d : d;
}

TEST(HslWheel, GeometryComesFromTheHiddenControls) {
    EXPECT_EQ(kSquare.centre.x, 95);
    EXPECT_EQ(kSquare.centre.y, 95);
    // Half of the 150 pixels is 75, and the rim lies 12 further in, which leaves room for the
    // swatches of 12 pixels around it.
    EXPECT_FLOAT_EQ(kSquare.radius, 63.0f);
    EXPECT_FLOAT_EQ(kWide.aspect, 2.0f);
    const RECT strip = kSquare.strip;
    EXPECT_EQ(strip.left, 20);
    // The strip keeps the control's left edge, reaches one pixel past its right edge and lies 12
    // pixels lower.
    EXPECT_EQ(strip.right, 171);
    EXPECT_EQ(strip.top, 202);
    EXPECT_EQ(strip.bottom, 212);
}

// (20, 20) is 28.3 pixels out, 45 percent of 63, and with y downwards its hue is 315. (200, 1)
// lies at 359.7 degrees, which rounds to 360 and must come back as 0. On the wide wheel 76 pixels
// sideways count as 38, which is its full radius. Unlike a drag on the page, a point past the rim
// gives the hue of its own direction here.
TEST(HslWheel, PointsGiveHueAndSaturation) {
    struct Case {
        const char* name;
        const Geometry* g;
        int dx, dy;  // from the centre, y down
        int hue, saturation;
    } cases[] = {
        {"the centre", &kSquare, 0, 0, 0, 0},
        {"straight right", &kSquare, 30, 0, 0, 48},
        {"on the rim at the top", &kSquare, 0, -63, 90, 100},
        {"left", &kSquare, -63, 0, 180, 100},
        {"lower right", &kSquare, 20, 20, 315, 45},
        {"a hue rounding to 360 is 0", &kSquare, 200, 1, 0, 100},
        {"past the rim keeps the hue at 100", &kSquare, 0, 300, 270, 100},
        {"wide: horizontal counts half", &kWide, 76, 0, 0, 100},
        {"wide: under the half step is the centre", &kWide, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const hsl_wheel::HueSat got =
            hsl_wheel::point_to_hue_sat(*c.g, c.g->centre.x + c.dx, c.g->centre.y + c.dy);
        EXPECT_EQ(got.hue, c.hue) << c.name;
        EXPECT_EQ(got.saturation, c.saturation) << c.name;
    }
}

TEST(HslWheel, HueAndSaturationPlaceTheMarkerWhereTheyReadBack) {
    for (const Geometry* g : {&kSquare, &kWide}) {
        for (int hue = 0; hue < 360; hue += 15) {
            for (int saturation : {30, 60, 100}) {
                const POINT p = hsl_wheel::hue_sat_to_point(*g, hue, saturation);
                const hsl_wheel::HueSat back = hsl_wheel::point_to_hue_sat(*g, p.x, p.y);
                // Whole pixels: the hue is as near as a pixel and a half
                // at that distance from the centre allows.
                const double distance = saturation / 100.0 * g->radius;
                // The angle that 1.5 pixels span at this distance, rounded up. On the square wheel
                // that allows 5 degrees at saturation 30, where the marker is 18.9 pixels out, and
                // 2 degrees at the rim.
                const int hue_slack = static_cast<int>(std::ceil(std::atan(1.5 / distance) * 180.0 / 3.1415926));
                EXPECT_LE(hue_distance(back.hue, hue), hue_slack) << hue << "/" << saturation;
                // The same 1.5 pixels as a percentage of the radius: 150 / 63 = 2.4 allows 3.
                const int saturation_slack = static_cast<int>(std::ceil(150.0 / g->radius));
                EXPECT_LE(std::abs(back.saturation - saturation), saturation_slack) << hue << "/" << saturation;
            }
        }
        // At saturation 0 the hue has no effect, so 200 lands on the centre like any other.
        const POINT centre = hsl_wheel::hue_sat_to_point(*g, 200, 0);
        EXPECT_EQ(centre.x, g->centre.x);
        EXPECT_EQ(centre.y, g->centre.y);
    }
    // Hue 60 is upper right, 240 lower left.
    const POINT upper_right = hsl_wheel::hue_sat_to_point(kSquare, 60, 100);
    EXPECT_GT(upper_right.x, kSquare.centre.x);
    EXPECT_LT(upper_right.y, kSquare.centre.y);
    const POINT lower_left = hsl_wheel::hue_sat_to_point(kSquare, 240, 100);
    EXPECT_LT(lower_left.x, kSquare.centre.x);
    EXPECT_GT(lower_left.y, kSquare.centre.y);
}

// The rim itself belongs to the wheel. (45, 45) is 63.6 pixels out and just misses the radius of
// 63, while (44, 44) at 62.2 is inside.
TEST(HslWheel, OnTheWheelUpToTheRim) {
    struct Case {
        int dx, dy;
        bool on;
    } cases[] = {{0, 0, true}, {63, 0, true}, {64, 0, false}, {0, -63, true}, {45, 45, false}, {44, 44, true}};
    for (const Case& c : cases)
        EXPECT_EQ(hsl_wheel::on_wheel(kSquare, kSquare.centre.x + c.dx, kSquare.centre.y + c.dy), c.on)
            << c.dx << "," << c.dy;
    // Halved, 76 is 38 and still on the rim, and 78 is 39 and beyond it.
    EXPECT_TRUE(hsl_wheel::on_wheel(kWide, kWide.centre.x + 76, kWide.centre.y));
    EXPECT_FALSE(hsl_wheel::on_wheel(kWide, kWide.centre.x + 78, kWide.centre.y));
}

TEST(HslWheel, SwatchesSitAroundTheRimAtTheirHues) {
    const std::array<RECT, 6> swatches = hsl_wheel::swatch_rects(kSquare);
    // The swatch for hue 0 begins on the rim at x 158 and ends at 170, the control's right edge;
    // it is centred on the wheel's height.
    EXPECT_EQ(swatches[0].left, 95 + 63);
    EXPECT_EQ(swatches[0].top, 95 - 6);
    for (int i = 0; i < 6; ++i) {
        const RECT& r = swatches[i];
        EXPECT_EQ(r.right - r.left, 12) << i;
        EXPECT_EQ(r.bottom - r.top, 12) << i;
        const hsl_wheel::HueSat at =
            hsl_wheel::point_to_hue_sat(kSquare, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // Whole pixels shift a swatch's middle a little from its hue, hence the 6 degrees. The
        // circular distance is needed because the swatch at hue 0 may read just below 360.
        EXPECT_LE(hue_distance(at.hue, hsl_wheel::kSwatchHues[i]), 6) << i;
        EXPECT_FALSE(hsl_wheel::on_wheel(kSquare, (r.left + r.right) / 2, (r.top + r.bottom) / 2)) << i;
    }
}

// 200 steps share 150 pixels, so x is 20 + lightness x 0.75: 50 gives 57.5, rounded to 58. A pixel
// is worth 1.33 steps, and the way back can therefore be one off. Lightness 200 lands on 170, the
// last pixel before the strip's exclusive right edge.
TEST(HslWheel, LightnessAlongTheStrip) {
    struct Case {
        int lightness, x;
    } cases[] = {{0, 20}, {100, 95}, {200, 170}, {50, 58}};
    for (const Case& c : cases) {
        EXPECT_EQ(hsl_wheel::lightness_to_x(kSquare, c.lightness), c.x) << c.lightness;
        EXPECT_LE(std::abs(hsl_wheel::x_to_lightness(kSquare, c.x) - c.lightness), 1) << c.lightness;
    }
    const RECT marker = hsl_wheel::lightness_marker_rect(kSquare, 100);
    EXPECT_EQ(marker.left, 90);
    EXPECT_EQ(marker.right, 100);
    EXPECT_EQ(marker.top, kSquare.strip.top);
    EXPECT_EQ(marker.bottom, kSquare.strip.top + 10);
    // A drag beyond the bar's right end reads past 200, and the edit holds
    // the shown lightness at 100.
    const int beyond = hsl_wheel::x_to_lightness(kSquare, kSquare.strip.right + 40) - 100;
    EXPECT_GT(beyond, 100);
    EXPECT_EQ(hsl_wheel::read_edit(std::to_string(beyond), -100, 100).value, 100);
}

TEST(HslWheel, LightnessScalesAComponent) {
    struct Case {
        int lightness, component, result;
    } cases[] = {{0, 200, 0}, {100, 200, 200}, {200, 10, 255}, {50, 201, 100}, {150, 101, 178}, {250, 100, 255}};
    for (const Case& c : cases)
        EXPECT_EQ(hsl_wheel::adjust_lightness(c.lightness, c.component), c.result) << c.lightness << "/" << c.component;
}

TEST(HslWheel, MarkerPenIsWhiteOnDarkColours) {
    // Lightness 99 shows as -1 in the edit.
    struct Case {
        int lightness;
        bool white;
    } cases[] = {{0, true}, {99, true}, {100, false}, {200, false}};
    for (const Case& c : cases)
        EXPECT_EQ(hsl_wheel::marker_pen_is_white(c.lightness), c.white) << c.lightness;
}

// Keeps the text up to the first character that does not fit and drops the rest, so "a1" becomes
// empty and "12-3" becomes 12. A lone minus is accepted, or a negative number could not be typed
// key by key. The result is true when nothing was dropped.
TEST(HslWheel, SignedIntegerFilter) {
    struct Case {
        const char* text;
        const char* kept;
        bool whole;
    } cases[] = {
        {"1a", "1", false}, {"-5", "-5", true}, {"a1", "", false},   {"--1", "-", false},
        {"", "", true},     {"12-3", "12", false}, {"-", "-", true}, {"007", "007", true},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(hsl_wheel::filter_signed_integer(text), c.whole) << c.text;
        EXPECT_EQ(text, c.kept) << c.text;
    }
}

// An empty rewritten text means that the edit may stay as it is. It is filled when the number was
// out of range, not when letters were ignored: "1a" reads as 1 without a rewrite, since the filter
// handles that case. Empty text reads as 0.
TEST(HslWheel, EditsClampAndRewrite) {
    struct Case {
        const char* text;
        int low, high;
        int value;
        const char* rewritten;
    } cases[] = {
        {"400", 0, 359, 359, "359"},  {"-3", 0, 359, 0, "0"},       {"359", 0, 359, 359, ""},
        {"150", 0, 100, 100, "100"},  {"-5", -100, 100, -5, ""},    {"-150", -100, 100, -100, "-100"},
        {"1a", -100, 100, 1, ""},     {"", 0, 100, 0, ""},          {"1234567890", 0, 359, 359, "359"},
    };
    for (const Case& c : cases) {
        const hsl_wheel::EditValue got = hsl_wheel::read_edit(c.text, c.low, c.high);
        EXPECT_EQ(got.value, c.value) << c.text;
        EXPECT_EQ(got.rewritten, c.rewritten) << c.text;
    }
    // The lightness edit stores what it shows plus 100: -5 is 95.
    EXPECT_EQ(hsl_wheel::read_edit("-5", -100, 100).value + 100, 95);
}

// Lightness runs from -100 to 100, so 128 of 255 is 0.4 and gives 0. Greys have hue 0 and
// saturation 0. The hue may come out as 360, as for (255, 0, 1), because rounding is the last
// step; callers that need 0 to 359 must limit it themselves.
TEST(RgbToHsl, KnownColours) {
    struct Case {
        int r, g, b;
        int hue, saturation, lightness;
    } cases[] = {
        {0, 0, 0, 0, 0, -100},        {255, 255, 255, 0, 0, 100}, {128, 128, 128, 0, 0, 0},
        {255, 0, 0, 0, 100, 0},       {0, 255, 0, 120, 100, 0},   {0, 0, 255, 240, 100, 0},
        {255, 0, 1, 360, 100, 0},     {255, 255, 0, 60, 100, 0},  {255, 0, 255, 300, 100, 0},
    };
    for (const Case& c : cases) {
        // None of the rows expects -1, so a result that was not written shows up as a failure.
        int hue = -1, saturation = -1, lightness = -1;
        RgbToHsl(c.r, c.g, c.b, &hue, &saturation, &lightness);
        EXPECT_EQ(hue, c.hue) << c.r << " " << c.g << " " << c.b;
        EXPECT_EQ(saturation, c.saturation) << c.r << " " << c.g << " " << c.b;
        EXPECT_EQ(lightness, c.lightness) << c.r << " " << c.g << " " << c.b;
    }
}

TEST(RgbToHsl, AGridAgreesWithColorsys) {
    std::ifstream grid(std::string(VENTORA_SOURCE_DIR) + "tests/source/dialogs/data/rgb_to_hsl_grid.txt");
    ASSERT_TRUE(grid.is_open());
    int rows = 0;
    for (std::string line; std::getline(grid, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        int r = 0, g = 0, b = 0;
        double hue = 0, saturation = 0, lightness = 0;
        fields >> r >> g >> b >> hue >> saturation >> lightness;
        int h = -1, s = -1, l = -1;
        RgbToHsl(r, g, b, &h, &s, &l);
        const double hue_off = std::fabs(h - hue);
        // The hue may differ the short way round the circle, so 360 against 0.2 counts as 0.2.
        EXPECT_LE(std::fmin(hue_off, 360.0 - hue_off), 1.0) << line;
        EXPECT_LE(std::fabs(s - saturation), 1.0) << line;
        EXPECT_LE(std::fabs(l - lightness), 1.0) << line;
        ++rows;
    }
    // Guards against a data file that is empty or cut short, with which the loop would pass after
    // comparing little or nothing.
    EXPECT_GT(rows, 4000);
}

// Two steps separate the stored values from RgbToHsl: the hue 360 is held at 359, and 100 is added
// to the lightness, so a pure colour is stored with 100 and black with 0.
TEST(HslWheel, PickedColoursAsTheNeutralisePageStoresThem) {
    struct Case {
        COLORREF colour;
        int hue, saturation, lightness;
    } cases[] = {
        {RGB(255, 0, 1), 359, 100, 100},
        {RGB(128, 128, 128), 0, 0, 100},
        {RGB(0, 0, 0), 0, 0, 0},
        {RGB(0, 0, 255), 240, 100, 100},
    };
    for (const Case& c : cases) {
        const hsl_wheel::Hsl got = hsl_wheel::picked_colour_to_hsl(c.colour);
        // In hexadecimal a COLORREF shows blue first and red last, so RGB(255, 0, 1) is printed as
        // 100ff.
        EXPECT_EQ(got.hue, c.hue) << std::hex << c.colour;
        EXPECT_EQ(got.saturation, c.saturation) << std::hex << c.colour;
        EXPECT_EQ(got.lightness, c.lightness) << std::hex << c.colour;
    }
    // A grey pick puts the marker on the centre.
    const hsl_wheel::Hsl grey = hsl_wheel::picked_colour_to_hsl(RGB(90, 90, 90));
    const POINT marker = hsl_wheel::hue_sat_to_point(kSquare, grey.hue, grey.saturation);
    EXPECT_EQ(marker.x, kSquare.centre.x);
    EXPECT_EQ(marker.y, kSquare.centre.y);
}

}  // namespace

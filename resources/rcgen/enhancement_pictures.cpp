// The wheel's radius and swatches match a wheel control of 150 x 150
// pixels: radius 150 / 2 - 12, hue 0 to the right, growing counter-clockwise.
#include "enhancement_pictures.h"

#include <cmath>

namespace rcgen {
namespace {

constexpr uint32_t kClear = 0xC0C0C0u;
constexpr double kPi = 3.14159265358979323846;
constexpr int kWheelRadius = 63;

// Each channel is clamped to 0..1 before scaling and rounded half up, so 0.5 gives 128 and no
// channel spills into its neighbour's byte.
uint32_t pack(double r, double g, double b) {
    auto level = [](double v) { return static_cast<uint32_t>(std::lround(v < 0 ? 0 : (v > 1 ? 255 : v * 255))); };
    return (level(r) << 16) | (level(g) << 8) | level(b);
}

uint32_t wheel(int x, int y, int w, int h) {
    const double sx = x - w / 2, sy = y - h / 2;  // screen terms, y down
    const double d = std::hypot(sx, sy);
    // Negating sy makes the angle grow counter-clockwise although y runs down; atan2 gives
    // -180..180, and hue_colour wraps the negative half.
    if (d <= kWheelRadius)
        return hue_colour(std::atan2(-sy, sx) * 180.0 / kPi, d / kWheelRadius);
    // The swatches sit just outside the rim at every 60 degrees.
    const double r = kWheelRadius;
    // Cut to a whole pixel: 63 * 0.866 = 54.558 becomes 54, so the upper swatches cover sy from
    // -66 to -55.
    const double k = static_cast<int>(r * 0.866);
    const struct {
        double left, top;
        int hue;
    } swatches[] = {{r, -6, 0},           {r / 2, -k - 12, 60}, {-r / 2 - 12, -k - 12, 120},
                    {-r - 12, -6, 180},   {-r / 2 - 12, k, 240}, {r / 2, k, 300}};
    for (const auto& s : swatches) {
        if (sx >= s.left && sx < s.left + 12 && sy >= s.top && sy < s.top + 12)
            return hue_colour(s.hue, 1.0);
    }
    return kClear;
}

}  // namespace

uint32_t hue_colour(double hue_degrees, double saturation) {
    // fmod keeps the sign of its argument, so a turn is added first: -90 becomes 270, h = 4.5 and
    // x = 0.5, giving a violet between blue and magenta.
    const double h = std::fmod(hue_degrees + 360.0, 360.0) / 60.0;
    const double x = 1.0 - std::fabs(std::fmod(h, 2.0) - 1.0);
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
    case 0: r = 1; g = x; break;
    case 1: r = x; g = 1; break;
    case 2: g = 1; b = x; break;
    case 3: g = x; b = 1; break;
    case 4: r = x; b = 1; break;
    default: r = 1; b = x; break;
    }
    // Red at saturation 0.5 has grey 0.25, hence channels 0.75, 0.25, 0.25, packed as 191, 64, 64.
    const double grey = 0.5 * (1.0 - saturation);
    return pack(grey + r * saturation, grey + g * saturation, grey + b * saturation);
}

std::vector<EnhancementPicture> enhancement_pictures() {
    return {{312, 150, 159, wheel}};
}

}  // namespace rcgen

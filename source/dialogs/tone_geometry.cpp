/*
 * Converts between the values of the tone panels and what they show: pixel positions, midtone
 * levels, edit texts and graph heights. Each function is pure arithmetic on its arguments, and the
 * pairs that go out and back round or truncate, so a round trip can be off by one.
 */
#include "source/dialogs/tone_geometry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace dialogs {

int level_to_x(int left, int width, int level) {
    return left + static_cast<int>((width - 1) * level / 255.0 + 0.5);
}

int x_to_level(int left, int width, int x) {
    if (width <= 1) return 0;
    return static_cast<int>((x - left) * 255.0 / (width - 1) + 0.5);
}

int shift_to_x(int left, int right, int shift) {
    return static_cast<int>(left + (right - left) * ((shift + 100) / 200.0));
}

int x_to_shift(int left, int right, int x) {
    const int span = right - left - 1;
    if (span <= 0) return 0;
    return static_cast<int>(static_cast<double>(x - left) / span * 200 - 100);
}

int midtone_from_gamma(int gamma, int shadow, int highlight) {
    // Gamma 100 gives the factor 0.5: for 0..255 that is 127.5, rounded to 128.
    const int m = static_cast<int>(shadow + std::pow(0.5, gamma / 100.0) * (highlight - shadow) + 0.5);
    return std::clamp(m, std::min(shadow, highlight), std::max(shadow, highlight));
}

int gamma_from_midtone(int midtone, int shadow, int highlight) {
    // A midtone at or below the shadow has no usable logarithm, so it keeps 100, which the clamp
    // turns into the top gamma, 1000. The span counts one extra level so that 128 in 0..255 is
    // exactly one half, gamma 100.
    double d = 100.0;
    if (midtone > shadow)
        d = std::log(static_cast<double>(midtone - shadow) / (highlight - shadow + 1)) / std::log(0.5);
    d = std::clamp(d, 0.1, 10.0);
    return static_cast<int>(d * 100 + 0.5);
}

float midtone_ratio(int midtone, int shadow, int highlight) {
    if (highlight == shadow) return 0.5f;
    return static_cast<float>(midtone - shadow) / static_cast<float>(highlight - shadow);
}

std::string filter_signed_number(const std::string& text) {
    if (text.empty()) return text;
    const char first = text[0];
    if (first != '-' && std::isdigit(static_cast<unsigned char>(first)) == 0) return std::string();
    size_t end = 1;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0) ++end;
    // A lone minus survives, so a negative number can be typed; "-12a3" becomes "-12".
    return text.substr(0, end);
}

int leading_integer(const std::string& text) {
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

int decimal_hundredths(const std::string& text) {
    // An edit holds at most nine characters, yet "1e99" fits in them: hold
    // the value well inside int before truncating it.
    const double v = std::clamp(std::strtod(text.c_str(), nullptr), -1e6, 1e6);
    return static_cast<int>(v * 100);
}

double histogram_scale(unsigned max, unsigned fourth, int height, bool force_full_scale) {
    if (max == 0) return 0.0;
    // With a peak of 1000 and a fourth count of 400, the graph scales to 400. A fourth count of 0
    // cannot be divided by, so the peak is used.
    if (force_full_scale || fourth > max / 2 || fourth == 0) return height * 0.95 / max;
    return static_cast<double>(height) / fourth;
}

}  // namespace dialogs

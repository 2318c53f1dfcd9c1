#include "imaging/lut_primitives.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/image_utilities.h"
#include "source/jobs/tone/gamma_slider_tables.h"
#include "source/jobs/tone/lk_table.h"

namespace imaging {
namespace {

uint8_t clamp_byte(double v) {
    if (!(v >= 0.0))
        return 0;
    if (v >= 255.0)
        return 255;
    return static_cast<uint8_t>(v);
}

uint8_t clamp_byte_int(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// A power ramp of exponent 1 would otherwise lose an entry to rounding
// (x / 255 x 255 is not always x in floating point).
constexpr double kRampEpsilon = 1e-9;

}  // namespace

int lightening_gamma(int index) {
    return index >= 0 && index < kGammaSliderSteps ? GammaUpTable[index] : 0;
}

int darkening_gamma(int index) {
    return index >= 0 && index < kGammaSliderSteps ? GammaDownTable[index] : 0;
}

void identity_table(uint8_t* t) {
    for (int x = 0; x < 256; ++x)
        t[x] = static_cast<uint8_t>(x);
}

void levels_ramp(uint8_t* t, int white, int black) {
    const int span = white == black ? 1 : white - black;
    for (int x = 0; x < 256; ++x) {
        if (x < black)
            t[x] = 0;
        else if (x > white)
            t[x] = 255;
        else
            t[x] = clamp_byte_int((x - black) * 255 / span);
    }
}

void gamma_ramp(uint8_t* t, double gamma, int start, int end) {
    end = std::min(end, 255);
    start = std::max(start, 0);
    // A gamma of 0 or below has no exponent; the table stays a straight ramp.
    const double k = gamma > 0.0 ? 1.0 / gamma : 1.0;
    if (end >= start) {
        const double span = end == start ? 1.0 : static_cast<double>(end - start);
        for (int x = 0; x < 256; ++x) {
            if (x < start)
                t[x] = 0;
            else if (x > end)
                t[x] = 255;
            else
                t[x] = clamp_byte(std::pow((x - start) / span, k) * 255.0 + kRampEpsilon);
        }
        return;
    }
    const double span = static_cast<double>(start - end);
    for (int x = 0; x < 256; ++x) {
        if (x < end)
            t[x] = 255;
        else if (x > start)
            t[x] = 0;
    }
    for (int x = end; x <= start; ++x)
        t[(end + start) - x] = clamp_byte(std::pow((x - end) / span, k) * 255.0 + kRampEpsilon);
}

void gamma_table(uint8_t* t, int gamma100) {
    if (gamma100 == 100) {
        identity_table(t);
        return;
    }
    gamma_ramp(t, gamma100 / 100.0, 0, 255);
}

void range_gamma(uint8_t* t, int range, int position) {
    const int p = std::max(-100, std::min(100, position));
    switch (range) {
    case 1:
        if (p >= 0)
            gamma_ramp(t, lightening_gamma(p / 2) / 100.0, 0, 255);
        else
            gamma_ramp(t, darkening_gamma(-p / 2) / 100.0, -p, 255);
        return;
    case 2:
        if (p >= 0)
            gamma_ramp(t, lightening_gamma(p / 2) / 100.0, 0, 255 - p);
        else
            gamma_ramp(t, darkening_gamma(-p / 2) / 100.0, 0, 255);
        return;
    default:
        gamma_ramp(t, (p >= 0 ? lightening_gamma(p) : darkening_gamma(-p)) / 100.0, 0, 255);
        return;
    }
}

void three_range_table(uint8_t* t, int shadow, int highlight, int midtone) {
    uint8_t a[256];
    uint8_t m[256];
    range_gamma(a, 1, shadow);
    range_gamma(t, 2, highlight);
    for (int x = 0; x < 256; ++x)
        t[x] = a[t[x]];
    range_gamma(m, 3, midtone);
    for (int x = 0; x < 256; ++x)
        t[x] = m[t[x]];
}

void output_range_table(uint8_t* t, int high, int low) {
    if (high - low == 255) {
        identity_table(t);
        return;
    }
    for (int x = 0; x < 256; ++x)
        t[x] = clamp_byte_int(low + (((high - low) * (x + 1)) >> 8));
}

void contrast_brightness_table(uint8_t* t, int contrast, int brightness) {
    if (contrast == 0 && brightness == 0) {
        identity_table(t);
        return;
    }
    CLkTable table(256);
    table.SetContrastBrightness(contrast * 127 / 100 + 128, brightness * 127 / 100 + 128);
    for (int x = 0; x < 256; ++x)
        t[x] = clamp_byte_int(*table.At(x));
}

void compose_tables(uint8_t* c, const uint8_t* a, const uint8_t* b) {
    uint8_t result[256];
    for (int x = 0; x < 256; ++x)
        result[x] = b[a[x]];
    std::memcpy(c, result, 256);
}

void reverse_table(uint8_t* t) { ReverseBytes(t, 256); }

void spline_table(uint8_t* t, const int32_t* xs_in, const int32_t* ys_in, int count) {
    count = std::max(1, std::min(count, 20));
    double xs[20];
    double ys[20];
    for (int i = 0; i < count; ++i) {
        xs[i] = static_cast<int16_t>(xs_in[i] & 0xFFFF);
        ys[i] = static_cast<int16_t>(ys_in[i] & 0xFFFF);
    }
    // Natural spline: second derivatives m with m[0] = m[n-1] = 0, solved
    // by the tridiagonal sweep. Equal x values give an interval of width 0,
    // which is skipped rather than divided by.
    double m[20] = {};
    if (count > 2) {
        double c_prime[20] = {};
        double d_prime[20] = {};
        for (int i = 1; i < count - 1; ++i) {
            const double h0 = std::max(xs[i] - xs[i - 1], 1e-9);
            const double h1 = std::max(xs[i + 1] - xs[i], 1e-9);
            const double rhs = 6.0 * ((ys[i + 1] - ys[i]) / h1 - (ys[i] - ys[i - 1]) / h0);
            const double diag = 2.0 * (h0 + h1) - h0 * c_prime[i - 1];
            c_prime[i] = h1 / diag;
            d_prime[i] = (rhs - h0 * d_prime[i - 1]) / diag;
        }
        for (int i = count - 2; i >= 1; --i)
            m[i] = d_prime[i] - c_prime[i] * m[i + 1];
    }
    const int first_x = static_cast<int>(xs[0]);
    const int last_x = static_cast<int>(xs[count - 1]);
    for (int x = 0; x < 256; ++x) {
        if (x < first_x)
            t[x] = clamp_byte(ys[0]);
        else if (x > last_x)
            t[x] = clamp_byte(ys[count - 1]);
    }
    if (count == 1) {
        if (first_x >= 0 && first_x < 256)
            t[first_x] = clamp_byte(ys[0]);
        return;
    }
    for (int i = 0; i + 1 < count; ++i) {
        const double h = xs[i + 1] - xs[i];
        if (h <= 0.0)
            continue;
        const int from = std::max(0, static_cast<int>(xs[i]));
        const bool last = i + 2 == count;
        const int to = std::min(255, static_cast<int>(xs[i + 1]) - (last ? 0 : 1));
        for (int x = from; x <= to; ++x) {
            const double a = (xs[i + 1] - x) / h;
            const double b = (x - xs[i]) / h;
            const double y = a * ys[i] + b * ys[i + 1] +
                             ((a * a * a - a) * m[i] + (b * b * b - b) * m[i + 1]) * h * h / 6.0;
            t[x] = clamp_byte(y + kRampEpsilon);
        }
    }
}

}  // namespace imaging

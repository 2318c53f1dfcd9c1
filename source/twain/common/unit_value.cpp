#include "source/twain/common/unit_value.h"

#include <cstdio>

namespace {

// Units per inch, for the length units 0..4.
constexpr float kPerInch[5] = {1.0f, 2.54f, 25.4f, 6.0f, 72.0f};

bool known_unit(int unit) { return unit >= CUnitValue::kInch && unit <= CUnitValue::kPercent; }
bool length_unit(int unit) { return unit >= CUnitValue::kInch && unit <= CUnitValue::kPoint; }

}  // namespace

CUnitValue::CUnitValue(int unit, float value, float reference, int dpi) {
    Set(unit, value, reference, dpi);
}

BOOL CUnitValue::Set(int unit, float value, float reference, int dpi) {
    if (!known_unit(unit))
        return FALSE;
    m_unit = unit;
    m_value = value;
    m_reference = reference;
    m_dpi = dpi;
    return TRUE;
}

BOOL CUnitValue::SetReference(float reference) {
    m_reference = reference;
    return TRUE;
}

BOOL CUnitValue::SetDpi(int dpi) {
    m_dpi = dpi;
    return TRUE;
}

float CUnitValue::Convert(int to) const {
    const int from = m_unit;
    if (!known_unit(to) || !known_unit(from))
        return 0.0f;
    if (to == from)
        return m_value;
    const bool needs_reference = from == kPercent || to == kPercent;
    const bool needs_dpi = from == kPixel || to == kPixel;
    if ((needs_reference && m_reference == 0.0f) || (needs_dpi && m_dpi == 0))
        return 0.0f;

    if (from == kPercent || from == kPixel) {
        const float inches =
            from == kPercent ? m_value * m_reference / 100.0f : m_value / static_cast<float>(m_dpi);
        if (to == kPixel)
            return static_cast<float>(m_dpi) * inches;
        if (to == kPercent)
            return inches / m_reference * 100.0f;
        return kPerInch[to] * inches / kPerInch[kInch];
    }
    if (!length_unit(to)) {
        const float inches = m_value * kPerInch[kInch] / kPerInch[from];
        if (to == kPercent)
            return inches / m_reference * 100.0f;
        return static_cast<float>(m_dpi) * inches;
    }
    return m_value * kPerInch[to] / kPerInch[from];
}

std::string FormatUnitValue(float value, int unit) {
    char text[64];
    if (unit >= CUnitValue::kPica && unit <= CUnitValue::kPercent) {
        // Truncation of a float beyond the range of long is undefined;
        // such a length means nothing to a user anyway.
        const double v = value;
        const long whole = (v >= -2147483648.0 && v <= 2147483647.0) ? static_cast<long>(v) : 0;
        std::snprintf(text, sizeof text, "%ld", whole);
    } else {
        std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    }
    return text;
}

// A length with its unit, and the conversions between inch, centimetre,
// millimetre, pica, point, pixel (at a resolution) and percent (of a
// reference length in inches). The output-size settings and the numeric
// frame dialogs compute with it.
#pragma once

#include <string>

#include "platform/win/types.h"

class CUnitValue {
public:
    static constexpr int kInch = 0;
    static constexpr int kCentimetre = 1;
    static constexpr int kMillimetre = 2;
    static constexpr int kPica = 3;
    static constexpr int kPoint = 4;
    static constexpr int kPixel = 5;
    static constexpr int kPercent = 6;

    CUnitValue() = default;
    // A unit outside 0..6 leaves the value in inches, 0.
    CUnitValue(int unit, float value, float reference, int dpi);

    // FALSE, with nothing changed, for a unit outside 0..6. A reference or
    // dpi of 0 is taken: only the conversions that need it give 0, so a
    // caller that has no percent (or no pixels) need not invent one.
    BOOL Set(int unit, float value, float reference, int dpi);
    BOOL SetReference(float reference);
    BOOL SetDpi(int dpi);

    int GetUnit() const { return m_unit; }
    float GetValue() const { return m_value; }

    // The value in another unit; 0 for a unit outside 0..6, or when the
    // conversion goes to or from percent with a reference of 0, or to or
    // from pixels with a dpi of 0.
    float Convert(int unit) const;
    float ToInch() const { return Convert(kInch); }
    float ToCentimetre() const { return Convert(kCentimetre); }
    float ToMillimetre() const { return Convert(kMillimetre); }
    float ToPica() const { return Convert(kPica); }
    float ToPoint() const { return Convert(kPoint); }
    float ToPixel() const { return Convert(kPixel); }
    float ToPercent() const { return Convert(kPercent); }

private:
    int m_unit = kInch;
    float m_value = 0.0f;
    float m_reference = 0.0f;  // inches that 100 percent stands for
    int m_dpi = 0;
};

// Three decimals for inch, cm and mm (and any unknown unit); the whole
// number, truncated toward zero, for pica, point, pixel and percent.
std::string FormatUnitValue(float value, int unit);

/*
 * Cleans number text in place as it is typed, and reads the cleaned text as scaled integers. The
 * filters report whether anything had to change. The hundredths reader works digit by digit, so no
 * rounding enters.
 */
#include "source/control/panel_number_filter.h"

#include <cctype>

#include "source/twain/text/dialog_font.h"

namespace control {

namespace {

constexpr int kSaturated = 1000000;

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool filter_integer_text(std::string& text) {
    std::string kept;
    bool valid = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (is_digit(c) || (i == 0 && c == '-')) {
            kept += c;
            continue;
        }
        valid = false;
        if (i != 0)
            break;
        // Only a bad first character gets here: "x12" becomes "012", while "1x2" stops at the
        // break as "1".
        kept += '0';
    }
    text = kept;
    return valid;
}

bool filter_decimal_text(std::string& text) {
    std::string kept;
    bool dot = false;
    bool dropped = false;
    for (const char c : text) {
        if (is_digit(c)) {
            kept += c;
        } else if (c == '.' && !dot && !dropped) {
            kept += c;
            dot = true;
        } else {
            dropped = true;
        }
    }
    text = kept;
    return !dropped;
}

int integer_value(const std::string& text) { return text::leading_integer(text); }

int hundredths_value(const std::string& text) {
    int whole = 0;
    size_t i = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
        // Tested before each step, so whole stays below ten million and cannot overflow however
        // many digits follow.
        if (whole < kSaturated)
            whole = whole * 10 + (text[i] - '0');
    }
    int fraction = 0;
    int places = 0;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && is_digit(text[i]) && places < 2; ++i, ++places)
            fraction = fraction * 10 + (text[i] - '0');
    }
    // Pads missing decimals: "1.5" leaves fraction 5, then 50, giving 150.
    for (; places < 2; ++places)
        fraction *= 10;
    // 9999.99 still gives 999999; from 10000 on the result is held.
    if (whole >= kSaturated / 100)
        return kSaturated;
    return whole * 100 + fraction;
}

}  // namespace control

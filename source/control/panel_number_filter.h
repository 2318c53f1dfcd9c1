// What the control panel's edit fields accept while the user types: the
// highlight and shadow fields an integer, the gamma field a decimal number
// read exactly to hundredths (a binary float would make "1.15" 114).
#pragma once

#include <string>

namespace control {

// A leading digit or '-', then digits only. The first invalid character
// ends the number, except at the first place, where it becomes "0".
// Returns whether the text was already valid; text holds the filtered form.
bool filter_integer_text(std::string& text);
// Digits and the first '.'; every other character is dropped, and after
// the first dropped one no '.' is kept. Returns whether nothing was dropped.
bool filter_decimal_text(std::string& text);
// The integer the filtered text starts with ("-" alone gives 0); saturates.
int integer_value(const std::string& text);
// The decimal text times 100, cut after the second decimal: "1.15" is 115,
// "1.159" is 115, "" is 0. Saturates at a value far above any gamma.
int hundredths_value(const std::string& text);

}  // namespace control

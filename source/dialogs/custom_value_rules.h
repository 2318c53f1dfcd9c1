// The numbers behind the scan-setting dialogs that take a typed value: how
// much of a field's text counts, and what a typed number is held to. The
// dialogs correct the text itself only after a short delay, so the value
// and whether it had to be held are both needed at once.
#pragma once

#include <cstddef>
#include <string>

namespace setting_dialogs {

// The decimal number at the start of the text's first characters, as
// atoi reads it: "123456" with 5 characters is 12345, "12x" 12, "" 0.
int leading_number(const std::string& text, size_t characters);

struct HeldValue {
    int value;
    bool corrected;  // the typed number lay outside and was replaced
};

// Above the largest gives the largest, else below the smallest the
// smallest; anything between stays.
HeldValue hold_value(int typed, int smallest, int largest);

// A number as the fields show it ("%u").
std::string field_text(int value);

}  // namespace setting_dialogs

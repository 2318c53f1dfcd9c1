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

// A field's correction timer. A typed value that had to be held arms it;
// once armed it fires each period, correcting the text, until the field is
// typed in again, which stops it before the new value is looked at.
class CorrectionTimer {
public:
    // What a keystroke asks of the window's timer: stop it (it was
    // running) and then start it afresh (the new value had to be held).
    struct Request {
        bool stop;
        bool start;
    };
    Request typed(bool corrected);
    void fired() { m_fired = true; }
    void reset() { m_armed = m_fired = false; }
    bool armed() const { return m_armed; }
    bool has_fired() const { return m_fired; }

private:
    bool m_armed = false;  // started by the last keystroke
    bool m_fired = false;  // has run at least once since
};

// A number as the fields show it ("%u").
std::string field_text(int value);

}  // namespace setting_dialogs

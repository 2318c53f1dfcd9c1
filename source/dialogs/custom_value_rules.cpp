/*
 * Reduces a field's typed text to a number held within limits, and works out when the timer that
 * corrects the text must stop or start.
 */
#include "source/dialogs/custom_value_rules.h"

#include <cstdio>
#include <cstdlib>

#include "source/dialogs/preview_dialog_values.h"

namespace setting_dialogs {

int leading_number(const std::string& text, size_t characters) {
    return std::atoi(text.substr(0, characters).c_str());
}

HeldValue hold_value(int typed, int smallest, int largest) {
    const int held = preview_dialogs::clamp_to_limits(typed, smallest, largest);
    return HeldValue{held, held != typed};
}

CorrectionTimer::Request CorrectionTimer::typed(bool corrected) {
    // Built before the flags are overwritten: typed(false) right after typed(true) asks for a stop
    // and no start.
    const Request request{m_armed || m_fired, corrected};
    m_armed = corrected;
    m_fired = false;
    return request;
}

std::string field_text(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
    return text;
}

}  // namespace setting_dialogs

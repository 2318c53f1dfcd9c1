// How long the source may take to offer its first image, from opening it
// to its notice. The polling wait ends at the deadline by itself; a call
// into the source that does not come back (a device that hangs while the
// source is enabled) is ended by an alarm shortly after it, which removes
// the host's temporaries and ends the program.
#pragma once

#include <cstdint>
#include <string>

namespace acquire {

class FirstImageDeadline {
public:
    // Arms the alarm; message is what the user is told when time runs out.
    FirstImageDeadline(int seconds, std::string message);
    ~FirstImageDeadline();
    FirstImageDeadline(const FirstImageDeadline&) = delete;
    FirstImageDeadline& operator=(const FirstImageDeadline&) = delete;

    // The deadline on the clock, in milliseconds.
    uint64_t deadline_ms() const { return m_deadline_ms; }
    const std::string& message() const { return m_message; }
    // The first image is there: no alarm any more.
    void disarm();

private:
    uint64_t m_deadline_ms;
    std::string m_message;
};

}  // namespace acquire

#include "tools/ventora-acquire/first_image_deadline.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "platform/win/clock.h"
#include "tools/ventora-acquire/output_file.h"

namespace acquire {
namespace {

// The polling wait gets this head start, so that a source which merely
// sends nothing is closed in order rather than left behind.
constexpr unsigned kAlarmGraceSeconds = 1;

// Written before the alarm is armed; the handler only reads it.
char g_late[256];

void on_alarm(int) { abandon(g_late, 1); }

}  // namespace

FirstImageDeadline::FirstImageDeadline(int seconds, std::string message)
    : m_deadline_ms(platform::Clock::now_ms() + static_cast<uint64_t>(seconds) * 1000),
      m_message(std::move(message)) {
    std::snprintf(g_late, sizeof g_late, "ventora-acquire: %s\n", m_message.c_str());
    struct sigaction action {};
    action.sa_handler = on_alarm;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    ::alarm(static_cast<unsigned>(seconds) + kAlarmGraceSeconds);
}

FirstImageDeadline::~FirstImageDeadline() { disarm(); }

void FirstImageDeadline::disarm() { ::alarm(0); }

}  // namespace acquire

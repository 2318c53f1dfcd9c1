// The sharing program: one copy at a time, with its tray and windows (--ui,
// or by default on a display that answers), else as a headless daemon
// detached from its terminal unless asked to stay; its messages in a log
// file, and a clean stop on SIGTERM or SIGINT.
#pragma once

#include <signal.h>

namespace netshare {

// Exit statuses of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;
// Another copy holds the single-instance lock; this one ends at once.
inline constexpr int kExitAlreadyRunning = 3;
inline constexpr int kExitFailed = 1;

// The name of the single-instance lock in the system folder.
inline constexpr char kInstanceLockName[] = "Nelo_synchronise";

class NetShareService;
// With --ui the program runs windows(service, stop signals) in place of the
// wait for a stop signal; the windows live in their own library.
using WindowsRunner = int (*)(NetShareService& service, const sigset_t& stop_signals);
// Whether a display answers, so the windows can be shown without --ui.
using DisplayProbe = bool (*)();

int run_program(int argc, char** argv, WindowsRunner windows = nullptr, DisplayProbe display_answers = nullptr);

}  // namespace netshare

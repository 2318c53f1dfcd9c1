// The sharing program as a headless daemon until it has windows: one copy
// at a time, detached from its terminal unless asked to stay, its messages
// in a log file, and a clean stop on SIGTERM or SIGINT.
#pragma once

namespace netshare {

// Exit statuses of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;
// Another copy holds the single-instance lock; this one ends at once.
inline constexpr int kExitAlreadyRunning = 3;
inline constexpr int kExitFailed = 1;

// The name of the single-instance lock in the system folder.
inline constexpr char kInstanceLockName[] = "Nelo_synchronise";

int run_program(int argc, char** argv);

}  // namespace netshare

// Runs a program as a user would, in a folder, with one VENTORA_HOME, and
// collects its exit status and output within a deadline.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace acquire_test {

struct ProgramRun {
    int status = -1;  // exit status, or -1 when it did not end in time
    std::string out;
    std::string err;
};

std::string read_all(const std::string& path);

// The standard output of a shell command.
std::string run_capture(const std::string& command);

// argv[0] is program; stdout and stderr go to files in folder.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                       const std::string& ventora_home, int timeout_seconds);

// The two halves of run_program, for a test that acts on the program while
// it runs: the process id (-1 when it did not start), then its end.
int start_program(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                  const std::string& ventora_home);
ProgramRun finish_program(int pid, const std::string& program, const std::string& folder, int timeout_seconds);

// The same parts for programs that must run side by side: argv[0] is the
// file to execute, env is the whole environment, the working folder is
// folder, and stdout and stderr go to <folder><name>stdout and ...stderr.
// spawn_program answers -1 when nothing started.
pid_t spawn_program(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::string& folder, const std::string& name);
ProgramRun collect_program(pid_t pid, const std::string& folder, const std::string& name, int timeout_seconds);

}  // namespace acquire_test

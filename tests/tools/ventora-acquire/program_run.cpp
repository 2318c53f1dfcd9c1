/*
 * Starts child programs with posix_spawn, sends their stdout and stderr to files in a folder, and
 * polls until they end or a deadline passes. start_program and finish_program wrap spawn_program
 * and collect_program, and run_program chains the wrappers. The two halves share only the process
 * id and those files, so both need the same folder and name, and programs running side by side
 * need names or folders of their own.
 */
#include "program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace acquire_test {

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string read_all(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The command's exit status is dropped, so a caller that needs it has the shell echo it into the
// text; stderr is captured only when the command redirects it.
std::string run_capture(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return text;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    pclose(pipe);
    return text;
}

int start_program(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                  const std::string& ventora_home) {
    std::vector<std::string> env_text = {"VENTORA_HOME=" + ventora_home};
    // The child inherits the test's environment except these two variables; rfind at position 0 is
    // a prefix test. Without the filter an outer VENTORA_HOME would stand beside the one set
    // above.
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("VENTORA_HOME=", 0) != 0 && entry.rfind("VENTORA_DS_PATH=", 0) != 0)
            env_text.push_back(entry);
    }
    std::vector<std::string> argv_text = {program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    const pid_t pid = spawn_program(argv_text, env_text, folder, "");
    if (pid < 0)
        ADD_FAILURE() << "cannot start " << program;
    return pid;
}

ProgramRun finish_program(int pid, const std::string& program, const std::string& folder, int timeout_seconds) {
    // start_program has already recorded the failure, and waitpid on -1 would wait for any child
    // of the test.
    if (pid < 0)
        return {};
    return collect_program(pid, folder, "", timeout_seconds);
}

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                       const std::string& ventora_home, int timeout_seconds) {
    return finish_program(start_program(program, args, folder, ventora_home), program, folder, timeout_seconds);
}

pid_t spawn_program(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::string& folder, const std::string& name) {
    // posix_spawn takes mutable char pointers, so the strings are copied; the copies must stay
    // unchanged while the pointer arrays are in use.
    std::vector<std::string> env_text = env;
    std::vector<char*> envp;
    for (auto& e : env_text)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_text = argv;
    std::vector<char*> argv_pointers;
    for (auto& a : argv_text)
        argv_pointers.push_back(a.data());
    argv_pointers.push_back(nullptr);

    // Plain concatenation, so folder must end in a slash: "/tmp/x/" and "run." give
    // "/tmp/x/run.stdout".
    const std::string out_path = folder + name + "stdout";
    const std::string err_path = folder + name + "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv_text[0].c_str(), &actions, nullptr, argv_pointers.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

ProgramRun collect_program(pid_t pid, const std::string& folder, const std::string& name, int timeout_seconds) {
    ProgramRun result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    int wait_status = 0;
    while (waitpid(pid, &wait_status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            // SIGKILL cannot be caught, so the blocking waitpid that follows returns and reaps the
            // child. The result keeps status -1 and empty texts.
            kill(pid, SIGKILL);
            waitpid(pid, &wait_status, 0);
            ADD_FAILURE() << "a program did not end within " << timeout_seconds << " s";
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A program ended by a signal also gives -1, but without a recorded test failure.
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    result.out = read_all(folder + name + "stdout");
    result.err = read_all(folder + name + "stderr");
    return result;
}

}  // namespace acquire_test

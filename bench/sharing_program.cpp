/*
 * Runs the network server as a child process and reports it ready only when a loopback connection
 * succeeds. Starting goes in a fixed order: copy the files, pick the ports, write the settings
 * that carry them, spawn, then poll the command port. The process id ties start and stop together:
 * zero means there is no child to end, so stopping twice, or after a failed spawn, does nothing.
 */
#include "bench/sharing_program.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

extern char** environ;

namespace bench {
namespace {

using namespace std::chrono_literals;

// A port nothing holds at the moment of asking.
uint16_t free_port(int type) {
    const int fd = ::socket(AF_INET, type, 0);
    if (fd < 0)
        return 0;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    uint16_t port = 0;
    // Port 0 in the bind lets the kernel choose, and getsockname reads the choice back; a failure
    // of either leaves 0.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0)
        port = ntohs(local.sin_port);
    ::close(fd);
    return port;
}

bool accepts(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0;
    ::close(fd);
    return connected;
}

bool copy_file(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    // Inserting the buffer sets the fail bit when no byte is copied, so an empty source counts as
    // a failure, like a missing one.
    out << in.rdbuf();
    return in.good() && out.good();
}

}  // namespace

SharingProgram::~SharingProgram() { stop(); }

std::string SharingProgram::settings() const {
    return "[NetScan]\nCommandPort=" + std::to_string(m_command_port) + "\nDataPort=" +
           std::to_string(m_data_port) + "\nDiscoveryPort=" + std::to_string(m_discovery_port) + "\n";
}

bool SharingProgram::start(const std::string& system_folder) {
    const std::string system = VENTORA_SYSTEM_DIR;
    for (const char* name : {"qvnetworkui", "libQVScsi.so", "libSetupApi.so", "libCfgMgr32.so",
                             "libQVLocalChooser.so", "NeloModules.ini", "RurOrer.loc"}) {
        if (!copy_file(system + name, system_folder + name)) {
            std::fprintf(stderr, "bench: %s is not built\n", name);
            return false;
        }
    }
    const std::string program = system_folder + "qvnetworkui";
    // The copy was created as an ordinary data file without execute permission, and the spawn
    // needs it.
    if (::chmod(program.c_str(), 0755) != 0)
        return false;
    m_command_port = free_port(SOCK_STREAM);
    m_data_port = free_port(SOCK_STREAM);
    m_discovery_port = free_port(SOCK_DGRAM);
    // The ports must be set by now, since settings() reads them. Each temporary stream closes at
    // the end of its statement, so both files are written before the child starts.
    std::ofstream(system_folder + "NetScan.ini") << settings();
    std::ofstream(system_folder + "QVNetworkUI.ini") << "[NetworkUI]\nBindAddress=127.0.0.1\n";

    // The bench's own folder overrides reach only this process; the child
    // finds the same folder through its environment.
    std::vector<std::string> env_text{"VENTORA_HOME=" + system_folder};
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "VENTORA_HOME=", 13) != 0)
            env_text.emplace_back(*e);
    }
    std::vector<char*> env;
    // These pointers reach into the strings of env_text, which must not grow or change from here
    // until the spawn.
    for (std::string& e : env_text)
        env.push_back(&e[0]);
    env.push_back(nullptr);
    char foreground[] = "--foreground";
    std::string argv0 = program;
    char* argv[] = {&argv0[0], foreground, nullptr};
    // Its log lines would drown the figures; the log file keeps them.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = ::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // A failed spawn leaves the id unspecified; zero keeps stop() from signalling some other
        // process.
        m_pid = 0;
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (accepts(m_command_port))
            return true;
        std::this_thread::sleep_for(20ms);
    }
    std::fprintf(stderr, "bench: qvnetworkui does not listen\n");
    // The child may still be running here; m_pid keeps its id, so stop() or the destructor ends
    // it.
    return false;
}

void SharingProgram::stop() {
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        // With WNOHANG the call returns 0 while the child runs. Once it is reaped its id can be
        // reused, hence the reset.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = 0;
            return;
        }
        std::this_thread::sleep_for(10ms);
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, &status, 0);
    m_pid = 0;
}

}  // namespace bench

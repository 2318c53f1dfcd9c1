// The sharing program, qvnetworkui, run as a child process from a bench's
// private system folder on loopback ports picked at start, so a bench can
// measure the network module against the real server.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace bench {

class SharingProgram {
public:
    SharingProgram() = default;
    ~SharingProgram();
    SharingProgram(const SharingProgram&) = delete;
    SharingProgram& operator=(const SharingProgram&) = delete;

    // Copies the program and what it loads into system_folder, writes its
    // settings and the shared NetScan.ini (fresh ports), and starts it in
    // the foreground; true once it accepts connections.
    bool start(const std::string& system_folder);
    // SIGTERM, then a bounded wait (SIGKILL after it).
    void stop();
    std::string settings() const;

private:
    pid_t m_pid = 0;
    uint16_t m_command_port = 0;
    uint16_t m_data_port = 0;
    uint16_t m_discovery_port = 0;
};

}  // namespace bench

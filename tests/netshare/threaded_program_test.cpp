// qvnetworkui run as its users run it, from a private system folder: it
// serves a login in the foreground, keeps one copy at a time, writes its
// messages to its log file and stops cleanly on SIGTERM and SIGINT.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "netshare/scanner_id.h"
#include "tests/netshare/netshare_test_support.h"

extern char** environ;

namespace {

using namespace netshare_test;

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        m_command_port = free_port(SOCK_STREAM);
        m_data_port = free_port(SOCK_STREAM);
        const uint16_t discovery = free_port(SOCK_DGRAM);
        ASSERT_TRUE(m_folder.folder().write_file(
            "NetScan.ini", "[NetScan]\nCommandPort=" + std::to_string(m_command_port) +
                               "\nDataPort=" + std::to_string(m_data_port) +
                               "\nDiscoveryPort=" + std::to_string(discovery) + "\n"));
        ASSERT_TRUE(m_folder.folder().write_file("QVNetworkUI.ini",
                                                 "[NetworkUI]\nBindAddress=127.0.0.1\nDataConnectionWait=2000\n"));
        ASSERT_TRUE(m_folder.copy_library("qvnetworkui"));
        ASSERT_EQ(::chmod((m_folder.path() + "qvnetworkui").c_str(), 0755), 0);
    }
    void TearDown() override {
        for (pid_t pid : m_children) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    pid_t spawn(std::vector<std::string> args) {
        const std::string program = m_folder.path() + "qvnetworkui";
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (std::string& a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            return -1;
        m_children.push_back(pid);
        return pid;
    }
    // The exit status within timeout_ms, else -1.
    int wait_exit(pid_t pid, int timeout_ms = 10000) {
        int status = 0;
        const bool ended = eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, timeout_ms);
        if (!ended)
            return -1;
        m_children.erase(std::remove(m_children.begin(), m_children.end(), pid), m_children.end());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    }
    bool serving() {
        Client client;
        return client.connect(m_command_port);
    }
    std::string log() const { return file_text(m_folder.user_path() + "NetShare/qvnetworkui.log"); }

    SystemFolder m_folder;
    uint16_t m_command_port = 0;
    uint16_t m_data_port = 0;
    std::vector<pid_t> m_children;
};

TEST_F(Program, ServesInTheForegroundAndStopsOnEitherSignal) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        const pid_t pid = spawn({"--foreground"});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(eventually([&] { return serving(); }, 10000));
        // The default account on a scanner it added at start-up.
        const std::vector<ScannerListRecord> local = local_scanners();
        ASSERT_FALSE(local.empty());
        Client client;
        ASSERT_TRUE(client.connect(m_command_port));
        ASSERT_EQ(client.open(local[0], "Hoven", "Hoven", [&] { return m_data_port; }), 0);
        // The second copy ends at once and leaves the first serving.
        const pid_t second = spawn({"--foreground"});
        EXPECT_EQ(wait_exit(second), 3);
        ASSERT_EQ(::kill(pid, signal), 0);
        EXPECT_EQ(wait_exit(pid), 0);
        EXPECT_TRUE(client.closed_by_server());
    }
    const std::string text = log();
    EXPECT_NE(text.find("Started"), std::string::npos);
    EXPECT_NE(text.find("Stopping on SIGTERM"), std::string::npos);
    EXPECT_NE(text.find("Stopping on SIGINT"), std::string::npos);
}

TEST_F(Program, RunsDetachedAsADaemon) {
    const pid_t launcher = spawn({});
    ASSERT_GT(launcher, 0);
    EXPECT_EQ(wait_exit(launcher), 0);
    ASSERT_TRUE(eventually([&] { return serving(); }, 10000));
    // The daemon names its process in its log.
    const std::string marker = "Started as process ";
    std::string text;
    ASSERT_TRUE(eventually([&] { text = log(); return text.find(marker) != std::string::npos; }, 5000));
    const pid_t daemon = static_cast<pid_t>(std::stol(text.substr(text.find(marker) + marker.size())));
    ASSERT_GT(daemon, 1);
    ASSERT_NE(daemon, launcher);
    ASSERT_EQ(::kill(daemon, SIGTERM), 0);
    EXPECT_TRUE(eventually([&] { return !serving(); }, 10000));
    EXPECT_TRUE(eventually([&] { return log().find("Stopped") != std::string::npos; }, 5000));
}

TEST_F(Program, UnknownOptionsAreRefused) {
    const pid_t pid = spawn({"--bogus"});
    EXPECT_EQ(wait_exit(pid), 2);
}

}  // namespace

// qvnetworkui run as its users run it, from a private system folder: it
// serves a login in the foreground, keeps one copy at a time, writes its
// messages to its log file and stops cleanly on SIGTERM and SIGINT.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "interfaces/status.h"
#include "netshare/nud_codec.h"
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
        m_discovery_port = free_port(SOCK_DGRAM);
        ASSERT_TRUE(m_folder.folder().write_file(
            "NetScan.ini", "[NetScan]\nCommandPort=" + std::to_string(m_command_port) +
                               "\nDataPort=" + std::to_string(m_data_port) +
                               "\nDiscoveryPort=" + std::to_string(m_discovery_port) + "\n"));
        ASSERT_TRUE(write_settings(""));
        ASSERT_TRUE(m_folder.copy_library("qvnetworkui"));
        ASSERT_EQ(::chmod((m_folder.path() + "qvnetworkui").c_str(), 0755), 0);
    }
    // The program's own settings, with lines of the test's after the usual.
    bool write_settings(const std::string& extra) {
        return m_folder.folder().write_file(
            "QVNetworkUI.ini", "[NetworkUI]\nBindAddress=127.0.0.1\nDataConnectionWait=2000\n" + extra);
    }
    bool running(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == 0; }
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
    std::string log() const { return file_text(m_folder.path() + "NetShare/qvnetworkui.log"); }

    SystemFolder m_folder;
    uint16_t m_command_port = 0;
    uint16_t m_data_port = 0;
    uint16_t m_discovery_port = 0;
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

TEST_F(Program, DiscoveryBurstsAndStrayDatagramsLeaveItAnswering) {
    ASSERT_TRUE(write_settings("DropReportInterval=300\n"));
    const pid_t pid = spawn({"--foreground"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(eventually([&] { return serving(); }, 10000));
    const size_t scanners = local_scanners().size();
    ASSERT_EQ(scanners, 2u);
    // The responder binds its port on a thread of its own.
    ASSERT_TRUE(eventually([&] { return send_burst(m_discovery_port, 1, 29, scanners, 100).answered == 1; }, 10000));
    uint8_t network = 30;
    for (const int burst : {2, 10, 100}) {
        SCOPED_TRACE(std::to_string(burst) + " requests at once");
        const BurstOutcome outcome = send_burst(m_discovery_port, burst, network++, scanners);
        EXPECT_EQ(outcome.partial, 0u);
        EXPECT_GE(outcome.answered, static_cast<size_t>(std::min(burst, 10)));
        ASSERT_TRUE(running(pid));
    }
    int sender = 1;
    for (const DatagramCase& c : datagram_cases(scanners)) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bytes_answered(m_discovery_port, c.datagram, "127.40.0." + std::to_string(sender++)), c.answered_bytes);
    }
    const bool forged = send_forged(INADDR_LOOPBACK, m_discovery_port, INADDR_LOOPBACK, m_discovery_port,
                                    datagram_cases(scanners)[3].datagram);
    // The drops are in the log, the self-addressed one among them.
    EXPECT_TRUE(eventually([&] { return log().find("not of a request's size") != std::string::npos; }, 5000));
    if (forged) {
        EXPECT_TRUE(eventually([&] { return log().find("never answered") != std::string::npos; }, 5000));
    }
    // A good client afterwards: a whole answer, and the scan server serves.
    EXPECT_EQ(send_burst(m_discovery_port, 1, 41, scanners).answered, 1u);
    Client client;
    ASSERT_TRUE(client.connect(m_command_port));
    ASSERT_EQ(client.open(local_scanners()[0], "Hoven", "Hoven", [&] { return m_data_port; }), 0);
    EXPECT_EQ(client.simple(2002), std::optional<int32_t>(0));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(wait_exit(pid), 0);
}

// With the bounds it ships with: five seconds to log in.
TEST_F(Program, AClientThatHoldsTheServerIsDroppedAndTheNextServed) {
    const pid_t pid = spawn({"--foreground"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(eventually([&] { return serving(); }, 10000));
    const ScannerListRecord record = local_scanners().at(0);
    struct HoldCase {
        const char* name;
        Holding how;
    };
    const HoldCase cases[] = {
        {"idle", Holding::Idle},
        {"two bytes of a code", Holding::TwoBytesOfACode},
        {"a byte every 4 s", Holding::Drip},
    };
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        const HoldOutcome outcome = hold_then_serve(m_command_port, c.how, 4000, 12000, record, "Hoven", "Hoven",
                                                    [&] { return m_data_port; });
        EXPECT_GE(outcome.held_ms, 4900);
        EXPECT_LT(outcome.held_ms, 6500);
        EXPECT_GE(outcome.served_after_ms, 0);
        EXPECT_LT(outcome.served_after_ms, 1000);
        EXPECT_EQ(outcome.served_status, 0);
        ASSERT_TRUE(running(pid));
    }
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(wait_exit(pid), 0);
    const std::string text = log();
    EXPECT_NE(text.find("ended after 5 s: no login within 5000 ms"), std::string::npos) << text;
    EXPECT_NE(text.find("Login from 127.0.0.1 as \"Hoven\": accepted"), std::string::npos) << text;
}

TEST_F(Program, ADamagedUserFileLetsNoOneInAndTheLogSaysWhy) {
    std::vector<uint8_t> damaged = netshare::encode_users({account("Hoven", "Hoven", netshare::kPermissionScan)});
    damaged[0] = 5;  // five records announced, one there
    ASSERT_TRUE(m_folder.folder().write_file("NetShare/User.nud", std::string(damaged.begin(), damaged.end())));
    const pid_t pid = spawn({"--foreground"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(eventually([&] { return serving(); }, 10000));
    const ScannerListRecord record = local_scanners().at(0);
    // Neither the account the file held nor the default account.
    for (const char* user : {"Hoven", "hoven"}) {
        Client client;
        ASSERT_TRUE(client.connect(m_command_port));
        EXPECT_EQ(client.open_until_data(record, user, "Hoven"), status::kInvalidUser);
        EXPECT_TRUE(client.closed_by_server());
    }
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(wait_exit(pid), 0);
    const std::string text = log();
    const std::string path = m_folder.path() + "NetShare/User.nud";
    EXPECT_NE(text.find("Refused " + path + ": its record count does not fit the file"), std::string::npos) << text;
    EXPECT_NE(text.find("No account can log in until " + path + " is repaired"), std::string::npos) << text;
    EXPECT_NE(text.find("no account can log in while the user file is refused"), std::string::npos) << text;
    // The damaged file is kept for its repair.
    EXPECT_EQ(file_text(path), std::string(damaged.begin(), damaged.end()));
}

TEST_F(Program, PasswordsInTheClearAreStoredAsDigestsAtStart) {
    netshare::UserRecord clear;
    netshare::set_field(clear.user_name, sizeof clear.user_name, "Hoven");
    netshare::set_field(reinterpret_cast<char*>(clear.password), sizeof clear.password, "Plain-Hoven");
    clear.permissions = netshare::kPermissionScan;
    const std::vector<uint8_t> bytes = netshare::encode_users({clear});
    const std::string path = m_folder.path() + "NetShare/User.nud";
    ASSERT_TRUE(m_folder.folder().write_file("NetShare/User.nud", std::string(bytes.begin(), bytes.end())));
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    const pid_t pid = spawn({"--foreground"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(eventually([&] { return serving(); }, 10000));
    const std::string stored = file_text(path);
    EXPECT_EQ(stored.size(), bytes.size());
    EXPECT_EQ(stored.find("Plain-Hoven"), std::string::npos);
    EXPECT_EQ(stored[4 + 32], '\x01') << "a digest entry";
    struct stat info{};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The password still works, now against its digest.
    Client client;
    ASSERT_TRUE(client.connect(m_command_port));
    EXPECT_EQ(client.open(local_scanners().at(0), "Hoven", "Plain-Hoven", [&] { return m_data_port; }), 0);
    EXPECT_EQ(client.simple(2002), std::optional<int32_t>(0));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(wait_exit(pid), 0);
    EXPECT_NE(log().find("Stored 1 password of " + path + " as digests"), std::string::npos) << log();
}

TEST_F(Program, UnknownOptionsAreRefused) {
    const pid_t pid = spawn({"--bogus"});
    EXPECT_EQ(wait_exit(pid), 2);
}

}  // namespace

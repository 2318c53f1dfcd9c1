// qvnetworkui run as its users run it, from a private system folder: it
// serves a login in the foreground, keeps one copy at a time, writes its
// messages to its log file and stops cleanly on SIGTERM and SIGINT.
#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "devices/netclient/net/wire_codec.h"
#include "netshare/scanner_id.h"
#include "tests/netshare/netshare_test_support.h"
#include "tests/other_users.h"

extern char** environ;

namespace {

using namespace netshare_test;

// The names in a folder, sorted.
std::vector<std::string> names_under(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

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
        std::vector<std::string> argv = {m_folder.path() + "qvnetworkui"};
        argv.insert(argv.end(), args.begin(), args.end());
        return spawn_with(argv, environ);
    }
    // argv[0] is the file to run; env the whole environment.
    pid_t spawn_with(std::vector<std::string> argv, char** env) {
        std::vector<char*> pointers;
        for (std::string& a : argv)
            pointers.push_back(&a[0]);
        pointers.push_back(nullptr);
        pid_t pid = -1;
        if (::posix_spawn(&pid, pointers[0], nullptr, nullptr, pointers.data(), env) != 0)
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
    // The default account on the first scanner it added at start-up; -1
    // when there is none or no connection.
    int32_t open_default_account(Client& client) {
        const std::vector<ScannerListRecord> local = local_scanners();
        if (local.empty() || !client.connect(m_command_port))
            return -1;
        return client.open(local[0], "Hoven", "Hoven", [&] { return m_data_port; });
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
        Client client;
        ASSERT_EQ(open_default_account(client), 0);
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

// Installed read-only and run by an unprivileged user, the program serves a
// whole scan; its data files go to that user's folder, readable by that
// user alone, and the install is never written.
TEST_F(Program, AnUnprivilegedUserServesAScanWithPrivateDataFiles) {
    const std::string why = other_users::why_not();
    if (!why.empty())
        GTEST_SKIP() << why;
    const other_users::User user = other_users::nobody();
    // The system folder's parent is the test's private folder: opened for
    // walking through, as an install's parents are.
    const std::string root = m_folder.path().substr(0, m_folder.path().size() - std::string("system/").size());
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
    const std::string home = root + "home/";
    const std::string locks = root + "shared-locks/";
    ASSERT_TRUE(other_users::make_owned_folder(home, user));
    ASSERT_EQ(::mkdir(locks.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(locks.c_str(), 01777), 0);
    const std::vector<std::string> system_before = names_under(m_folder.path());

    std::vector<std::string> env_text = {"PATH=/usr/bin:/bin", "HOME=" + home, "VENTORA_LOCK_DIR=" + locks,
                                         "ASAN_OPTIONS=detect_leaks=0"};
    std::vector<char*> env;
    for (std::string& e : env_text)
        env.push_back(&e[0]);
    env.push_back(nullptr);
    const pid_t pid =
        spawn_with(other_users::as_user(user, {m_folder.path() + "qvnetworkui", "--foreground"}), env.data());
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(eventually([&] { return serving(); }, 10000));
    {
        Client client;
        ASSERT_EQ(open_default_account(client), 0);
        const ScanFrameParameters frame = frame_for(1212, 2400, 30, 17, 150, 2);
        ASSERT_EQ(client.simple(net::wire::ReserveScanner), std::optional<int32_t>(0));
        ASSERT_EQ(client.set_frame(frame), std::optional<int32_t>(0));
        const uint32_t no_flags[] = {0};
        ASSERT_EQ(client.simple(net::wire::Scan, 1, no_flags), std::optional<int32_t>(0));
        ASSERT_EQ(client.wait_ready(), std::optional<int32_t>(0));
        std::vector<uint8_t> image;
        ASSERT_EQ(client.raw_read(30 * 17, &image), std::optional<int32_t>(0));
        EXPECT_EQ(image, expected_chart(frame));
        ASSERT_EQ(client.simple(net::wire::ReleaseScannerObject), std::optional<int32_t>(0));
    }
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(wait_exit(pid), 0);

    const std::string data = home + ".config/ventora/NetShare/";
    struct stat st {};
    ASSERT_EQ(::stat(data.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const std::vector<std::string> files = names_under(data);
    EXPECT_NE(std::find(files.begin(), files.end(), "qvnetworkui.log"), files.end());
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        ASSERT_EQ(::stat((data + name).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, user.uid);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    EXPECT_EQ(names_under(m_folder.path()), system_before);
}

TEST_F(Program, UnknownOptionsAreRefused) {
    const pid_t pid = spawn({"--bogus"});
    EXPECT_EQ(wait_exit(pid), 2);
}

}  // namespace

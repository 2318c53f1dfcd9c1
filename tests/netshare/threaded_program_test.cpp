// qvnetworkui run as its users run it, from a private system folder: it
// serves a login in the foreground, keeps one copy at a time, writes its
// messages to its log file and stops cleanly on SIGTERM and SIGINT.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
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

#include "interfaces/status.h"
#include "netshare/nud_codec.h"
#include "devices/netclient/net/wire_codec.h"
#include "netshare/scanner_id.h"
#include "tests/netshare/netshare_test_support.h"
#include "tests/other_users.h"

// Starts the program as child processes and judges it from outside: by exit status, replies over
// loopback sockets, log text and the files it leaves. SetUp puts the program, its ports and its
// settings in place before a test spawns it. A test then polls serving(), because a spawn returns
// before the program listens, acts as a client, sends a signal and collects the status with
// wait_exit. Pids the fixture spawns stay in m_children until wait_exit has reaped them, and
// TearDown kills those left over.
extern char** environ;

namespace {

using namespace netshare_test;

// The names in a folder, sorted.
std::vector<std::string> names_under(const std::string& folder) {
    // A folder that cannot be opened gives an empty list, the same as an empty folder.
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    // readdir returns entries in no set order, so two listings can be compared only once sorted.
    std::sort(names.begin(), names.end());
    return names;
}

std::string file_text(const std::string& path) {
    // A file that cannot be opened reads as empty text, which lets a test poll the log before the
    // program has created it.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Program : public ::testing::Test {
protected:
    // The ports are chosen afresh for each test and written where the program finds them, so the
    // test and the program agree on them without talking. A failed ASSERT here keeps the test body
    // from running.
    void SetUp() override {
        m_command_port = free_port(SOCK_STREAM);
        m_data_port = free_port(SOCK_STREAM);
        m_discovery_port = free_port(SOCK_DGRAM);
        ASSERT_TRUE(write_program_ports(m_folder, m_command_port, m_data_port, m_discovery_port));
        ASSERT_TRUE(write_settings(""));
        ASSERT_TRUE(m_folder.copy_library("qvnetworkui"));
        // The copy needs its execute bit, and needs it for everyone because one test runs the
        // program as another user.
        ASSERT_EQ(::chmod((m_folder.path() + "qvnetworkui").c_str(), 0755), 0);
    }
    // The program's own settings, with lines of the test's after the usual.
    bool write_settings(const std::string& extra) {
        // The extra lines land in the NetworkUI section because it is the last one open in the
        // text. A test that wants its own settings calls this again before it spawns the program.
        return m_folder.folder().write_file(
            "QVNetworkUI.ini", "[NetworkUI]\nBindAddress=127.0.0.1\nDataConnectionWait=2000\n" + extra);
    }
    // With WNOHANG, waitpid gives 0 while the child still runs. For a child that has ended, this
    // call itself reaps it, so its exit status can no longer be had from wait_exit.
    bool running(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == 0; }
    // SIGKILL cannot be caught, so the blocking waitpid after it comes back even for a program
    // that ignores its other signals. This runs before the fixture's members are destroyed, so
    // these children are gone before m_folder is.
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
        // posix_spawn wants an array of writable char pointers ended by a null. They point into
        // argv's own strings, so argv must not grow or go away before the spawn.
        for (std::string& a : argv)
            pointers.push_back(&a[0]);
        pointers.push_back(nullptr);
        pid_t pid = -1;
        // posix_spawn returns an error number, not -1, when it fails. It takes the path as given
        // and does not search PATH.
        if (::posix_spawn(&pid, pointers[0], nullptr, nullptr, pointers.data(), env) != 0)
            return -1;
        m_children.push_back(pid);
        return pid;
    }
    // The exit status within timeout_ms, else -1.
    int wait_exit(pid_t pid, int timeout_ms = 10000) {
        int status = 0;
        // The poll that finds the child ended also reaps it and fills in status, so no second wait
        // follows.
        const bool ended = eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, timeout_ms);
        if (!ended)
            return -1;
        // Once reaped, the pid may be given to an unrelated process, so it must leave the list
        // before TearDown sends its kills.
        m_children.erase(std::remove(m_children.begin(), m_children.end(), pid), m_children.end());
        // A child ended by a signal has no exit status and gives -2, which keeps a crash apart
        // from the -1 of a timeout. An exit with 3 gives 3.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    }
    // The default account on the first scanner it added at start-up; -1
    // when there is none or no connection.
    int32_t open_default_account(Client& client) {
        const std::vector<ScannerListRecord> local = local_scanners();
        // The empty check comes first because local[0] is read below.
        if (local.empty() || !client.connect(m_command_port))
            return -1;
        return client.open(local[0], "Hoven", "Hoven", [&] { return m_data_port; });
    }
    bool serving() {
        // A connection is proof enough that the command port listens. It is dropped on return
        // without a request having been sent.
        Client client;
        return client.connect(m_command_port);
    }
    std::string log() const { return file_text(m_folder.user_path() + "NetShare/qvnetworkui.log"); }

    SystemFolder m_folder;
    uint16_t m_command_port = 0;
    uint16_t m_data_port = 0;
    uint16_t m_discovery_port = 0;
    // Children started and not yet collected by wait_exit.
    std::vector<pid_t> m_children;
};

TEST_F(Program, ServesInTheForegroundAndStopsOnEitherSignal) {
    // Both rounds use the same folder and ports, so the second start also shows that the first run
    // gave them up.
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        const pid_t pid = spawn({"--foreground"});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(eventually([&] { return serving(); }, 10000));
        Client client;
        // The session is left open on purpose: the signal must end the program while a client is
        // still logged in.
        ASSERT_EQ(open_default_account(client), 0);
        // The second copy ends at once and leaves the first serving.
        const pid_t second = spawn({"--foreground"});
        // Status 3 tells a second copy from a clean stop, 0, and from a refused option, 2.
        EXPECT_EQ(wait_exit(second), 3);
        ASSERT_EQ(::kill(pid, signal), 0);
        EXPECT_EQ(wait_exit(pid), 0);
        EXPECT_TRUE(client.closed_by_server());
    }
    // The log is read after both runs, so the text for SIGTERM is found only if the second start
    // kept what the first had written.
    const std::string text = log();
    EXPECT_NE(text.find("Started"), std::string::npos);
    EXPECT_NE(text.find("Stopping on SIGTERM"), std::string::npos);
    EXPECT_NE(text.find("Stopping on SIGINT"), std::string::npos);
}

TEST_F(Program, RunsDetachedAsADaemon) {
    // The spawned process is just the launcher: it exits with 0 and the server goes on in another
    // process, which is not this test's child.
    const pid_t launcher = spawn({});
    ASSERT_GT(launcher, 0);
    EXPECT_EQ(wait_exit(launcher), 0);
    ASSERT_TRUE(eventually([&] { return serving(); }, 10000));
    // The daemon names its process in its log.
    const std::string marker = "Started as process ";
    std::string text;
    // The lambda stores the text it tested, so the number is parsed from the very copy in which
    // the marker was found.
    ASSERT_TRUE(eventually([&] { text = log(); return text.find(marker) != std::string::npos; }, 5000));
    const pid_t daemon = static_cast<pid_t>(std::stol(text.substr(text.find(marker) + marker.size())));
    // kill gives pids of 0 and below a group meaning, and pid 1 is the system's first process, so
    // a misread number must stop the test before the signal is sent.
    ASSERT_GT(daemon, 1);
    ASSERT_NE(daemon, launcher);
    ASSERT_EQ(::kill(daemon, SIGTERM), 0);
    // waitpid works on children alone, so the end of the daemon is seen by its port no longer
    // taking connections and by its last log line.
    EXPECT_TRUE(eventually([&] { return !serving(); }, 10000));
    EXPECT_TRUE(eventually([&] { return log().find("Stopped") != std::string::npos; }, 5000));
}

TEST_F(Program, DiscoveryBurstsAndStrayDatagramsLeaveItAnswering) {
    // The settings are written again before the spawn, so that the program starts with the added
    // line.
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
        // The bursts use numbers 30, 31 and 32, apart from the 29 of the probe and the 41 of the
        // last check.
        const BurstOutcome outcome = send_burst(m_discovery_port, burst, network++, scanners);
        EXPECT_EQ(outcome.partial, 0u);
        // A burst of 2 must be answered in full and one of 10 as well, while for 100 just 10
        // answers are required. Requests may go unanswered under load, but an answer that is begun
        // must be whole.
        EXPECT_GE(outcome.answered, static_cast<size_t>(std::min(burst, 10)));
        ASSERT_TRUE(running(pid));
    }
    int sender = 1;
    for (const DatagramCase& c : datagram_cases(scanners)) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bytes_answered(m_discovery_port, c.datagram, "127.40.0." + std::to_string(sender++)), c.answered_bytes);
    }
    // Source and destination are both the responder's own address and port. An answer to such a
    // datagram would come back to the responder as new input. Where the send is not possible, the
    // matching log check is left out.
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
    // at() throws on an empty list, which fails the test instead of reading past the end.
    const ScannerListRecord record = local_scanners().at(0);
    struct HoldCase {
        const char* name;
        Holding how;
    };
    // The drip matters most: its bytes come 4 s apart, within the 5 s limit, so a limit that
    // started again with each byte would never run out. The whole login has to be bounded.
    const HoldCase cases[] = {
        {"idle", Holding::Idle},
        {"two bytes of a code", Holding::TwoBytesOfACode},
        {"a byte every 4 s", Holding::Drip},
    };
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        const HoldOutcome outcome = hold_then_serve(m_command_port, c.how, 4000, 12000, record, "Hoven", "Hoven",
                                                    [&] { return m_data_port; });
        // The window around the 5000 ms limit allows 100 ms for measuring early and 1500 ms for a
        // busy machine.
        EXPECT_GE(outcome.held_ms, 4900);
        EXPECT_LT(outcome.held_ms, 6500);
        // The drop and the answer are seen on two client threads, so the
        // answer may be noticed a scheduling slice before the drop.
        EXPECT_GE(outcome.served_after_ms, -kObservationSlackMs);
        // The next client must not have to sit out a limit of its own; it is served within a
        // second of the drop.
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
    // The file is well formed apart from its count, so the refusal can come from nothing but the
    // mismatch.
    std::vector<uint8_t> damaged = netshare::encode_users({account("Hoven", "Hoven", netshare::kPermissionScan)});
    damaged[0] = 5;  // five records announced, one there
    ASSERT_TRUE(m_folder.folder().write_user_file("NetShare/User.nud", std::string(damaged.begin(), damaged.end())));
    const pid_t pid = spawn({"--foreground"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(eventually([&] { return serving(); }, 10000));
    const ScannerListRecord record = local_scanners().at(0);
    // Neither the account the file held nor the default account.
    for (const char* user : {"Hoven", "hoven"}) {
        Client client;
        ASSERT_TRUE(client.connect(m_command_port));
        // The name and password are those the damaged file holds, yet the status is that of an
        // unknown user: no record of a refused file is used, not even the one that is whole.
        EXPECT_EQ(client.open_until_data(record, user, "Hoven"), status::kInvalidUser);
        EXPECT_TRUE(client.closed_by_server());
    }
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(wait_exit(pid), 0);
    const std::string text = log();
    const std::string path = m_folder.user_path() + "NetShare/User.nud";
    EXPECT_NE(text.find("Refused " + path + ": its record count does not fit the file"), std::string::npos) << text;
    EXPECT_NE(text.find("No account can log in until " + path + " is repaired"), std::string::npos) << text;
    EXPECT_NE(text.find("no account can log in while the user file is refused"), std::string::npos) << text;
    // The damaged file is kept for its repair.
    EXPECT_EQ(file_text(path), std::string(damaged.begin(), damaged.end()));
}

TEST_F(Program, PasswordsInTheClearAreStoredAsDigestsAtStart) {
    netshare::UserRecord clear;
    netshare::set_field(clear.user_name, sizeof clear.user_name, "Hoven");
    // The password goes in as plain text in place of a digest, which is the state the program has
    // to convert.
    netshare::set_field(reinterpret_cast<char*>(clear.password), sizeof clear.password, "Plain-Hoven");
    clear.permissions = netshare::kPermissionScan;
    const std::vector<uint8_t> bytes = netshare::encode_users({clear});
    const std::string path = m_folder.user_path() + "NetShare/User.nud";
    ASSERT_TRUE(m_folder.folder().write_user_file("NetShare/User.nud", std::string(bytes.begin(), bytes.end())));
    // The wide mode is set on purpose, so that finding 0600 later proves the program narrowed it.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    const pid_t pid = spawn({"--foreground"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(eventually([&] { return serving(); }, 10000));
    const std::string stored = file_text(path);
    // The conversion happens in place: the digest takes the room of the clear text and the file
    // keeps its length.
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

// Installed read-only and run by an unprivileged user, the program serves a
// whole scan; its data files go to that user's folder, readable by that
// user alone, and the install is never written.
TEST_F(Program, AnUnprivilegedUserServesAScanWithPrivateDataFiles) {
    // An empty reason means the switch of user is possible here; otherwise the test is skipped,
    // not failed.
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
    // mkdir's mode is reduced by the umask, so the shared mode needs a chmod. The sticky bit lets
    // all users create files there but remove just their own.
    ASSERT_EQ(::chmod(locks.c_str(), 01777), 0);
    const std::vector<std::string> system_before = names_under(m_folder.path());

    // This is the child's whole environment, so HOME leads to the other user's folder and not to
    // the tester's. In a build with AddressSanitizer the leak check at exit is off, since a report
    // would change the exit status.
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
        // The frame is 30 pixels by 17 lines at one byte a pixel, so the whole image is 510 bytes.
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
    // The folder is listed instead of a fixed set of names, so a data file added later is held to
    // the same owner and mode.
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        ASSERT_EQ(::stat((data + name).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, user.uid);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // The comparison is of names, so a file left behind in or removed from the install's top
    // folder shows up.
    EXPECT_EQ(names_under(m_folder.path()), system_before);
}

TEST_F(Program, UnknownOptionsAreRefused) {
    const pid_t pid = spawn({"--bogus"});
    EXPECT_EQ(wait_exit(pid), 2);
}

}  // namespace

namespace {

using namespace netshare_test;

// Spawns the program with its standard error into a file; -1 on failure.
pid_t spawn_quietly(const std::string& program, std::vector<std::string> args, const std::string& error_file) {
    // Works like spawn_with but does not enter the pid in m_children; the caller has to do that
    // for TearDown to clean up.
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& a : argv)
        pointers.push_back(&a[0]);
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file is opened as descriptor 2 in the child alone, so the test's own standard error is
    // untouched. O_TRUNC clears text from an earlier run.
    posix_spawn_file_actions_addopen(&actions, 2, error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

TEST_F(Program, WithItsWindowsItServesKeepsOneCopyAndStopsAsOnExit) {
    // The two copies write to separate files, so a message from the first cannot be taken for one
    // from the second.
    const std::string first_errors = m_folder.user_path() + "first.err";
    const std::string second_errors = m_folder.user_path() + "second.err";
    const pid_t pid = spawn_quietly(m_folder.path() + "qvnetworkui", {"--ui"}, first_errors);
    ASSERT_GT(pid, 0);
    // Entered before the first ASSERT that depends on the program, so that a failed test still
    // ends it.
    m_children.push_back(pid);
    ASSERT_TRUE(eventually([&] { return serving(); }, 10000));
    Client client;
    ASSERT_EQ(open_default_account(client), 0);
    const pid_t second = spawn_quietly(m_folder.path() + "qvnetworkui", {"--ui"}, second_errors);
    ASSERT_GT(second, 0);
    m_children.push_back(second);
    EXPECT_EQ(wait_exit(second), 3);
    EXPECT_EQ(file_text(second_errors), "") << "a second copy ends silently";
    // The second copy's start and end must leave the first running, with its client still
    // connected.
    EXPECT_TRUE(running(pid));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(wait_exit(pid), 0);
    EXPECT_TRUE(client.closed_by_server());
    const std::string text = log();
    EXPECT_NE(text.find("Stopping on SIGTERM"), std::string::npos);
    EXPECT_NE(text.find("Stopped"), std::string::npos);
}

}  // namespace

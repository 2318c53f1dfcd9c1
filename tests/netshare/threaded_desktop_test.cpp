// qvnetworkui on a private X display, worked through X as a person at the
// desktop works it: the tray icon (docked in a tray, or a small window when
// none runs), its menu, the main window, the settings dialog and the Add
// User dialog, found by their titles and clicked where their templates put
// their controls. Also which way the program starts with and without a
// display that answers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/ui/dialog.h"
#include "tests/netshare/netshare_test_support.h"
#include "tests/platform/ui/x11/xvfb_server.h"

extern char** environ;

namespace {

using namespace netshare_test;

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Where a window stands on the screen, as xdotool tells it.
struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// The program's templates are in dialog units of their 8-point font; the
// test turns them into the pixels the program lays them out at.
POINT du_point(int x, int y) {
    const SIZE units = platform::dialog_base_units(8);
    return POINT{x * units.cx / 4, y * units.cy / 8};
}

// The middle of a template rectangle, in client pixels.
POINT du_centre(int x, int y, int width, int height) {
    const POINT origin = du_point(x, y);
    const POINT size = du_point(width, height);
    return POINT{origin.x + size.x / 2, origin.y + size.y / 2};
}

class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_server.start())
            GTEST_SKIP() << "no X server: " << m_server.why();
        m_command_port = free_port(SOCK_STREAM);
        m_data_port = free_port(SOCK_STREAM);
        m_discovery_port = free_port(SOCK_DGRAM);
        ASSERT_TRUE(write_program_ports(m_folder, m_command_port, m_data_port, m_discovery_port));
        ASSERT_TRUE(m_folder.folder().write_file(
            "QVNetworkUI.ini", "[NetworkUI]\nBindAddress=127.0.0.1\nDataConnectionWait=2000\n"));
        ASSERT_TRUE(m_folder.copy_library("qvnetworkui"));
        ASSERT_TRUE(m_folder.copy_library("libQVPresentX11.so"));
        ASSERT_EQ(::chmod((m_folder.path() + "qvnetworkui").c_str(), 0755), 0);
    }
    void TearDown() override {
        for (pid_t pid : m_children) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (m_tray > 0) {
            ::kill(m_tray, SIGTERM);
            ::waitpid(m_tray, nullptr, 0);
        }
    }

    // The program with DISPLAY set to display (the test's server unless
    // told otherwise), its standard error into a file.
    pid_t spawn(std::vector<std::string> args, const std::string& display) {
        std::vector<std::string> argv = {m_folder.path() + "qvnetworkui"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        for (std::string& a : argv)
            pointers.push_back(&a[0]);
        pointers.push_back(nullptr);
        std::vector<std::string> env_text;
        // The display is the test's, and nothing asks for headless windows.
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "VENTORA_HEADLESS_WINDOWS=", 25) != 0)
                env_text.push_back(*e);
        env_text.push_back("DISPLAY=" + display);
        std::vector<char*> env;
        for (std::string& e : env_text)
            env.push_back(&e[0]);
        env.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string errors = m_folder.user_path() + "qvnetworkui.err";
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = -1;
        const int spawned = ::posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return -1;
        m_children.push_back(pid);
        return pid;
    }
    // The exit status within timeout_ms, else -1.
    int wait_exit(pid_t pid, int timeout_ms = 10000) {
        int status = 0;
        if (!eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, timeout_ms))
            return -1;
        m_children.erase(std::remove(m_children.begin(), m_children.end(), pid), m_children.end());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    }
    bool serving() {
        Client client;
        return client.connect(m_command_port);
    }
    std::string log() const { return file_text(m_folder.user_path() + "NetShare/qvnetworkui.log"); }
    // The process the log says started, or -1.
    pid_t logged_pid() const {
        const std::string text = log();
        const std::string mark = "Started as process ";
        const size_t at = text.find(mark);
        return at == std::string::npos ? -1 : static_cast<pid_t>(std::atoi(text.c_str() + at + mark.size()));
    }

    int xdotool(const std::vector<std::string>& args, std::string* out = nullptr) {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        return x11_test::run_x_command(m_server.display(), argv, out);
    }
    // The visible X window titled exactly title (and at least min_width
    // wide: the icon's small window bears the main window's title), waited
    // for up to timeout_ms.
    std::string window_titled(const std::string& title, int timeout_ms = 10000, int min_width = 0) {
        std::string id;
        eventually(
            [&] {
                std::string out;
                if (xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}, &out) != 0)
                    return false;
                std::istringstream lines(out);
                for (std::string line; std::getline(lines, line);)
                    if (!line.empty() && geometry(line).width >= min_width)
                        id = line;
                return !id.empty();
            },
            timeout_ms);
        return id;
    }
    bool shows(const std::string& title) {
        std::string out;
        return xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}, &out) == 0 && !out.empty();
    }
    // The visible top-level windows, as ids.
    std::vector<std::string> top_windows() {
        std::string out;
        (void)xdotool({"search", "--onlyvisible", "--maxdepth", "1", "--name", ""}, &out);
        std::vector<std::string> ids;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty())
                ids.push_back(line);
        return ids;
    }
    Geometry geometry(const std::string& id) {
        std::string out;
        Geometry g;
        if (xdotool({"getwindowgeometry", "--shell", id}, &out) != 0)
            return g;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            const size_t eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            const std::string key = line.substr(0, eq);
            const int value = std::atoi(line.c_str() + eq + 1);
            if (key == "X")
                g.x = value;
            else if (key == "Y")
                g.y = value;
            else if (key == "WIDTH")
                g.width = value;
            else if (key == "HEIGHT")
                g.height = value;
        }
        return g;
    }
    int click(const std::string& id, POINT at, const char* button = "1") {
        return xdotool({"mousemove", "--window", id, std::to_string(at.x), std::to_string(at.y), "click", button});
    }
    // A button that closes the window titled title, clicked until the window
    // is gone: on a loaded machine a click can come while the program is
    // still busy with the one before, and is given again. Once the window
    // has gone the next click has no window to go to.
    bool click_until_gone(const std::string& id, POINT at, const std::string& title) {
        return eventually(
            [&] {
                if (!shows(title))
                    return true;
                (void)click(id, at);
                return eventually([&] { return !shows(title); }, 5000);
            },
            30000);
    }

    // A right click on the tray icon opens the menu, a popup of its own
    // that was not there before; its id, or empty. A click the program
    // takes while it is still closing a dialog is given again.
    std::string open_tray_menu(const std::string& icon) {
        const std::vector<std::string> before = top_windows();
        std::string menu;
        eventually(
            [&] {
                if (click(icon, POINT{6, 6}, "3") != 0)
                    return false;
                eventually(
                    [&] {
                        for (const std::string& id : top_windows())
                            if (std::find(before.begin(), before.end(), id) == before.end() &&
                                geometry(id).height > 20)
                                menu = id;
                        return !menu.empty();
                    },
                    2000);
                return !menu.empty();
            },
            10000);
        return menu;
    }

    // Whether the X window's parent is another than the root: the tray's.
    bool docked(const std::string& id) {
        std::string out;
        if (x11_test::run_x_command(m_server.display(), {"xwininfo", "-tree", "-id", id}, &out) != 0)
            return false;
        const size_t at = out.find("Parent window id:");
        return at != std::string::npos &&
               out.substr(at, out.find('\n', at) - at).find("root window") == std::string::npos;
    }

    void start_tray() {
        m_tray = ::fork();
        if (m_tray == 0) {
            ::setenv("DISPLAY", m_server.display().c_str(), 1);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl("/usr/bin/trayer", "trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                    "--height", "24", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }

    x11_test::XvfbServer m_server;
    SystemFolder m_folder;
    uint16_t m_command_port = 0;
    uint16_t m_data_port = 0;
    uint16_t m_discovery_port = 0;
    // The tray icon's tip, the program's title: the main window's too.
    const std::string m_tip = "Network Scanning";
    std::vector<pid_t> m_children;
    pid_t m_tray = -1;
};

// Which way the program starts: its windows on a display that answers
// unless an option says otherwise, else the daemon, detached unless
// --foreground keeps it.
TEST_F(Desktop, ShowsItsWindowsOnADisplayThatAnswersUnlessToldNot) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool dead_display;
        bool windows;
        bool detaches;
    };
    const Case cases[] = {
        {"a display and no option", {}, false, true, false},
        {"--ui", {"--ui"}, false, true, false},
        {"--foreground", {"--foreground"}, false, false, false},
        {"--no-ui --foreground", {"--no-ui", "--foreground"}, false, false, false},
        {"--no-ui", {"--no-ui"}, false, false, true},
        {"a display that does not answer", {}, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (void)::unlink((m_folder.user_path() + "NetShare/qvnetworkui.log").c_str());
        // A display number no server listens on.
        const std::string dead = ":" + std::to_string(9000 + ::getpid() % 900);
        const pid_t pid = spawn(c.args, c.dead_display ? dead : m_server.display());
        ASSERT_GT(pid, 0);
        pid_t daemon = pid;
        if (c.detaches) {
            EXPECT_EQ(wait_exit(pid), 0) << "the starting process ends once the daemon is away";
            ASSERT_TRUE(eventually([&] { return logged_pid() > 0; }, 10000)) << log();
            daemon = logged_pid();
        }
        ASSERT_TRUE(eventually([&] { return serving(); }, 10000));
        if (c.windows)
            EXPECT_FALSE(window_titled(m_tip).empty()) << "the tray icon's window";
        else
            EXPECT_FALSE(shows(m_tip));
        ASSERT_EQ(::kill(daemon, SIGTERM), 0);
        if (c.detaches)
            EXPECT_TRUE(eventually([&] { return ::kill(daemon, 0) != 0; }, 10000));
        else
            EXPECT_EQ(wait_exit(pid), 0);
        EXPECT_TRUE(eventually([&] { return !serving(); }, 10000));
    }
}

TEST_F(Desktop, ANewUserSharesAllAddsAUserAndExitsThroughTheTray) {
    struct Case {
        const char* what;
        bool tray;
    };
    const Case cases[] = {{"docked in a tray", true}, {"a small window without a tray", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.tray) {
            if (::access("/usr/bin/trayer", X_OK) != 0) {
                ADD_FAILURE() << "trayer is not installed (tools/install-deps.sh installs it)";
                continue;
            }
            start_tray();
            ASSERT_TRUE(eventually([&] { return x11_test::tray_manager_runs(m_server.display()); }, 10000))
                << "trayer took no tray selection";
        } else if (m_tray > 0) {
            ::kill(m_tray, SIGTERM);
            ::waitpid(m_tray, nullptr, 0);
            m_tray = -1;
        }
        (void)::unlink((m_folder.user_path() + "NetShare/User.nud").c_str());
        const pid_t pid = spawn({"--ui"}, m_server.display());
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(eventually([&] { return serving(); }, 10000));
        const std::string icon = window_titled(m_tip);
        ASSERT_FALSE(icon.empty()) << "the tray icon";
        if (c.tray)
            ASSERT_TRUE(eventually([&] { return docked(icon); }, 10000)) << "the icon was not docked";

        // Open, the menu's first item, shows the main window.
        std::string menu = open_tray_menu(icon);
        ASSERT_FALSE(menu.empty()) << "a right click opened no menu";
        ASSERT_EQ(click(menu, POINT{20, 8}), 0);
        const std::string main_window = window_titled(m_tip, 10000, 100);
        ASSERT_FALSE(main_window.empty());

        // Share all: a user on no sharing list may open the scanner.
        ASSERT_EQ(click(main_window, du_point(7 + 5, 108 + 6)), 0);

        // Settings..., then the Manage page (the third tab) by the arrow
        // keys on the tabs, and Add on it.
        ASSERT_EQ(click(main_window, du_centre(209, 18, 60, 14)), 0);
        const std::string settings = window_titled("Scanner Sharing Settings");
        ASSERT_FALSE(settings.empty());
        const POINT tabs = du_point(7, 7);
        ASSERT_EQ(click(settings, POINT{tabs.x + 12, tabs.y + 8}), 0);
        ASSERT_EQ(xdotool({"key", "--delay", "60", "Right", "Right"}), 0);
        const POINT add = du_centre(183, 7, 60, 14);
        // The page may take a moment to come up after the keys; Add opens
        // the dialog once it has.
        std::string add_user;
        eventually(
            [&] {
                if (click(settings, POINT{tabs.x + 4 + add.x, tabs.y + 28 + add.y}) != 0)
                    return false;
                add_user = window_titled("Add User", 500);
                return !add_user.empty();
            },
            10000);
        ASSERT_FALSE(add_user.empty()) << "Add on the Manage page opened no dialog";

        // Two different passwords of one length show the same masks.
        ASSERT_EQ(click(add_user, du_centre(90, 7, 113, 13)), 0);
        ASSERT_EQ(xdotool({"type", "--delay", "30", "Greta"}), 0);
        ASSERT_EQ(click(add_user, du_centre(90, 25, 113, 13)), 0);
        ASSERT_EQ(xdotool({"type", "--delay", "30", "Kx7pq2"}), 0);
        ASSERT_EQ(click(add_user, du_centre(90, 43, 113, 13)), 0);
        ASSERT_EQ(xdotool({"type", "--delay", "30", "Wm4zab"}), 0);
        // Back in the name field: no caret in either password field.
        ASSERT_EQ(click(add_user, du_centre(90, 7, 113, 13)), 0);
        const POINT first = du_point(90, 25), second = du_point(90, 43), size = du_point(113, 13);
        size_t differing = SIZE_MAX;
        eventually(
            [&] {
                int w = 0, h = 0;
                std::vector<uint32_t> shown;
                if (!x11_test::screenshot(m_server.display(), add_user, &w, &h, &shown) || w < first.x + size.x ||
                    h < second.y + size.y)
                    return false;
                differing = 0;
                // Inside the sunken edges, where the caret of a focused
                // field would show, both fields are compared.
                for (int y = 2; y < size.y - 2; ++y)
                    for (int x = 2; x < size.x - 2; ++x)
                        differing += shown[static_cast<size_t>(first.y + y) * w + first.x + x] !=
                                             shown[static_cast<size_t>(second.y + y) * w + second.x + x]
                                         ? 1
                                         : 0;
                return differing == 0;
            },
            5000);
        EXPECT_EQ(differing, 0u) << "the two password fields show different pixels";
        // The confirmation typed again, matching, and Add.
        ASSERT_EQ(click(add_user, du_centre(90, 43, 113, 13)), 0);
        ASSERT_EQ(xdotool({"key", "--delay", "20", "End", "BackSpace", "BackSpace", "BackSpace", "BackSpace",
                           "BackSpace", "BackSpace"}),
                  0);
        ASSERT_EQ(xdotool({"type", "--delay", "30", "Kx7pq2"}), 0);
        ASSERT_EQ(click(add_user, du_centre(99, 63, 50, 14)), 0);
        ASSERT_TRUE(eventually([&] { return !shows("Add User"); }, 10000)) << "Add left the dialog up";

        // Apply writes the account: a digest, never what was typed.
        const std::string users = m_folder.user_path() + "NetShare/User.nud";
        const std::string before = file_text(users);
        ASSERT_EQ(click(settings, du_centre(241, 241, 52, 14)), 0);
        ASSERT_TRUE(eventually([&] { return file_text(users) != before; }, 10000)) << "Apply wrote no User.nud";
        const std::string written = file_text(users);
        EXPECT_NE(written.find("Greta"), std::string::npos);
        EXPECT_EQ(written.find("Kx7pq2"), std::string::npos);
        EXPECT_EQ(written.find("Wm4zab"), std::string::npos);
        // Share all lets the new account, on no scanner's sharing list, in.
        const std::vector<ScannerListRecord> local = local_scanners();
        ASSERT_FALSE(local.empty());
        Client client;
        ASSERT_TRUE(client.connect(m_command_port));
        EXPECT_EQ(client.open(local[0], "Greta", "Kx7pq2", [&] { return m_data_port; }), 0);
        client.close();

        // OK closes the settings; Exit, the menu's last item, ends the
        // program with 0.
        ASSERT_TRUE(click_until_gone(settings, du_centre(127, 241, 52, 14), "Scanner Sharing Settings"));
        menu = open_tray_menu(icon);
        ASSERT_FALSE(menu.empty());
        const Geometry g = geometry(menu);
        ASSERT_EQ(click(menu, POINT{20, g.height - 8}), 0);
        EXPECT_EQ(wait_exit(pid), 0) << file_text(m_folder.user_path() + "qvnetworkui.err");
    }
}

}  // namespace

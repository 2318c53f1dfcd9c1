/*
 * Runs a private X server and short-lived X client commands as child processes, and talks to the
 * server directly over xcb where no command is needed. Both kinds of child are forked with a pipe
 * back to the parent, which polls it against a deadline, and they are reaped through the same
 * wait-or-kill helper. A caller starts the server first, then passes its display string to the
 * free functions, which keep no state between calls. Screen regions are cut out of a full root
 * screenshot, which itself is the captured output of a command.
 */
#include "tests/platform/ui/x11/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <algorithm>

#include <xcb/xcb.h>

namespace x11_test {

namespace {

using Clock = std::chrono::steady_clock;

// Waits for pid to end until deadline; kills it past that.
int wait_or_kill(pid_t pid, Clock::time_point deadline) {
    int status = 0;
    for (;;) {
        // WNOHANG makes this return 0 while the child still runs, so the loop falls through to the
        // deadline check and a short sleep. A child ended by a signal has no exit status and
        // yields -1.
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0)
            return -1;
        if (Clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // This wait may block because SIGKILL cannot be caught; it reaps the child so no
            // zombie is left.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

bool XvfbServer::start(const std::string& screen) {
    if (access("/usr/bin/Xvfb", X_OK) != 0) {
        m_why = "Xvfb is not installed";
        return false;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        m_why = "no pipe";
        return false;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // The write end stays open across exec, so its number can be handed over as an argument.
        const std::string fd = std::to_string(fds[1]);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
              "tcp", "-noreset", static_cast<char*>(nullptr));
        // _exit skips the atexit handlers and stdio buffers copied from the parent, which exit
        // would run and flush a second time.
        _exit(127);
    }
    // The parent must drop its copy of the write end, or read would never see end of file when the
    // child dies early, for example after a failed exec.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        m_why = "fork failed";
        return false;
    }
    m_pid = pid;
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < deadline) {
        // The 100 ms poll lets the deadline be checked again even when nothing arrives.
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char c;
        const ssize_t n = read(fds[0], &c, 1);
        // The number ends at the newline: "7\n" gives "7" and the display ":7". End of file before
        // any digit leaves it empty, which counts as failure below.
        if (n <= 0 || c == '\n')
            break;
        number.push_back(c);
    }
    close(fds[0]);
    if (number.empty()) {
        m_why = "Xvfb did not name its display in time";
        stop();
        return false;
    }
    m_display = ":" + number;
    return true;
}

void XvfbServer::stop() {
    // The guard makes repeated calls harmless, the destructor's included, and keeps -1 away from
    // kill, where it would address every process the caller may signal.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    wait_or_kill(m_pid, Clock::now() + std::chrono::seconds(5));
    m_pid = -1;
}

// Reads the pipe until end of file or the deadline and only then collects the exit status.
// Draining while the command runs matters, since one with much output would otherwise block on a
// full pipe and never exit. A failed exec shows up as status 127, not -1.
int run_x_command(const std::string& display, const std::vector<std::string>& argv, std::string* output,
                  int timeout_s, const std::function<void()>& while_waiting) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        setenv("DISPLAY", display.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    const auto deadline = Clock::now() + std::chrono::seconds(timeout_s);
    std::string out;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        if (left <= 0)
            break;
        if (while_waiting)
            while_waiting();
        // With a callback the poll is cut to 5 ms so the callback keeps running; without one it
        // sleeps for all the time left.
        const int ready = poll(&p, 1, while_waiting ? std::min(left, 5) : left);
        if (ready == 0)
            continue;
        if (ready < 0)
            break;
        char buf[65536];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        out.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (output != nullptr)
        *output = out;
    // The extra second lets a command that closed its output near the deadline still exit by
    // itself. The callback no longer runs during this wait.
    return wait_or_kill(pid, deadline + std::chrono::seconds(1));
}

bool screenshot(const std::string& display, const std::string& window_id, int* width, int* height,
                std::vector<uint32_t>* pixels) {
    std::string ppm;
    if (run_x_command(display, {"import", "-window", window_id, "-depth", "8", "ppm:-"}, &ppm, 20, {}) != 0)
        return false;
    // P6, width, height, maxval, one blank, then RGB bytes.
    int w = 0, h = 0, maxval = 0, consumed = 0;
    // %n stores the characters consumed and is not counted in the result, hence 3. For "P6\n800
    // 600\n255\n" it gives 14, so the pixels start at 15, after the single blank.
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &maxval, &consumed) != 3 || maxval != 255)
        return false;
    const size_t start = static_cast<size_t>(consumed) + 1;
    if (ppm.size() < start + static_cast<size_t>(w) * h * 3)
        return false;
    pixels->resize(static_cast<size_t>(w) * h);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(ppm.data()) + start;
    for (size_t i = 0; i < pixels->size(); ++i, p += 3)
        (*pixels)[i] = (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
    *width = w;
    *height = h;
    return true;
}

bool screen_part(const std::string& display, int left, int top, int width, int height,
                 std::vector<uint32_t>* pixels) {
    int w = 0, h = 0;
    std::vector<uint32_t> all;
    // The screenshot must come first, as it fills w and h for the bounds checks. On a screen 800
    // wide, left 700 with width 100 fits, while left 701 is refused.
    if (!screenshot(display, "root", &w, &h, &all) || left < 0 || top < 0 || left + width > w || top + height > h)
        return false;
    pixels->resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        std::copy_n(all.begin() + static_cast<ptrdiff_t>(top + y) * w + left, width,
                    pixels->begin() + static_cast<ptrdiff_t>(y) * width);
    return true;
}

bool send_close_request(const std::string& display, const std::string& window_id) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return false;
    }
    // Passing 0 for only_if_exists has the server create a missing atom; a failed request gives 0.
    auto atom = [&](const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r != nullptr ? r->atom : 0;
        std::free(r);
        return a;
    };
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = static_cast<xcb_window_t>(std::stoul(window_id));
    ev.type = atom("WM_PROTOCOLS");
    ev.data.data32[0] = atom("WM_DELETE_WINDOW");
    ev.data.data32[1] = XCB_CURRENT_TIME;
    // An empty event mask delivers the event to the client that created the window. The checked
    // form waits for the server's answer, so true means the server accepted the request, not that
    // the window has closed.
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_send_event_checked(c, 0, ev.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev)));
    const bool sent = error == nullptr;
    std::free(error);
    xcb_disconnect(c);
    return sent;
}

bool tray_manager_runs(const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return false;
    }
    const char name[] = "_NET_SYSTEM_TRAY_S0";
    // sizeof counts the terminating NUL, which is not part of an atom name, so 1 is taken off.
    xcb_intern_atom_reply_t* a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    xcb_get_selection_owner_reply_t* o =
        a != nullptr ? xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, a->atom), nullptr) : nullptr;
    // An owner of 0 means nobody holds the selection.
    const bool runs = o != nullptr && o->owner != 0;
    free(a);
    free(o);
    xcb_disconnect(c);
    return runs;
}

}  // namespace x11_test

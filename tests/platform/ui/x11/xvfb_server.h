// A private X server for the presenter's tests: Xvfb on a free display
// number it picks itself (-displayfd), 800 x 600 at depth 24, stopped at
// the end. Every wait is bounded.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include <functional>
#include <string>
#include <vector>

namespace x11_test {

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer() { stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // False (with why()) when Xvfb is missing or does not come up in time.
    bool start(const std::string& screen = "800x600x24");
    // Kills the server and waits for it.
    void stop();
    bool running() const { return m_pid > 0; }
    const std::string& display() const { return m_display; }  // ":N"
    const std::string& why() const { return m_why; }

private:
    pid_t m_pid = -1;
    std::string m_display;
    std::string m_why;
};

// Runs a command with DISPLAY set to display, output captured, killed after
// timeout_s; the exit status, or -1 when it could not run or timed out.
// while_waiting, when given, runs every few milliseconds meanwhile (a test
// pumps its windows there, so input is taken as it comes).
int run_x_command(const std::string& display, const std::vector<std::string>& argv, std::string* output,
                  int timeout_s = 10, const std::function<void()>& while_waiting = {});

// An RGB screenshot of an X window (ImageMagick's import), as 0x00RRGGBB.
bool screenshot(const std::string& display, const std::string& window_id, int* width, int* height,
                std::vector<uint32_t>* pixels);

// The part of the root window's screenshot inside rect (screen
// coordinates), as 0x00RRGGBB rows.
bool screen_part(const std::string& display, int left, int top, int width, int height,
                 std::vector<uint32_t>* pixels);

// Sends what a window manager sends when the user closes a window: a
// WM_PROTOCOLS client message with WM_DELETE_WINDOW to the X window with
// that decimal id. False when the display or the request failed.
bool send_close_request(const std::string& display, const std::string& window_id);

// Whether a system tray manager (one owning _NET_SYSTEM_TRAY_S0) runs on
// the display.
bool tray_manager_runs(const std::string& display);

}  // namespace x11_test

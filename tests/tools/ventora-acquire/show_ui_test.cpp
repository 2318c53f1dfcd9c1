// ventora-acquire --show-ui against the real source: the windows stay until
// the source asks to be closed, within the windows' own deadline.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/window.h"
#include "real_scan_fixture.h"
#include "tests/platform/ui/x11/xvfb_server.h"

namespace {

using acquire_test::ProgramRun;

struct XGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
};

// The first visible X window whose name matches pattern, looked for until
// the deadline; empty when none showed.
std::string find_window(const std::string& display, const std::string& pattern,
                        std::chrono::steady_clock::time_point deadline) {
    while (std::chrono::steady_clock::now() < deadline) {
        std::string out;
        if (x11_test::run_x_command(display, {"xdotool", "search", "--onlyvisible", "--name", pattern}, &out, 5) == 0 &&
            !out.empty())
            return out.substr(0, out.find('\n'));
    }
    return {};
}

// Where X has the window, from xdotool's shell form (X=, Y=, WIDTH=, HEIGHT=).
bool window_geometry(const std::string& display, const std::string& id, XGeometry* geometry) {
    std::string out;
    if (x11_test::run_x_command(display, {"xdotool", "getwindowgeometry", "--shell", id}, &out, 5) != 0)
        return false;
    std::map<std::string, int> values;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
    }
    if (values.count("X") == 0 || values.count("WIDTH") == 0)
        return false;
    *geometry = XGeometry{values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
    return true;
}

class ShowUi : public acquire_test::RealScan {
protected:
    void TearDown() override {
        unsetenv("VENTORA_HEADLESS_WINDOWS");
        setenv("DISPLAY", "", 1);
        acquire_test::RealScan::TearDown();
    }

    // ventora-acquire --show-ui on the server's display, bounded at 60 s,
    // writing what is scanned to out.
    int start_on(const x11_test::XvfbServer& server, const std::string& out = "none.tiff") {
        setenv("DISPLAY", server.display().c_str(), 1);
        // A first start is in VentoraMatch, which here finds no profiles and
        // says so in a box that waits for a person on a display.
        std::ofstream(std::string(::getenv("VENTORA_USER_HOME")) + "/Tessaro50.ini")
            << "[Setting]\nControlVersion=1.000000\nOperatorType=6940\n";
        return acquire_test::start_program(m_system + "ventora-acquire",
                                           {"--show-ui", "--ui-timeout", "60", "--out", out}, m_folder,
                                           m_system);
    }
};

// No one sees headless windows, so no one closes them: the deadline ends
// the wait, and says so.
TEST_F(ShowUi, HeadlessWindowsThatNoOneClosesEndAtTheirDeadline) {
    setenv("VENTORA_HEADLESS_WINDOWS", "1", 1);
    const auto started = std::chrono::steady_clock::now();
    const ProgramRun r = acquire({"--show-ui", "--ui-timeout", "2", "--out", "never.tiff"});
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("windows were still open after 2 s"), std::string::npos) << r.err;
    EXPECT_GE(seconds, 2.0) << "it gave up before the deadline";
    EXPECT_FALSE(std::filesystem::exists(m_folder + "never.tiff"));
}

// On a display, closing the preview frame as a window manager asks is the
// person's "done": the host closes the source and ends with 0.
TEST_F(ShowUi, ClosingThePreviewFrameEndsTheHostWithZero) {
    x11_test::XvfbServer server;
    if (!server.start())
        GTEST_SKIP() << "no X server: " << server.why();
    const int pid = start_on(server);
    ASSERT_GT(pid, 0);
    std::string frame;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (frame.empty() && std::chrono::steady_clock::now() < deadline) {
        std::string out;
        if (x11_test::run_x_command(server.display(),
                                    {"xdotool", "search", "--sync", "--onlyvisible", "--name", "review Window$"}, &out,
                                    5) == 0 &&
            !out.empty())
            frame = out.substr(0, out.find('\n'));
    }
    EXPECT_FALSE(frame.empty()) << "the preview frame never showed";
    if (!frame.empty())
        EXPECT_TRUE(x11_test::send_close_request(server.display(), frame));
    const ProgramRun r = acquire_test::finish_program(pid, m_system + "ventora-acquire", m_folder, 60);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(m_folder + "none.tiff"));
}

// A window's rectangle as the layer lays it out, and the part of it X
// shows: a captioned window's frame and caption are the window manager's.
struct Placed {
    RECT rect;
    DWORD style;
    XGeometry shown() const {
        RECT insets{0, 0, 0, 0};
        platform::AdjustWindowRectEx(&insets, style, FALSE, 0);
        return XGeometry{rect.left - insets.left, rect.top - insets.top,
                         (rect.right - rect.left) - (insets.right - insets.left),
                         (rect.bottom - rect.top) - (insets.bottom - insets.top)};
    }
};

// Default client sizes grown by one caption (the frame's also by its menu
// bar) and moved to the origin.
RECT with_caption(int width, int height, BOOL menu) {
    RECT r{0, 0, width, height};
    platform::AdjustWindowRectEx(&r, WS_CAPTION, menu, 1);
    return RECT{0, 0, r.right - r.left, r.bottom - r.top};
}

RECT moved(const RECT& r, LONG x, LONG y) { return RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)}; }

// A new user's first look on an 800 x 600 screen: the preview frame at the
// top left, the control panel right of it with the information window
// beside it (pulled in at the right edge), the job list under the panel at
// the frame's right edge (lifted at the bottom).
TEST_F(ShowUi, TheWindowsStandWhereTheyAreLaidOutOnAnEightHundredBySixHundredScreen) {
    const DWORD plain = WS_POPUP | WS_VISIBLE | WS_CAPTION;
    const DWORD framed = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU |
                         WS_THICKFRAME | WS_MAXIMIZEBOX;
    const RECT preview = with_caption(360, 470, TRUE);
    const RECT panel = moved(with_caption(233, 340, FALSE), preview.right, 0);
    const RECT info_size = with_caption(100, 245, FALSE);
    const RECT jobs_size = with_caption(377, 180, FALSE);
    const LONG info_width = info_size.right - info_size.left;
    const LONG jobs_height = jobs_size.bottom - jobs_size.top;
    struct Expected {
        const char* name;
        const char* pattern;
        Placed at;
        bool own_height;  // the panel sizes itself to its mode's layout
    };
    const Expected windows[] = {
        {"preview frame", "review Window$", {preview, framed}, false},
        {"control panel", "^Scan control window$", {panel, plain}, true},
        {"job list", "Job &?List Window$",
         {moved(jobs_size, preview.right, std::min<LONG>(panel.bottom, 600 - jobs_height)), plain}, false},
        {"information window", "^&?Info$",
         {moved(info_size, std::min<LONG>(panel.right, 800 - info_width), 0), plain}, false},
    };

    x11_test::XvfbServer server;
    if (!server.start("800x600x24"))
        GTEST_SKIP() << "no X server: " << server.why();
    const int pid = start_on(server);
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string frame;
    for (const Expected& w : windows) {
        const std::string id = find_window(server.display(), w.pattern, deadline);
        XGeometry got;
        EXPECT_TRUE(!id.empty() && window_geometry(server.display(), id, &got)) << "the " << w.name << " never showed";
        if (id.empty())
            continue;
        if (frame.empty())
            frame = id;
        const XGeometry want = w.at.shown();
        EXPECT_EQ(got.x, want.x) << w.name;
        EXPECT_EQ(got.y, want.y) << w.name;
        EXPECT_EQ(got.width, want.width) << w.name;
        if (!w.own_height)
            EXPECT_EQ(got.height, want.height) << w.name;
        EXPECT_GE(got.x, 0) << w.name;
        EXPECT_LE(got.right(), 800) << w.name;
        EXPECT_LE(got.bottom(), 600) << w.name;
    }

    EXPECT_TRUE(!frame.empty() && x11_test::send_close_request(server.display(), frame));
    const ProgramRun r = acquire_test::finish_program(pid, m_system + "ventora-acquire", m_folder, 60);
    EXPECT_EQ(r.status, 0) << r.err;
}

// The pixels of a part of an X window (window coordinates).
std::vector<uint32_t> window_part(const std::string& display, const std::string& id, const RECT& part) {
    int width = 0, height = 0;
    std::vector<uint32_t> all;
    if (!x11_test::screenshot(display, id, &width, &height, &all) || part.right > width || part.bottom > height)
        return {};
    std::vector<uint32_t> out;
    for (int y = part.top; y < part.bottom; ++y)
        for (int x = part.left; x < part.right; ++x)
            out.push_back(all[static_cast<size_t>(y) * width + x]);
    return out;
}

size_t distinct_colours(const std::vector<uint32_t>& pixels) {
    std::vector<uint32_t> sorted = pixels;
    std::sort(sorted.begin(), sorted.end());
    return static_cast<size_t>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
}

// Polls until done or the deadline; whether done came true.
bool eventually(const std::function<bool()>& done, std::chrono::seconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

// A new user's first scan, by mouse through X: Preview draws the chart in
// the view, a drag moves the frame (the view and the job's thumbnail
// follow), Scan writes the frame's image, and closing the frame ends the
// host with 0.
TEST_F(ShowUi, PreviewDragAndScanByMouseThroughX) {
    x11_test::XvfbServer server;
    if (!server.start("800x600x24"))
        GTEST_SKIP() << "no X server: " << server.why();
    const int pid = start_on(server, "frame.tiff");
    ASSERT_GT(pid, 0);
    const std::string& display = server.display();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const std::string frame = find_window(display, "^Preview Window$", deadline);
    const std::string jobs = find_window(display, "^Job List Window$", deadline);
    ASSERT_FALSE(frame.empty() || jobs.empty()) << "the windows never showed";
    auto xdotool = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        return x11_test::run_x_command(display, args, nullptr, 10);
    };
    auto at = [&](int x, int y) {
        return std::vector<std::string>{"mousemove", "--window", frame, std::to_string(x), std::to_string(y)};
    };
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The view's part of the frame window, and the buttons, where the
    // frame's template puts them in its client area.
    const RECT view{52, 84, 358, 452};
    const POINT preview_button{226, 38}, scan_button{226, 64};

    const std::vector<uint32_t> empty = window_part(display, frame, view);
    ASSERT_FALSE(empty.empty());
    ASSERT_EQ(xdotool(join(at(preview_button.x, preview_button.y), {"click", "1"})), 0);
    std::vector<uint32_t> previewed;
    EXPECT_TRUE(eventually(
        [&] {
            previewed = window_part(display, frame, view);
            return distinct_colours(previewed) > 50;
        },
        std::chrono::seconds(30)))
        << "the preview never showed the chart";

    // The new user's frame stands in the view's upper left; dragged from
    // its middle, it moves down and right.
    const std::vector<uint32_t> thumbnail = window_part(display, jobs, RECT{0, 0, 200, 150});
    ASSERT_EQ(xdotool(join(join(join(at(134, 166), {"mousedown", "1", "sleep", "0.2"}), at(150, 185)),
                           join(join({"sleep", "0.2"}, at(196, 237)), {"sleep", "0.2", "mouseup", "1"}))),
              0);
    EXPECT_TRUE(eventually([&] { return window_part(display, frame, view) != previewed; }, std::chrono::seconds(10)))
        << "the frame did not move";
    EXPECT_TRUE(eventually([&] { return window_part(display, jobs, RECT{0, 0, 200, 150}) != thumbnail; },
                           std::chrono::seconds(10)))
        << "the job's thumbnail did not follow the frame";

    ASSERT_EQ(xdotool(join(at(scan_button.x, scan_button.y), {"click", "1"})), 0);
    const std::string written = m_folder + "frame.tiff";
    std::string info;
    EXPECT_TRUE(eventually(
        [&] {
            info.clear();
            return std::filesystem::exists(written) &&
                   x11_test::run_x_command(display, {"tiffinfo", written}, &info, 10) == 0 &&
                   info.find("Image Width: 600 Image Length: 600") != std::string::npos;
        },
        std::chrono::seconds(60)))
        << "no 2-inch scan at 300 dpi was written: " << info;

    EXPECT_TRUE(x11_test::send_close_request(display, frame));
    const ProgramRun r = acquire_test::finish_program(pid, m_system + "ventora-acquire", m_folder, 60);
    EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace

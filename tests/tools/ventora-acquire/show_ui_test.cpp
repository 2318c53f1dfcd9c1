// ventora-acquire --show-ui against the real source: the windows stay until
// the source asks to be closed, within the windows' own deadline.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "real_scan_fixture.h"
#include "tests/platform/ui/x11/xvfb_server.h"

namespace {

using acquire_test::ProgramRun;

class ShowUi : public acquire_test::RealScan {
protected:
    void TearDown() override {
        unsetenv("VENTORA_HEADLESS_WINDOWS");
        setenv("DISPLAY", "", 1);
        acquire_test::RealScan::TearDown();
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
    setenv("DISPLAY", server.display().c_str(), 1);
    // A first start is in VentoraMatch, which here finds no profiles and
    // says so in a box that waits for a person on a display.
    std::ofstream(std::string(::getenv("VENTORA_USER_HOME")) + "/Tessaro50.ini")
        << "[Setting]\nControlVersion=1.000000\nOperatorType=6940\n";
    const int pid = acquire_test::start_program(m_system + "ventora-acquire",
                                                {"--show-ui", "--ui-timeout", "60", "--out", "none.tiff"}, m_folder,
                                                m_system);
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

}  // namespace

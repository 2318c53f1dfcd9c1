// A TWAIN 2 host that takes its notices by callback, against the real data
// source, engine and simulated scanner through the suite's source manager,
// in a private copy of the system folder: several scans in one session,
// ShowUI TRUE with no one to see the windows, and the source loaded and
// unloaded again and again in one process. What it receives is compared
// with what ventora-acquire receives for the same scan.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <chrono>
#include <cstdlib>

#include "callback_host.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/messages.h"
#include "platform/ui/presenter.h"
#include "platform/ui/window.h"
#include "platform/win/thread.h"
#include "tests/platform/ui/x11/xvfb_server.h"
#include "tests/tools/ventora-acquire/program_run.h"
#include "tests/sealed_folder.h"

namespace {

namespace fs = std::filesystem;
using callback_host::CallbackHost;
using callback_host::ScanRequest;

constexpr uint64_t kNoticeWaitMs = 30000;
// The setting that asks for windows even when no one can see them.
constexpr const char* kHeadlessWindows = "VENTORA_HEADLESS_WINDOWS";
constexpr int kAcquireSeconds = 60;

const char* mechanism_flag(TW_UINT16 mechanism) {
    return mechanism == TWSX_MEMORY ? "memory" : mechanism == TWSX_FILE ? "file" : "native";
}

class CallbackHostScan : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = fs::temp_directory_path().string() + "/callback_host_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern + "/";
        m_host_system = m_folder + "host/";
        m_acquire_system = m_folder + "acquire/";
        for (const std::string& system : {m_host_system, m_acquire_system}) {
            fs::copy(VENTORA_SYSTEM_DIR, system, fs::copy_options::recursive);
            // Settings a former run left behind would change the scan.
            for (const char* stale : {"Tessaro50.ini", "registry.ini", "win.ini"})
                fs::remove(system + stale);
        }
        m_host_seal.seal(m_host_system);
        m_acquire_seal.seal(m_acquire_system);
        // Before any thread: the source finds its folder through this.
        setenv("VENTORA_HOME", m_host_system.c_str(), 1);
        unsetenv(kHeadlessWindows);
    }
    void TearDown() override {
        m_host_seal.release();
        m_acquire_seal.release();
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    // The same scan by ventora-acquire, in its own copy of the folder.
    acquire::AcquiredImage acquire_tool_scan(TW_UINT16 mechanism) {
        acquire::AcquiredImage image;
        const std::string out = std::string("tool-") + mechanism_flag(mechanism) + ".bmp";
        const auto run = acquire_test::run_program(
            m_acquire_system + "ventora-acquire",
            {"--transfer", mechanism_flag(mechanism), "--size", "61x37", "--resolution", "150", "--out", out},
            m_folder, m_acquire_system, kAcquireSeconds);
        EXPECT_EQ(run.status, 0) << run.err << run.out;
        std::ifstream in(m_folder + out, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        EXPECT_TRUE(acquire::image_from_bmp_file(bytes, image, error)) << error;
        return image;
    }

    // One image in an open session: negotiate, read the mechanism back,
    // enable without windows, wait for the notice, transfer, end, disable.
    acquire::AcquiredImage host_scan(CallbackHost& host, TW_UINT16 mechanism, bool show_ui = false,
                                     TW_UINT16 enable_answer = TWRC_SUCCESS) {
        SCOPED_TRACE(mechanism_flag(mechanism));
        acquire::AcquiredImage image;
        ScanRequest request;
        request.mechanism = mechanism;
        EXPECT_EQ(host.negotiate(request), TWRC_SUCCESS) << "condition " << host.condition();
        TW_UINT16 current = 0xFFFF;
        EXPECT_EQ(host.current_mechanism(current), TWRC_SUCCESS);
        EXPECT_EQ(current, mechanism);
        const TW_UINT16 enabled = host.enable(show_ui);
        EXPECT_EQ(enabled, enable_answer) << "condition " << host.condition();
        if (enabled != TWRC_SUCCESS && enabled != TWRC_CHECKSTATUS)
            return image;
        EXPECT_TRUE(host.wait_for_xfer_ready(kNoticeWaitMs));
        std::string error;
        EXPECT_TRUE(host.transfer(request, m_folder + "host-file.bmp", image, error)) << error;
        TW_UINT16 pending = 0xFFFF;
        EXPECT_EQ(host.end_transfer(pending), TWRC_SUCCESS);
        EXPECT_EQ(pending, 0);
        EXPECT_EQ(host.disable(), TWRC_SUCCESS) << "condition " << host.condition();
        return image;
    }

    void open_session(CallbackHost& host) {
        ASSERT_TRUE(host.loaded());
        ASSERT_EQ(host.open_manager(), TWRC_SUCCESS);
        const std::vector<TW_IDENTITY> sources = host.list_sources();
        ASSERT_EQ(sources.size(), 1u);
        EXPECT_STREQ(sources[0].ProductName, "Tessaro V5.0");
        ASSERT_EQ(host.open_source(), TWRC_SUCCESS) << "condition " << host.condition();
    }

    void close_session(CallbackHost& host) {
        EXPECT_EQ(host.close_source(), TWRC_SUCCESS);
        EXPECT_EQ(host.close_manager(), TWRC_SUCCESS);
    }

    static void expect_same_image(const acquire::AcquiredImage& got, const acquire::AcquiredImage& want) {
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
        EXPECT_EQ(got.bits_per_pixel, want.bits_per_pixel);
        EXPECT_GT(got.pixels.size(), 0u);
        EXPECT_TRUE(got.pixels == want.pixels) << "the pixels differ";
    }

    std::string m_folder;
    std::string m_host_system;
    std::string m_acquire_system;
    tests_support::SealedFolder m_host_seal;
    tests_support::SealedFolder m_acquire_seal;
};

TEST_F(CallbackHostScan, OneSessionScansByMemoryNativeAndFileAsTheAcquireToolDoes) {
    const TW_UINT16 mechanisms[] = {TWSX_MEMORY, TWSX_NATIVE, TWSX_FILE};
    std::vector<acquire::AcquiredImage> received;
    {
        CallbackHost host(m_host_system);
        open_session(host);
        int images = 0;
        for (const TW_UINT16 mechanism : mechanisms) {
            received.push_back(host_scan(host, mechanism));
            ++images;
            EXPECT_EQ(host.notices(MSG_XFERREADY), images) << mechanism_flag(mechanism);
        }
        close_session(host);
        EXPECT_EQ(host.notices(MSG_XFERREADY), 3);
        EXPECT_EQ(host.notices(MSG_CLOSEDSREQ), 0);
    }
    for (size_t i = 0; i < received.size(); ++i) {
        SCOPED_TRACE(mechanism_flag(mechanisms[i]));
        expect_same_image(received[i], acquire_tool_scan(mechanisms[i]));
    }
}

TEST_F(CallbackHostScan, ShowUiWithNoOneToSeeTheWindowsScansWithoutThemAndSaysSo) {
    CallbackHost host(m_host_system);
    open_session(host);
    testing::internal::CaptureStderr();
    const acquire::AcquiredImage image = host_scan(host, TWSX_MEMORY, true, TWRC_CHECKSTATUS);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(kHeadlessWindows), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(host.notices(MSG_XFERREADY), 1);
    close_session(host);
    expect_same_image(image, acquire_tool_scan(TWSX_MEMORY));
}

// A source manager loads a source to list it, again to open it, and once
// more for the next session: each load starts afresh.
TEST_F(CallbackHostScan, LoadedUnloadedAndLoadedAgainItListsOpensAndScansEachTime) {
    std::vector<acquire::AcquiredImage> received;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(testing::Message() << "session " << round + 1);
        CallbackHost host(m_host_system);
        open_session(host);
        received.push_back(host_scan(host, TWSX_MEMORY));
        EXPECT_EQ(host.notices(MSG_XFERREADY), 1);
        close_session(host);
    }
    const acquire::AcquiredImage tool = acquire_tool_scan(TWSX_MEMORY);
    for (const acquire::AcquiredImage& image : received)
        expect_same_image(image, tool);
}

// The windows of a callback-only host's session: found in the window layer
// the source shares with this process.
struct SessionWindows {
    HWND control = nullptr;  // the hidden control window, made at load
    HWND frame = nullptr;    // the preview frame, the source's main window
    size_t count = 0;        // top-level windows not on the host's thread
    bool one_thread = true;  // all of them on the same thread
};

SessionWindows windows_off(DWORD host_thread) {
    SessionWindows found;
    DWORD thread = 0;
    for (HWND h : platform::top_level_windows()) {
        const DWORD owner = platform::GetWindowThreadProcessId(h, nullptr);
        if (owner == host_thread)
            continue;
        ++found.count;
        found.one_thread = found.one_thread && (thread == 0 || owner == thread);
        thread = owner;
        const auto style = static_cast<DWORD>(platform::GetWindowLongPtrA(h, GWL_STYLE));
        if ((style & WS_POPUP) != 0 && (style & WS_THICKFRAME) != 0)
            found.frame = h;
        if (platform::GetWindow(h, GW_OWNER) == nullptr)
            found.control = h;
    }
    return found;
}

constexpr UINT kScanCommand = 6932;
constexpr uint64_t kWindowWaitMs = 10000;

// The host's thread never pumps and never passes events: the windows must
// run on their own thread, and the notices come through the callback.
class CallbackHostWindows : public CallbackHostScan {
protected:
    enum class Close { kPosted, kThroughX };

    // One session with the windows: enable with ShowUI, Scan, transfer,
    // close the frame, disable; the windows' close as given.
    void scan_with_windows(Close close, const std::string& display = "") {
        CallbackHost host(m_host_system);
        open_session(host);
        const DWORD host_thread = platform::GetCurrentThreadId();
        ScanRequest request;
        ASSERT_EQ(host.negotiate(request), TWRC_SUCCESS);
        ASSERT_EQ(host.enable(true), TWRC_SUCCESS) << "condition " << host.condition();

        const SessionWindows session = windows_off(host_thread);
        EXPECT_GE(session.count, 5u) << "the control window and the four windows of the session";
        EXPECT_TRUE(session.one_thread);
        ASSERT_NE(session.frame, nullptr);
        ASSERT_NE(session.control, nullptr);
        EXPECT_TRUE(platform::IsWindowVisible(session.frame));
        std::string frame_id;
        if (close == Close::kThroughX) {
            char title[256] = {};
            platform::GetWindowTextA(session.frame, title, sizeof title);
            // Mapped on the display while the host waits, as a user's tool sees it.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWindowWaitMs);
            while (frame_id.empty() && std::chrono::steady_clock::now() < deadline) {
                std::string out;
                if (x11_test::run_x_command(display,
                                            {"xdotool", "search", "--onlyvisible", "--name",
                                             std::string("^") + title + "$"},
                                            &out) == 0 &&
                    !out.empty())
                    frame_id = out.substr(0, out.find('\n'));
            }
            ASSERT_FALSE(frame_id.empty()) << "the preview frame \"" << title << "\" is not mapped";
        }

        // The Scan button's command; the host only waits.
        ASSERT_TRUE(platform::PostMessageA(session.control, WM_COMMAND, kScanCommand, 0));
        ASSERT_TRUE(host.wait_for_xfer_ready(kNoticeWaitMs));
        acquire::AcquiredImage image;
        std::string error;
        EXPECT_TRUE(host.transfer(request, m_folder + "host-file.bmp", image, error)) << error;
        EXPECT_GT(image.width, 0u);
        EXPECT_GT(image.pixels.size(), 0u);
        TW_UINT16 pending = 0xFFFF;
        EXPECT_EQ(host.end_transfer(pending), TWRC_SUCCESS);
        EXPECT_EQ(pending, 0);

        if (close == Close::kThroughX)
            ASSERT_TRUE(x11_test::send_close_request(display, frame_id));
        else
            ASSERT_TRUE(platform::PostMessageA(session.frame, WM_SYSCOMMAND, SC_CLOSE, 0));
        ASSERT_TRUE(host.wait_for_close_request(kNoticeWaitMs));
        EXPECT_EQ(host.notices(MSG_CLOSEDSREQ), 1);
        EXPECT_EQ(host.notices_off_host_thread(), host.notices(MSG_XFERREADY) + 1);

        EXPECT_EQ(host.disable(), TWRC_SUCCESS) << "condition " << host.condition();
        // Hidden; the windows stay until the source is unloaded.
        EXPECT_FALSE(platform::IsWindowVisible(session.frame));
        // The control window is back where it was made, and so is every
        // window the session left.
        EXPECT_EQ(platform::GetWindowThreadProcessId(session.control, nullptr), host_thread);
        EXPECT_EQ(windows_off(host_thread).count, 0u);
        close_session(host);
    }
};

TEST_F(CallbackHostWindows, HeadlessWindowsRunOnTheirOwnThreadWhileTheHostWaits) {
    setenv(kHeadlessWindows, "1", 1);
    scan_with_windows(Close::kPosted);
    unsetenv(kHeadlessWindows);
}

TEST_F(CallbackHostWindows, OnADisplayTheFrameIsMappedAndItsCloseRequestAsksTheHost) {
    x11_test::XvfbServer server;
    if (!server.start())
        GTEST_SKIP() << "no X server: " << server.why();
    setenv("DISPLAY", server.display().c_str(), 1);
    // A first start is in VentoraMatch, which here finds no profiles and
    // says so in a box that waits for a person on a display.
    std::ofstream(std::string(::getenv("VENTORA_USER_HOME")) + "/Tessaro50.ini")
        << "[Setting]\nControlVersion=1.000000\nOperatorType=6940\n";
    ASSERT_TRUE(platform::start_presenter());
    scan_with_windows(Close::kThroughX, server.display());
    platform::stop_presenter();
    setenv("DISPLAY", "", 1);
}

}  // namespace

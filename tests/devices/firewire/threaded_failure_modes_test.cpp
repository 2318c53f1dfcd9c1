// Every way the simulated scanner fails, met by QVFireWire's reader thread
// and its plain reads: the transfer ends with the status the mapping gives,
// within a bounded time, the reader is stopped by the release, and the
// scanner opens again afterwards (its locks were given back).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "interfaces/device_module.h"
#include "platform/win/clock.h"
#include "platform/win/temp_system_folder.h"
#include "simulated/module/live_scanners.h"
#include "simulated/scanner/chart.h"
#include "tests/devices/module_test_support.h"
#include "tests/devices/still_image_fake.h"

extern "C" {
int32_t QVdCreateScannerObject(uint32_t*, ScannerListRecord*);
int32_t QVdReleaseScannerObject(uint32_t*);
int32_t QVdSetScanFrameParameter(uint32_t, ScanFrameParameters*);
int32_t QVdScan(uint32_t, uint32_t);
int32_t QVdRawRead(uint32_t, uint8_t*, uint32_t*, uint32_t);
int32_t QVdRawReadAsync(uint32_t, uint8_t*, uint32_t, uint32_t, uint32_t, RawReadCallback);
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(20);
constexpr uint64_t kScanner = 0x0C0DE50005100000ull;

using module_test::record_callback;

class FailureModes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.write_file("SimScanner.ini",
                                        "[Service]\nBackend=Simulated\n"
                                        "[Device 0]\nModel=Lumora 525\nConnection=IEEE1394\n"
                                        "UniqueId=0C0DE50005100000\nUnitAttentionAfterReset=0\n"));
        m_service = std::make_unique<module_test::FakeStillImageService>();
        m_reports = std::make_unique<module_test::ReaderReports>();
        module_test::ReaderReports::current() = m_reports.get();
    }
    void TearDown() override {
        uint32_t handle = 0;
        QVdReleaseScannerObject(&handle);
        m_scanner.reset();
        m_service.reset();
        module_test::ReaderReports::current() = nullptr;
    }

    // Opens the scanner and starts a grey scan of 40 x 30 pixels.
    void open_and_scan() {
        ScannerListRecord r{};
        r.ConnectionType = QV_CONNECTION_IEEE1394;
        r.VendorId = static_cast<uint32_t>(kScanner >> 40);
        r.UniqueId = kScanner;
        ASSERT_EQ(QVdCreateScannerObject(&m_handle, &r), QVD_OK);
        m_window.left = 600;
        m_window.top = 900;
        m_window.pixels = 40;
        m_window.lines = 30;
        ScanFrameParameters frame = module_test::frame_for(m_window, 300, 300, module_test::kGrey8);
        ASSERT_EQ(QVdSetScanFrameParameter(m_handle, &frame), QVD_OK);
        ASSERT_EQ(QVdScan(m_handle, 0), QVD_OK);
        m_scanner = simulated::live_scanner(0);
        ASSERT_NE(m_scanner, nullptr);
    }
    // No faults, and no unit attention after the reset of an opening.
    void clear_faults() {
        scanner::FaultSettings none;
        none.unit_attention_after_reset = false;
        m_scanner->set_faults(none);
    }
    // The number the scanner gives its next command.
    int next_command() const { return m_scanner->commands_executed() + 1; }

    bool wait_for_end() { return m_reports->wait_for_end(kDeadline); }
    std::vector<int32_t> states() { return m_reports->seen_states(); }
    // The scanner can be opened again: the module's and the device's locks
    // were released with the object.
    void expect_reopens() {
        uint32_t handle = 0;
        EXPECT_EQ(QVdReleaseScannerObject(&handle), QVD_OK);
        ScannerListRecord r{};
        r.ConnectionType = QV_CONNECTION_IEEE1394;
        r.VendorId = static_cast<uint32_t>(kScanner >> 40);
        r.UniqueId = kScanner;
        EXPECT_EQ(QVdCreateScannerObject(&handle, &r), QVD_OK);
    }

    platform::ScopedClock m_clock{platform::ClockMode::Automatic};
    platform::TempSystemFolder m_folder;
    std::unique_ptr<module_test::FakeStillImageService> m_service;
    std::unique_ptr<module_test::ReaderReports> m_reports;
    std::shared_ptr<scanner::SimulatedScanner> m_scanner;
    scanner::ChartWindow m_window;
    uint32_t m_handle = 0;
    std::vector<uint8_t> m_buffer = std::vector<uint8_t>(200);
};

struct AsyncCase {
    const char* name;
    // Faults set once the scan runs; first is the number of the reader's
    // first command (its readiness poll; the READ follows it).
    std::function<scanner::FaultSettings(int first)> faults;
    bool vanish_after_first_chunk;
    int32_t end_state;
    int32_t data_bytes;
    bool device_gone;  // a vanished scanner stays gone
};

TEST_F(FailureModes, TheReaderEndsWithTheMappedStatus) {
    const AsyncCase cases[] = {
        {"passing busy", [](int) { scanner::FaultSettings f; f.busy_polls = 3; return f; }, false,
         QVD_READ_FINISHED, 1200, false},
        // Busy beyond the 30 polls of a second: the poll gives up with 5.
        {"busy", [](int) { scanner::FaultSettings f; f.busy_polls = 1000; return f; }, false, QVD_FAILURE, 0, false},
        // Not ready is a sense the module does not know: -8 at once.
        {"warming up", [](int) { scanner::FaultSettings f; f.warm_up_polls = 1000; return f; }, false,
         QVD_COMMAND_FAILED, 0, false},
        {"sense error on the read",
         [](int first) { scanner::FaultSettings f; f.sense_error_on_command = first + 1; return f; }, false,
         QVD_READ_FAILED, 0, false},
        {"hardware error on the third read",
         [](int first) { scanner::FaultSettings f; f.sense_error_on_command = first + 5; return f; }, false,
         QVD_READ_FAILED, 400, false},
        {"selection time-out",
         [](int first) { scanner::FaultSettings f; f.selection_timeout_on_command = first; return f; }, false,
         QVD_FAILURE, 0, false},
        {"time-out on the read",
         [](int first) { scanner::FaultSettings f; f.selection_timeout_on_command = first + 1; return f; },
         false, QVD_READ_FAILED, 0, false},
        {"cut off after two reads",
         [](int) { scanner::FaultSettings f; f.cut_off_after_reads = 2; return f; }, false, QVD_READ_FAILED,
         400, true},
        {"vanishing mid-scan", [](int) { return scanner::FaultSettings{}; }, true, QVD_FAILURE, 200, true},
    };
    for (const AsyncCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        open_and_scan();
        if (HasFatalFailure())
            return;
        scanner::FaultSettings faults = c.faults(next_command());
        faults.unit_attention_after_reset = false;
        m_scanner->set_faults(faults);
        if (c.vanish_after_first_chunk) {
            std::shared_ptr<scanner::SimulatedScanner> device = m_scanner;
            m_reports->after_first_chunk = [device] { device->vanish(); };
        }
        const auto started = Clock::now();
        ASSERT_EQ(QVdRawReadAsync(m_handle, m_buffer.data(), 200, 1200, QVD_DATA_IMAGE, &record_callback),
                  QVD_OK);
        ASSERT_TRUE(wait_for_end());
        EXPECT_LT(Clock::now() - started, kDeadline);
        const std::vector<int32_t> seen = states();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), QVD_READ_STARTED);
        EXPECT_EQ(seen.back(), c.end_state);
        {
            std::lock_guard<std::mutex> lock(m_reports->mutex);
            EXPECT_EQ(m_reports->data_bytes, c.data_bytes);
        }
        // The release joins the reader; nothing is reported after it.
        const size_t reported = seen.size();
        uint32_t handle = 0;
        EXPECT_EQ(QVdReleaseScannerObject(&handle), QVD_OK);
        EXPECT_EQ(states().size(), reported);
        clear_faults();
        if (!c.device_gone)
            expect_reopens();
    }
}

struct PlainCase {
    const char* name;
    std::function<scanner::FaultSettings(int first)> faults;
    bool one_read_passes;
    int32_t status;
};

TEST_F(FailureModes, APlainReadReturnsTheMappedStatus) {
    const PlainCase cases[] = {
        {"sense error", [](int first) { scanner::FaultSettings f; f.sense_error_on_command = first; return f; },
         false, QVD_COMMAND_FAILED},
        {"time-out", [](int first) { scanner::FaultSettings f; f.selection_timeout_on_command = first; return f; },
         false, QVD_DEVICE_TIMEOUT},
        {"cut off", [](int) { scanner::FaultSettings f; f.cut_off_after_reads = 1; return f; }, true,
         QVD_DEVICE_TIMEOUT},
    };
    for (const PlainCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        open_and_scan();
        if (HasFatalFailure())
            return;
        m_scanner->set_faults(c.faults(next_command()));
        std::vector<uint8_t> image(1200);
        uint32_t first = 400;
        if (c.one_read_passes) {
            ASSERT_EQ(QVdRawRead(m_handle, image.data(), &first, QVD_DATA_IMAGE), QVD_OK);
        }
        uint32_t length = 400;
        EXPECT_EQ(QVdRawRead(m_handle, image.data() + 400, &length, QVD_DATA_IMAGE), c.status);
    }
}

TEST_F(FailureModes, AShortReadHandsOnZerosNeverStaleBytes) {
    open_and_scan();
    scanner::FaultSettings faults;
    faults.short_read_bytes = 150;
    m_scanner->set_faults(faults);
    std::vector<uint8_t> image(400, 0xA5);
    uint32_t length = 400;
    ASSERT_EQ(QVdRawRead(m_handle, image.data(), &length, QVD_DATA_IMAGE), QVD_OK);
    const scanner::ChartImage chart = scanner::render_chart(m_window, {300, 300}, scanner::ChartMode::Grey8);
    EXPECT_EQ(std::memcmp(image.data(), chart.data.data(), 150), 0);
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 150, image.end()), std::vector<uint8_t>(250, 0));
}

TEST_F(FailureModes, AReleaseWakesAReaderHeldInACommand) {
    // On the real clock: a reader left hanging would keep the release for
    // the whole 5-second join (and make the module unusable).
    platform::Clock::set_mode(platform::ClockMode::Real);
    open_and_scan();
    scanner::FaultSettings faults;
    faults.unit_attention_after_reset = false;
    faults.hang_on_command = next_command() + 1;  // the first READ
    m_scanner->set_faults(faults);
    ASSERT_EQ(QVdRawReadAsync(m_handle, m_buffer.data(), 200, 1200, QVD_DATA_IMAGE, &record_callback), QVD_OK);
    // The start returns after its pause; the reader is held in the READ.
    EXPECT_EQ(states(), std::vector<int32_t>{QVD_READ_STARTED});
    const auto started = Clock::now();
    uint32_t handle = 0;
    EXPECT_EQ(QVdReleaseScannerObject(&handle), QVD_OK);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(states(), std::vector<int32_t>{QVD_READ_STARTED});
    clear_faults();
    expect_reopens();
}

}  // namespace

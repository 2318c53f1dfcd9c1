// QVScsi's reader thread against a failing simulated SCSI scanner: failed
// reads end it with -1 at once, its last report carries the last chunk, a
// release wakes a reader held in a command, and a short read hands on
// zeros in place of the bytes the scanner did not send.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "interfaces/device_module.h"
#include "platform/win/clock.h"
#include "platform/win/temp_system_folder.h"
#include "simulated/module/live_scanners.h"
#include "simulated/scanner/chart.h"
#include "tests/devices/module_test_support.h"
#include "tests/devices/still_image_fake.h"

extern "C" {
// QVdRawReadAsync takes the buffer, its size, the total to read, the data type and the callback.
// It returns while a reader thread fetches the data, so the tests learn the outcome from the
// callback's reports and not from the return value.
int32_t QVdCreateScannerObject(uint32_t*, ScannerListRecord*);
int32_t QVdReleaseScannerObject(uint32_t*);
int32_t QVdSetScanFrameParameter(uint32_t, ScanFrameParameters*);
int32_t QVdScan(uint32_t, uint32_t);
int32_t QVdRawRead(uint32_t, uint8_t*, uint32_t*, uint32_t);
int32_t QVdRawReadAsync(uint32_t, uint8_t*, uint32_t, uint32_t, uint32_t, RawReadCallback);
}

namespace {

using Clock = std::chrono::steady_clock;
// Bounds the wait for a reader's last report, so a reader that never ends fails the test instead
// of hanging it. It is measured on the steady clock, apart from the platform clock the fixture
// controls.
constexpr auto kDeadline = std::chrono::seconds(20);

class ScsiFailures : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.write_file("SimScanner.ini",
                                        "[Service]\nBackend=Simulated\n"
                                        "[Device 2]\nModel=Lumora 800\nConnection=SCSI\n"
                                        "Path=0\nTarget=2\nLun=0\nUnitAttentionAfterReset=0\n"));
        m_service = std::make_unique<module_test::FakeStillImageService>();
        m_reports = std::make_unique<module_test::ReaderReports>();
        // Set before a test can start a reader, because the callback records into the current
        // reports.
        module_test::ReaderReports::current() = m_reports.get();
    }
    void TearDown() override {
        uint32_t handle = 0;
        // The release comes first, as it ends a reader that might still report; only then may the
        // service go and current() become null.
        QVdReleaseScannerObject(&handle);
        m_scanner.reset();
        m_service.reset();
        module_test::ReaderReports::current() = nullptr;
    }
    static ScannerListRecord record() {
        ScannerListRecord r{};
        r.ConnectionType = QV_CONNECTION_SCSI;
        // Target 2; path and lun stay zero from the initialiser, which matches Path=0 and Lun=0 in
        // the settings.
        r.UniqueId = 2;
        std::strcpy(r.VendorText, "NELO");
        std::strcpy(r.ProductText, "LUMORA 800");
        return r;
    }
    // Opens the scanner and starts a grey scan of 50 x 24 pixels.
    void open_and_scan() {
        ScannerListRecord r = record();
        ASSERT_EQ(QVdCreateScannerObject(&m_handle, &r), QVD_OK);
        m_window.left = 1200;
        m_window.top = 2400;
        m_window.pixels = 50;
        m_window.lines = 24;
        ScanFrameParameters frame = module_test::frame_for(m_window, 300, 300, module_test::kGrey8);
        ASSERT_EQ(QVdSetScanFrameParameter(m_handle, &frame), QVD_OK);
        ASSERT_EQ(QVdScan(m_handle, 0), QVD_OK);
        // Looked up once the scan has started, so the faults and the command count belong to the
        // scanner the module is using.
        m_scanner = simulated::live_scanner(2);
        ASSERT_NE(m_scanner, nullptr);
    }
    // The number the next command will have. Faults are placed relative to it: one command goes
    // ahead of each READ, so the first READ is next_command() + 1 and the second next_command() +
    // 3.
    int next_command() const { return m_scanner->commands_executed() + 1; }
    void set_faults(scanner::FaultSettings faults) {
        // The settings are handed over as a whole, so what the settings file switched off has to
        // be switched off here again.
        faults.unit_attention_after_reset = false;
        m_scanner->set_faults(faults);
    }

    platform::ScopedClock m_clock{platform::ClockMode::Automatic};
    platform::TempSystemFolder m_folder;
    std::unique_ptr<module_test::FakeStillImageService> m_service;
    std::unique_ptr<module_test::ReaderReports> m_reports;
    std::shared_ptr<scanner::SimulatedScanner> m_scanner;
    scanner::ChartWindow m_window;
    uint32_t m_handle = 0;
    // Room for one chunk only. A read of 1200 bytes reuses it for each chunk, so the asynchronous
    // tests compare states and lengths, not image data.
    std::vector<uint8_t> m_buffer = std::vector<uint8_t>(500);
};

// faults gets the number of the next command, known only once the scan runs. states and lengths
// run in parallel, one entry for each callback: 1 is the start, 2 a chunk, 3 the end and -1 a
// failure.
struct ScsiAsyncCase {
    const char* name;
    std::function<scanner::FaultSettings(int first)> faults;
    std::vector<int32_t> states;
    std::vector<int32_t> lengths;
};

TEST_F(ScsiFailures, TheReaderEndsWithTheMappedStatus) {
    const ScsiAsyncCase cases[] = {
        // 1200 bytes in chunks of 500; the end carries the last chunk.
        {"no fault", [](int) { return scanner::FaultSettings{}; }, {1, 2, 2, 2, 3}, {0, 500, 500, 200, 200}},
        {"sense error on the second read",
         [](int first) { scanner::FaultSettings f; f.sense_error_on_command = first + 3; return f; },
         {1, 2, -1}, {0, 500, 0}},
        {"time-out on the read",
         [](int first) { scanner::FaultSettings f; f.selection_timeout_on_command = first + 1; return f; },
         {1, -1}, {0, 0}},
        {"cut off after one read", [](int) { scanner::FaultSettings f; f.cut_off_after_reads = 1; return f; },
         {1, 2, -1}, {0, 500, 0}},
    };
    for (const ScsiAsyncCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is rebuilt by hand, since GoogleTest sets it up once for the whole test:
        // each case needs a fresh scanner and empty reports.
        TearDown();
        SetUp();
        open_and_scan();
        // An ASSERT inside open_and_scan leaves only that helper. Without this check the loop
        // would go on and use a null m_scanner.
        if (HasFatalFailure())
            return;
        set_faults(c.faults(next_command()));
        const auto started = Clock::now();
        ASSERT_EQ(QVdRawReadAsync(m_handle, m_buffer.data(), 500, 1200, QVD_DATA_IMAGE,
                                  &module_test::record_callback),
                  QVD_OK);
        ASSERT_TRUE(m_reports->wait_for_end(kDeadline));
        EXPECT_LT(Clock::now() - started, kDeadline);
        uint32_t handle = 0;
        EXPECT_EQ(QVdReleaseScannerObject(&handle), QVD_OK);
        // The callback fills these lists on the reader's thread. The lock is taken after the
        // release, so the test never holds it while the module ends its reader.
        std::lock_guard<std::mutex> lock(m_reports->mutex);
        EXPECT_EQ(m_reports->states, c.states);
        EXPECT_EQ(m_reports->lengths, c.lengths);
    }
}

TEST_F(ScsiFailures, AReleaseWakesAReaderHeldInACommand) {
    // The release is timed against two real seconds, so the platform clock runs in real time as
    // well.
    platform::Clock::set_mode(platform::ClockMode::Real);
    open_and_scan();
    scanner::FaultSettings faults;
    faults.hang_on_command = next_command() + 1;  // the first READ
    set_faults(faults);
    ASSERT_EQ(QVdRawReadAsync(m_handle, m_buffer.data(), 500, 1200, QVD_DATA_IMAGE, &module_test::record_callback),
              QVD_OK);
    const auto started = Clock::now();
    uint32_t handle = 0;
    EXPECT_EQ(QVdReleaseScannerObject(&handle), QVD_OK);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
    // The woken reader adds no report of its own: no chunk, no end and no failure follow the
    // start.
    EXPECT_EQ(m_reports->seen_states(), std::vector<int32_t>{QVD_READ_STARTED});
    // The module stayed usable: the scanner opens again.
    set_faults({});
    ScannerListRecord r = record();
    EXPECT_EQ(QVdCreateScannerObject(&handle, &r), QVD_OK);
}

TEST_F(ScsiFailures, AShortReadHandsOnZeros) {
    // The scanner sends at most 130 bytes of each READ.
    open_and_scan();
    scanner::FaultSettings faults;
    faults.short_read_bytes = 130;
    set_faults(faults);
    // The pattern proves that the zeros after byte 130 were written by the module and not left
    // from the buffer.
    std::vector<uint8_t> image(1200, 0xA5);
    uint32_t length = 1200;
    ASSERT_EQ(QVdRawRead(m_handle, image.data(), &length, QVD_DATA_IMAGE), QVD_OK);
    const scanner::ChartImage chart = scanner::render_chart(m_window, {300, 300}, scanner::ChartMode::Grey8);
    // 130 bytes are two whole lines of 50 and 30 pixels of the third. The other 1200 - 130 = 1070
    // bytes must be zero, though the call reports QVD_OK.
    EXPECT_EQ(std::memcmp(image.data(), chart.data.data(), 130), 0);
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 130, image.end()), std::vector<uint8_t>(1070, 0));
}

}  // namespace

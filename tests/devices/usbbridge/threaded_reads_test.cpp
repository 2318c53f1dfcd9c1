// The bridge module's reader thread: QVdRawReadAsync hands the chart back
// chunk by chunk from its own thread, and releasing the scanner object
// while an exchange waits on the bridge ends that wait at once.
#include <atomic>
#include <chrono>
#include <vector>

#include "simulated/scanner/chart.h"
#include "tests/devices/module_test_support.h"
#include "tests/devices/usbbridge/bridge_fixture.h"

namespace {

using bridge_test::BridgeFixture;
using module_test::ReaderReports;

std::vector<uint8_t>* g_collected = nullptr;
std::mutex g_collected_mutex;

void collect(uint8_t* data, int32_t length, int32_t state) {
    if (state == QVD_READ_DATA && data) {
        std::lock_guard<std::mutex> lock(g_collected_mutex);
        g_collected->insert(g_collected->end(), data, data + length);
    }
    module_test::record_callback(data, length, state);
}

class BridgeReader : public BridgeFixture {};

TEST_F(BridgeReader, AsyncReadsDeliverTheChartInChunks) {
    ASSERT_EQ(create(), QVD_OK);
    scanner::ChartWindow window{500, 700, 51, 23};
    ScanFrameParameters frame = module_test::frame_for(window, 600, 600, module_test::kColour24);
    ASSERT_EQ(QVdSetScanFrameParameter(m_handle, &frame), QVD_OK);
    ASSERT_EQ(QVdScan(m_handle, 0), QVD_OK);
    const scanner::ChartImage chart = scanner::render_chart(window, {600, 600}, scanner::ChartMode::Colour24);
    std::vector<uint8_t> collected;
    g_collected = &collected;
    ReaderReports reports;
    ReaderReports::current() = &reports;
    std::vector<uint8_t> buffer(chart.bytes_per_line * 5);
    ASSERT_EQ(QVdRawReadAsync(m_handle, buffer.data(), static_cast<uint32_t>(buffer.size()),
                              static_cast<uint32_t>(chart.data.size()), QVD_DATA_IMAGE, &collect),
              QVD_OK);
    ASSERT_TRUE(reports.wait_for_end(std::chrono::seconds(30)));
    const std::vector<int32_t> states = reports.seen_states();
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), QVD_READ_STARTED);
    EXPECT_EQ(states.back(), QVD_READ_FINISHED);
    {
        std::lock_guard<std::mutex> lock(g_collected_mutex);
        EXPECT_EQ(collected, chart.data);
    }
    // The reader is joined before its reports go out of scope.
    EXPECT_EQ(QVdReleaseScannerObject(&m_handle), QVD_OK);
    ReaderReports::current() = nullptr;
    g_collected = nullptr;
}

class StuckBridge : public BridgeFixture {
protected:
    platform::ScopedClock m_real{platform::ClockMode::Real};
};

// A reader whose exchange waits for a PE that never rises is ended by the
// release well within the wait's 25 seconds.
TEST_F(StuckBridge, ReleasingEndsTheWaitsOfARunningRead) {
    platform::Clock::set_mode(platform::ClockMode::Automatic);
    ASSERT_EQ(create(), QVD_OK);
    scanner::ChartWindow window{0, 0, 40, 12};
    ScanFrameParameters frame = module_test::frame_for(window, 300, 300, module_test::kGrey8);
    ASSERT_EQ(QVdSetScanFrameParameter(m_handle, &frame), QVD_OK);
    ASSERT_EQ(QVdScan(m_handle, 0), QVD_OK);
    platform::Clock::set_mode(platform::ClockMode::Real);
    usbbridge::BridgeFaults faults;
    faults.pe_stuck_requests = -1;
    set_faults(faults);
    ReaderReports reports;
    ReaderReports::current() = &reports;
    std::vector<uint8_t> buffer(40 * 4);
    // Returns after its 2 s start-up pause, the reader waiting for PE.
    ASSERT_EQ(QVdRawReadAsync(m_handle, buffer.data(), static_cast<uint32_t>(buffer.size()), 40 * 12,
                              QVD_DATA_IMAGE, &module_test::record_callback),
              QVD_OK);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(QVdReleaseScannerObject(&m_handle), QVD_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ReaderReports::current() = nullptr;
}

}  // namespace

// QVFireWire driven through its entry points against the simulated
// scanner: every mode gives the simulator's own chart for the window.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "interfaces/device_module.h"
#include "platform/sti/sti_service.h"
#include "platform/win/clock.h"
#include "platform/win/library.h"
#include "platform/win/temp_system_folder.h"
#include "simulated/scanner/chart.h"
#include "tests/simulated/in_process_hardware.h"

extern "C" {
int32_t QVdCreateScannerObject(uint32_t*, ScannerListRecord*);
int32_t QVdReleaseScannerObject(uint32_t*);
int32_t QVdSetScanFrameParameter(uint32_t, ScanFrameParameters*);
int32_t QVdScan(uint32_t, uint32_t);
int32_t QVdRawRead(uint32_t, uint8_t*, uint32_t*, uint32_t);
int32_t QVdRawReadAsync(uint32_t, uint8_t*, uint32_t, uint32_t, uint32_t, RawReadCallback);
int32_t QVdGetScannerCapabilities(uint32_t, ScannerCapabilities*);
int32_t QVdSetStatus(uint32_t, uint32_t, void*, uint32_t);
int32_t QVdSendCommand(uint32_t, uint32_t, DriverCommandRecord*);
}

namespace {

HRESULT create_instance(HINSTANCE, DWORD, IStillImageW** out, void*) {
    *out = sti::create_still_image();
    return *out ? S_OK : STIERR_GENERIC;
}

class FireWireModule : public ::testing::Test {
protected:
    void SetUp() override {
        // The unit attention after a reset is a fault of its own; these
        // tests want a scanner that opens.
        ASSERT_TRUE(m_folder.write_file("SimScanner.ini",
                                        "[Service]\nBackend=Simulated\n"
                                        "[Device 0]\nModel=Lumora 525\nConnection=IEEE1394\n"
                                        "UniqueId=0C0DE50005100000\nUnitAttentionAfterReset=0\n"));
        sti::reset_service_state();
        platform::register_fake_module("STI", {{"StiCreateInstanceW", reinterpret_cast<void*>(&create_instance)}});
    }
    void TearDown() override {
        uint32_t handle = 0;
        QVdReleaseScannerObject(&handle);
        platform::unregister_fake_module("STI");
        sti::reset_service_state();
    }
    static ScannerListRecord record(uint64_t id) {
        ScannerListRecord r{};
        r.ConnectionType = QV_CONNECTION_IEEE1394;
        r.VendorId = static_cast<uint32_t>(id >> 40);
        r.UniqueId = id;
        return r;
    }

    platform::ScopedClock m_clock{platform::ClockMode::Automatic};
    platform::TempSystemFolder m_folder;
    simulated_test::InProcessHardware m_hardware;
};

struct ModeCase {
    const char* name;
    uint8_t colour_mode;
    uint8_t composition;
    uint8_t bits;
    scanner::ChartMode chart;
};

TEST_F(FireWireModule, EveryModeGivesTheChartOfTheWindow) {
    const ModeCase cases[] = {
        {"line art", 3, 0, 1, scanner::ChartMode::LineArt},
        {"grey 8", 2, 2, 8, scanner::ChartMode::Grey8},
        {"colour 24", 1, 5, 8, scanner::ChartMode::Colour24},
        {"colour 48", 1, 5, 16, scanner::ChartMode::Colour48},
    };
    uint32_t handle = 0;
    ScannerListRecord r = record(0x0C0DE50005100000ull);
    ASSERT_EQ(QVdCreateScannerObject(&handle, &r), QVD_OK);
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScanFrameParameters frame{};
        frame.UpperLeftX = 1212;
        frame.UpperLeftY = 2400;
        frame.PixelsPerLine = 72;
        frame.Lines = 37;
        frame.ResolutionX = frame.ResolutionY = 300;
        frame.Width = 72 * 4;
        frame.Length = 37 * 4;
        frame.ColorMode = c.colour_mode;
        frame.ImageComposition = c.composition;
        frame.BitsPerSample = c.bits;
        frame.PaddingType = c.colour_mode == 3 ? 131 : 3;
        frame.FineScan = 1;
        const uint32_t lines = frame.Lines;
        ASSERT_EQ(QVdSetScanFrameParameter(handle, &frame), QVD_OK);
        if (c.colour_mode == 1) {
            EXPECT_EQ(frame.Lines, lines + 2 * (300 / 120));
        }
        ASSERT_EQ(QVdScan(handle, 0), QVD_OK);
        scanner::ChartWindow window;
        window.left = 1212;
        window.top = 2400;
        window.pixels = 72;
        window.lines = lines;
        const scanner::ChartImage expected = scanner::render_chart(window, {300, 300}, c.chart);
        std::vector<uint8_t> got(expected.data.size());
        // Two reads, so the carry between them is exercised.
        const uint32_t first_lines = 11;
        uint32_t first = static_cast<uint32_t>(first_lines * expected.bytes_per_line);
        ASSERT_EQ(QVdRawRead(handle, got.data(), &first, QVD_DATA_IMAGE), QVD_OK);
        uint32_t rest = static_cast<uint32_t>(got.size() - first);
        ASSERT_EQ(QVdRawRead(handle, got.data() + first, &rest, QVD_DATA_IMAGE), QVD_OK);
        std::vector<uint8_t> want = expected.data;
        EXPECT_EQ(got, want);
    }
}

TEST_F(FireWireModule, CapabilitiesCarryTheVariantListsAndNoExtraBlock) {
    uint32_t handle = 0;
    ScannerListRecord r = record(0x0C0DE50005100000ull);
    ASSERT_EQ(QVdCreateScannerObject(&handle, &r), QVD_OK);
    ScannerCapabilities caps;
    std::memset(&caps, 0xEE, sizeof caps);
    ASSERT_EQ(QVdGetScannerCapabilities(handle, &caps), QVD_OK);
    EXPECT_EQ(caps.ResolutionCountX, 6);
    EXPECT_EQ(caps.ResolutionsY[0], 2400);
    EXPECT_EQ(static_cast<void*>(caps.ExtraData), nullptr);  // a copy: the field is packed
    EXPECT_EQ(caps.ExtraDataLength, 0u);
    EXPECT_EQ(QVdGetScannerCapabilities(handle, nullptr), QVD_BAD_ARGUMENT);
}

TEST_F(FireWireModule, LockAndRecordChecks) {
    uint32_t handle = 0;
    ScannerListRecord wrong = record(0x0C0DE50005100000ull);
    wrong.ConnectionType = QV_CONNECTION_SCSI;
    EXPECT_EQ(QVdCreateScannerObject(&handle, &wrong), QVD_WRONG_RECORD);
    // The failed creation left the lock set.
    ScannerListRecord r = record(0x0C0DE50005100000ull);
    EXPECT_EQ(QVdCreateScannerObject(&handle, &r), QVD_BUSY);
    EXPECT_EQ(QVdReleaseScannerObject(&handle), QVD_OK);
    // An id that differs in its low half only matches no scanner.
    ScannerListRecord other = record(0x0C0DE50005100000ull ^ 0x00000000000000A5ull);
    EXPECT_EQ(QVdCreateScannerObject(&handle, &other), QVD_NO_DEVICE);
    EXPECT_EQ(QVdReleaseScannerObject(&handle), QVD_OK);
    EXPECT_EQ(QVdSetStatus(handle, 1, nullptr, 0), QVD_UNSUPPORTED);
    EXPECT_EQ(QVdSendCommand(handle, 800, nullptr), QVD_UNSUPPORTED);
}

std::atomic<int> g_finished{0};
std::atomic<int> g_bytes{0};
void count_callback(uint8_t*, int32_t length, int32_t state) {
    if (state == QVD_READ_DATA)
        g_bytes += length;
    if (state == QVD_READ_FINISHED || state < 0 || state > 3)
        ++g_finished;
}

TEST_F(FireWireModule, AsyncReaderDeliversTheFrameAndArgumentsAreChecked) {
    uint32_t handle = 0;
    ScannerListRecord r = record(0x0C0DE50005100000ull);
    ASSERT_EQ(QVdCreateScannerObject(&handle, &r), QVD_OK);
    ScanFrameParameters frame{};
    frame.PixelsPerLine = 40;
    frame.Lines = 20;
    frame.ResolutionX = frame.ResolutionY = 150;
    frame.Width = 40 * 8;
    frame.Length = 20 * 8;
    frame.ColorMode = 2;
    frame.ImageComposition = 2;
    frame.BitsPerSample = 8;
    ASSERT_EQ(QVdSetScanFrameParameter(handle, &frame), QVD_OK);
    ASSERT_EQ(QVdScan(handle, 0), QVD_OK);
    std::vector<uint8_t> buffer(200);
    EXPECT_EQ(QVdRawReadAsync(handle, buffer.data(), 0, 800, 0, &count_callback), QVD_BAD_ARGUMENT);
    EXPECT_EQ(QVdRawReadAsync(handle, nullptr, 200, 800, 0, &count_callback), QVD_BAD_ARGUMENT);
    g_finished = 0;
    g_bytes = 0;
    ASSERT_EQ(QVdRawReadAsync(handle, buffer.data(), 200, 800, 0, &count_callback), QVD_OK);
    for (int i = 0; i < 5000 && g_finished == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(g_finished.load(), 1);
    EXPECT_EQ(g_bytes.load(), 800);
}

}  // namespace

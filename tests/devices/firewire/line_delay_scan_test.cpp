// QVFireWire's variant 2 (the line-delay scanner) through the entry points:
// the fine mode averages and realigns the raw lines back into the chart; the
// high mode unstaggers the half lines and passes them through the smoothing
// stage, so it is compared with the simulator's rendering smoothed alike.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "devices/core/line_delay.h"
#include "interfaces/device_module.h"
#include "platform/win/clock.h"
#include "platform/win/temp_system_folder.h"
#include "simulated/scanner/chart.h"
#include "tests/devices/module_test_support.h"
#include "tests/devices/still_image_fake.h"

extern "C" {
int32_t QVdCreateScannerObject(uint32_t*, ScannerListRecord*);
int32_t QVdReleaseScannerObject(uint32_t*);
int32_t QVdSetScanFrameParameter(uint32_t, ScanFrameParameters*);
int32_t QVdScan(uint32_t, uint32_t);
int32_t QVdRawRead(uint32_t, uint8_t*, uint32_t*, uint32_t);
int32_t QVdGetScannerCapabilities(uint32_t, ScannerCapabilities*);
}

namespace {

using module_test::ModeCase;

constexpr ModeCase kGrey16{"grey 16", 2, 2, 16, scanner::ChartMode::Grey16};
constexpr uint64_t kLineDelayScanner = 0x0C0DE50005100001ull;

class LineDelayModule : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.write_file("SimScanner.ini",
                                        "[Service]\nBackend=Simulated\n"
                                        "[Device 0]\nModel=Lumora 525\nConnection=IEEE1394\n"
                                        "UniqueId=0C0DE50005100000\nUnitAttentionAfterReset=0\n"
                                        "[Device 1]\nModel=Lumora 510\nConnection=IEEE1394\n"
                                        "UniqueId=0C0DE50005100001\nUnitAttentionAfterReset=0\n"));
        m_service = std::make_unique<module_test::FakeStillImageService>();
        ScannerListRecord r{};
        r.ConnectionType = QV_CONNECTION_IEEE1394;
        r.VendorId = static_cast<uint32_t>(kLineDelayScanner >> 40);
        r.UniqueId = kLineDelayScanner;
        ASSERT_EQ(QVdCreateScannerObject(&m_handle, &r), QVD_OK);
    }
    void TearDown() override {
        QVdReleaseScannerObject(&m_handle);
        m_service.reset();
    }

    platform::ScopedClock m_clock{platform::ClockMode::Automatic};
    platform::TempSystemFolder m_folder;
    std::unique_ptr<module_test::FakeStillImageService> m_service;
    uint32_t m_handle = 0;
};

enum class Expect { Chart, Smoothed };

struct LineDelayCase {
    const char* name;
    ModeCase mode;
    uint16_t x_dpi, y_dpi;
    uint32_t pixels, lines;
    uint32_t first_lines;  // lines of the first read; the whole frame when 0
    // Lines the module asks of the scanner beyond the frame's (A = 2, E = 3,
    // G = 2 for this model; D = y / 120).
    uint32_t asked_lines;
    Expect expect;
};

TEST_F(LineDelayModule, EveryModeGivesTheChartBack) {
    const LineDelayCase cases[] = {
        // Neither flag: plain reads, the frame still carries 2D (grey) or 4D lines.
        {"300 dpi grey", module_test::kGrey8, 300, 300, 45, 21, 8, 21 + 2 * 2, Expect::Chart},
        {"line art", module_test::kLineArt, 600, 600, 77, 19, 6, 19, Expect::Chart},
        // Fine mode: A raw lines per line, averaged.
        {"fine grey 8", module_test::kGrey8, 600, 600, 45, 21, 8, 2 * (21 + 2 * 5), Expect::Chart},
        {"fine colour 24", module_test::kColour24, 600, 600, 38, 17, 5, 2 * (17 + 4 * 5),
         Expect::Chart},
        // Fine colour at 1200 dpi y: the rows lie G lines apart as well.
        {"fine 1200 colour 24", module_test::kColour24, 1200, 1200, 33, 23, 9,
         2 * (23 + 4 * 10 + 2 * 2), Expect::Chart},
        {"fine 1200 colour 48", module_test::kColour48, 1200, 1200, 29, 15, 4,
         2 * (15 + 4 * 10 + 2 * 2), Expect::Chart},
        {"fine grey 16", kGrey16, 900, 600, 31, 13, 0, 2 * (13 + 2 * 5), Expect::Chart},
        {"fine grey 8 at 1200", module_test::kGrey8, 1200, 1200, 26, 11, 3, 2 * (11 + 2 * 10 + 2 * 2),
         Expect::Chart},
        // High mode: even half E lines behind, then the smoothing stage.
        {"high grey 8", module_test::kGrey8, 2400, 1200, 41, 18, 0, 18 + 2 * 10, Expect::Smoothed},
        {"high grey 16 at 2400", kGrey16, 2400, 2400, 27, 9, 0, 9 + 2 * 20 + 3, Expect::Smoothed},
        {"high colour 24", module_test::kColour24, 2400, 2400, 36, 14, 0, 14 + 4 * 20 + 3 + 4 * 2,
         Expect::Smoothed},
        {"high colour 48", module_test::kColour48, 2400, 2400, 23, 12, 0, 12 + 4 * 20 + 3 + 4 * 2,
         Expect::Smoothed},
    };
    for (const LineDelayCase& c : cases) {
        SCOPED_TRACE(c.name);
        scanner::ChartWindow window;
        window.left = 2222;
        window.top = 1800;
        window.pixels = c.pixels;
        window.lines = c.lines;
        ScanFrameParameters frame = module_test::frame_for(window, c.x_dpi, c.y_dpi, c.mode);
        ASSERT_EQ(QVdSetScanFrameParameter(m_handle, &frame), QVD_OK);
        EXPECT_EQ(frame.Lines, c.asked_lines);
        ASSERT_EQ(QVdScan(m_handle, 0), QVD_OK);
        const scanner::ChartImage expected =
            scanner::render_chart(window, {c.x_dpi, c.y_dpi}, c.mode.chart);
        std::vector<uint8_t> want = expected.data;
        if (c.expect == Expect::Smoothed) {
            const uint32_t channels = c.mode.colour_mode == 1 ? 3 : 1;
            devcore::smooth_lines(want.data(), c.lines, c.pixels, channels, c.mode.bits > 8 ? 2 : 1);
        }
        std::vector<uint8_t> got(want.size(), 0xA5);
        uint32_t first = static_cast<uint32_t>(
            (c.first_lines ? c.first_lines : c.lines) * expected.bytes_per_line);
        ASSERT_EQ(QVdRawRead(m_handle, got.data(), &first, QVD_DATA_IMAGE), QVD_OK);
        uint32_t rest = static_cast<uint32_t>(got.size() - first);
        if (rest > 0) {
            ASSERT_EQ(QVdRawRead(m_handle, got.data() + first, &rest, QVD_DATA_IMAGE), QVD_OK);
        }
        EXPECT_EQ(got, want);
    }
}

// 8-bit samples take the plain mean with the next pixel; the last pixel
// pairs with itself.
TEST(SmoothingStage, EightBitSamplesTakeTheMeanWithTheNextPixel) {
    uint8_t line[4] = {10, 21, 200, 50};
    devcore::smooth_lines(line, 1, 4, 1, 1);
    const uint8_t want[4] = {15, 110, 125, 50};
    EXPECT_EQ(std::memcmp(line, want, 4), 0);
}

TEST_F(LineDelayModule, CapabilitiesCarryTheVariantTwoLists) {
    ScannerCapabilities caps;
    ASSERT_EQ(QVdGetScannerCapabilities(m_handle, &caps), QVD_OK);
    EXPECT_EQ(caps.ResolutionsX[0], 2400);
    EXPECT_EQ(caps.ResolutionsX[5], 75);
}

}  // namespace

// Through the module's entries on the simulated bridge: the capabilities
// come from the scanner's INQUIRY, the window goes out as the scanner takes
// it, and scans in line art, grey and colour give the chart back pixel for
// pixel, whatever the reads' sizes.
#include <cstring>
#include <vector>

#include "devices/core/line_delay.h"
#include "simulated/scanner/chart.h"
#include "tests/devices/module_test_support.h"
#include "tests/devices/usbbridge/bridge_fixture.h"

namespace {

using bridge_test::BridgeFixture;
using module_test::ModeCase;

class BridgeScan : public BridgeFixture {};

// The structure is filled with 0xA5 before the call, so a field the module left unwritten would
// not match by chance.
TEST_F(BridgeScan, CapabilitiesComeFromTheScannersInquiry) {
    ASSERT_EQ(create(), QVD_OK);
    ScannerCapabilities caps;
    std::memset(&caps, 0xA5, sizeof caps);
    ASSERT_EQ(QVdGetScannerCapabilities(m_handle, &caps), QVD_OK);
    EXPECT_EQ(std::string(caps.VendorId, 4), "NELO");
    EXPECT_EQ(std::string(caps.ProductId, 11), "Lumora 530U");
    EXPECT_EQ(caps.MaxOpticalResX, 24);
    EXPECT_EQ(caps.MaxOpticalResY, 48);
    const uint16_t lists[6] = {2400, 1200, 600, 300, 150, 75};
    ASSERT_EQ(caps.ResolutionCountX, 6);
    ASSERT_EQ(caps.ResolutionCountY, 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(caps.ResolutionsX[i], lists[i]);
        EXPECT_EQ(caps.ResolutionsY[i], lists[i]);
    }
    // A null result pointer is refused with an error code even though the handle is good.
    EXPECT_EQ(QVdGetScannerCapabilities(m_handle, nullptr), QVD_BAD_ARGUMENT);
}

// The four window values all differ, so a swapped left and top, or a width taken for a height,
// would show in what the scanner received.
TEST_F(BridgeScan, TheWindowReachesTheScannerAsSet) {
    ASSERT_EQ(create(), QVD_OK);
    scanner::ChartWindow window{1234, 2345, 37, 11};
    ScanFrameParameters frame = module_test::frame_for(window, 300, 300, module_test::kColour24);
    frame.Brightness = 0x41;
    frame.Threshold = 0x52;
    // After this call frame.Lines is 19 although the window has only 11 lines; the caller's frame
    // thus counts the extra lines that colour needs.
    ASSERT_EQ(QVdSetScanFrameParameter(m_handle, &frame), QVD_OK);
    const scanner::ScanWindow taken = m_bridge->scanner()->window();
    EXPECT_EQ(taken.descriptor_count, 3);
    EXPECT_EQ(taken.x_resolution, 300);
    EXPECT_EQ(taken.left, 1234u);
    EXPECT_EQ(taken.top, 2345u);
    EXPECT_EQ(taken.pixels_per_line, 37u);
    EXPECT_EQ(taken.brightness, 0x41);
    EXPECT_EQ(taken.threshold, 0x52);
    // Colour at 300 dpi: D = 2, four delay lines in colour.
    EXPECT_EQ(frame.Lines, 11u + 4 * 2);
}

// One row of the scan table; first_lines splits the frame over two reads, so that the second has
// to go on in the middle of the image.
struct ScanCase {
    const char* name;
    ModeCase mode;
    uint16_t x_dpi, y_dpi;
    uint32_t pixels, lines;
    uint32_t first_lines;  // lines of the first read; the whole frame when 0
    bool smoothed;         // the high mode's smoothing stage
};

// One scanner object serves all the cases in turn, so each later case also shows that a release
// leaves the module ready for another mode and size.
TEST_F(BridgeScan, EveryModeGivesTheChartBack) {
    const ScanCase cases[] = {
        {"line art 600", module_test::kLineArt, 600, 600, 83, 19, 7, false},
        {"grey 8 at 300", module_test::kGrey8, 300, 300, 45, 21, 8, false},
        {"grey 8 fine 600", module_test::kGrey8, 600, 600, 41, 13, 0, false},
        {"colour 24 at 300", module_test::kColour24, 300, 300, 38, 17, 5, false},
        {"colour 24 fine 600", module_test::kColour24, 600, 600, 29, 15, 4, false},
        {"colour 24 fine 1200", module_test::kColour24, 1200, 1200, 23, 9, 3, false},
        {"colour 24 high 2400", module_test::kColour24, 2400, 2400, 22, 7, 0, true},
    };
    ASSERT_EQ(create(), QVD_OK);
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        scanner::ChartWindow window;
        window.left = 2222;
        window.top = 1800;
        window.pixels = c.pixels;
        window.lines = c.lines;
        ScanFrameParameters frame = module_test::frame_for(window, c.x_dpi, c.y_dpi, c.mode);
        ASSERT_EQ(QVdReserveScanner(m_handle), QVD_OK);
        ASSERT_EQ(QVdSetScanFrameParameter(m_handle, &frame), QVD_OK);
        ASSERT_EQ(QVdScan(m_handle, 0), QVD_OK);
        const scanner::ChartImage expected = scanner::render_chart(window, {c.x_dpi, c.y_dpi}, c.mode.chart);
        // Line art leaves the scanner leftmost pixel in bit 0; the module
        // turns each byte round, so every mode gives the chart as drawn.
        std::vector<uint8_t> want = expected.data;
        // The chart renderer knows nothing of smoothing, so the expected picture goes through the
        // same stage here, in place, with three channels for colour.
        if (c.smoothed)
            devcore::smooth_lines(want.data(), c.lines, c.pixels, c.mode.colour_mode == 1 ? 3 : 1, 1);
        std::vector<uint8_t> got(want.size(), 0xA5);
        // For grey 8 at 300 this asks for 8 of the 21 lines and leaves 13 to the second read.
        uint32_t first = static_cast<uint32_t>((c.first_lines ? c.first_lines : c.lines) * expected.bytes_per_line);
        ASSERT_EQ(QVdRawRead(m_handle, got.data(), &first, QVD_DATA_IMAGE), QVD_OK);
        // The length went in by address and is used again here as the offset, so the second read
        // starts where the first one's count ends.
        uint32_t rest = static_cast<uint32_t>(got.size() - first);
        // A case with first_lines 0 has taken everything already, and a read of zero bytes is not
        // attempted.
        if (rest > 0) {
            ASSERT_EQ(QVdRawRead(m_handle, got.data() + first, &rest, QVD_DATA_IMAGE), QVD_OK);
        }
        // This is an EXPECT, so a wrong picture still lets the release below run and the next case
        // can reserve the scanner.
        EXPECT_EQ(got, want);
        ASSERT_EQ(QVdReleaseScanner(m_handle), QVD_OK);
    }
}

// Both scans ask for a preview, yet the last command byte depends on the mode alone: 00 for line
// art (colour mode 3), 20 for grey.
TEST_F(BridgeScan, LineArtScansWithoutFlagsAndOthersWithTheReservedBit) {
    ASSERT_EQ(create(), QVD_OK);
    scanner::ChartWindow window{0, 0, 16, 4};
    for (const ModeCase& mode : {module_test::kLineArt, module_test::kGrey8}) {
        ScanFrameParameters frame = module_test::frame_for(window, 300, 300, mode);
        ASSERT_EQ(QVdSetScanFrameParameter(m_handle, &frame), QVD_OK);
        // The length is noted first, so that the last entry is known to have been added by this
        // scan and not by the frame setting before it.
        const size_t before = m_bridge->scanner()->command_log().size();
        ASSERT_EQ(QVdScan(m_handle, QVD_SCAN_PREVIEW), QVD_OK);
        const std::vector<std::string> log = m_bridge->scanner()->command_log();
        ASSERT_GT(log.size(), before);
        EXPECT_EQ(log.back(), mode.colour_mode == 3 ? "1B 00 00 00 00 00" : "1B 00 00 00 00 20");
    }
}

TEST_F(BridgeScan, EntriesWithoutMeaningHereAnswerAsTheInterfaceSays) {
    ASSERT_EQ(create(), QVD_OK);
    EXPECT_EQ(QVdSetStatus(m_handle, 1, nullptr, 0), QVD_UNSUPPORTED);
    EXPECT_EQ(QVdSendCommand(m_handle, 800, nullptr), QVD_UNSUPPORTED);
    // The 0x77 is a marker: status 0 overwrites it with 0 and sets the length to 1 despite its
    // error result, while status 5 succeeds and leaves it alone.
    uint8_t out = 0x77;
    uint32_t length = 0;
    EXPECT_EQ(QVdGetStatus(m_handle, 0, &out, &length), QVD_NO_INTERFACE);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(length, 1u);
    out = 0x77;
    EXPECT_EQ(QVdGetStatus(m_handle, 5, &out, &length), QVD_OK);
    EXPECT_EQ(out, 0x77);
    EXPECT_EQ(QVdGetStatus(m_handle, 2, nullptr, &length), QVD_BAD_ARGUMENT);
    uint32_t second = 0;
    // The first object still exists at this point, so a second one is refused.
    EXPECT_EQ(QVdCreateScannerObject(&second, nullptr), QVD_BUSY);
}

}  // namespace

// QVScsi driven through its entry points against a simulated SCSI scanner:
// every mode gives the simulator's own chart for the window, and the
// scanner is found by its SCSI address.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "interfaces/device_module.h"
#include "platform/win/clock.h"
#include "platform/win/temp_system_folder.h"
#include "simulated/scanner/chart.h"
#include "tests/devices/module_test_support.h"
#include "tests/devices/still_image_fake.h"

extern "C" {
// The tests drive the module through these C entries, in the order a scan needs: create a handle
// from a list record, set the frame, start the scan, then read. C linkage carries no parameter
// types, so a signature that differs from the module's would still link and fail only when called.
int32_t QVdCreateScannerObject(uint32_t*, ScannerListRecord*);
int32_t QVdReleaseScannerObject(uint32_t*);
int32_t QVdSetScanFrameParameter(uint32_t, ScanFrameParameters*);
int32_t QVdScan(uint32_t, uint32_t);
int32_t QVdRawRead(uint32_t, uint8_t*, uint32_t*, uint32_t);
int32_t QVdGetScannerCapabilities(uint32_t, ScannerCapabilities*);
}

namespace {

using module_test::ModeCase;

// Two simulated scanners are described, but just the second is on SCSI, at path 1, target 5, lun
// 0, so the module has to pass over the FireWire one.
class ScsiModule : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.write_file("SimScanner.ini",
                                        "[Service]\nBackend=Simulated\n"
                                        "[Device 0]\nModel=Lumora 525\nConnection=IEEE1394\n"
                                        "UniqueId=0C0DE50005100000\n"
                                        "[Device 1]\nModel=Lumora 800\nConnection=SCSI\n"
                                        "Path=1\nTarget=5\nLun=0\nUnitAttentionAfterReset=0\n"));
        m_service = std::make_unique<module_test::FakeStillImageService>();
    }
    void TearDown() override {
        uint32_t handle = 0;
        // Release runs while the STI module is still registered; resetting m_service unregisters
        // it. The tests of whole scans leave their object open and count on this call to end it.
        QVdReleaseScannerObject(&handle);
        m_service.reset();
    }
    // As the chooser describes the scanner at path 1, target 5, lun 0.
    static ScannerListRecord record(const char* vendor = "nelo", uint64_t target = 5) {
        ScannerListRecord r{};
        r.ConnectionType = QV_CONNECTION_SCSI;
        // In a SCSI record the 64-bit id field carries the target number.
        r.UniqueId = target;
        r.ScsiPathId = 1;
        r.ScsiLun = 0;
        std::strcpy(r.VendorText, vendor);
        std::strcpy(r.ProductText, "Lumora 800");
        return r;
    }

    platform::ScopedClock m_clock{platform::ClockMode::Automatic};
    platform::TempSystemFolder m_folder;
    std::unique_ptr<module_test::FakeStillImageService> m_service;
};

// One row of the scan table: the window in output pixels and lines, one resolution for both axes,
// and the line at which the image is split between two reads.
struct ScsiScanCase {
    ModeCase mode;
    uint32_t pixels;
    uint32_t lines;
    uint16_t dpi;
    uint32_t first_lines;  // the first of two reads
};

TEST_F(ScsiModule, EveryModeGivesTheChartOfTheWindow) {
    const ScsiScanCase cases[] = {
        {module_test::kLineArt, 83, 29, 300, 7},
        {module_test::kGrey8, 71, 33, 300, 10},
        {module_test::kColour24, 64, 31, 600, 12},
        {module_test::kColour48, 57, 26, 150, 5},
        // 92 lines of 48-bit colour are above 60000 bytes: read in pieces.
        {module_test::kColour48, 130, 92, 300, 90},
    };
    // One scanner object serves all the cases, so each scan starts from the state the one before
    // it left.
    uint32_t handle = 0;
    ScannerListRecord r = record();
    ASSERT_EQ(QVdCreateScannerObject(&handle, &r), QVD_OK);
    // The record's texts came back upper-cased.
    EXPECT_STREQ(r.VendorText, "NELO");
    EXPECT_STREQ(r.ProductText, "LUMORA 800");
    for (const ScsiScanCase& c : cases) {
        SCOPED_TRACE(c.mode.name);
        scanner::ChartWindow window;
        window.left = 1500;
        window.top = 3000;
        window.pixels = c.pixels;
        window.lines = c.lines;
        // Built anew for each case, since the call gets a pointer to the frame and Lines is
        // checked after it.
        ScanFrameParameters frame = module_test::frame_for(window, c.dpi, c.dpi, c.mode);
        ASSERT_EQ(QVdSetScanFrameParameter(handle, &frame), QVD_OK);
        // QVScsi asks for no extra lines.
        EXPECT_EQ(frame.Lines, c.lines);
        ASSERT_EQ(QVdScan(handle, 0), QVD_OK);
        const scanner::ChartImage expected = scanner::render_chart(window, {c.dpi, c.dpi}, c.mode.chart);
        // Filled with a pattern so that bytes the module did not write show up as a difference.
        std::vector<uint8_t> got(expected.data.size(), 0xA5);
        // The split falls between lines. Grey, 71 x 33: 10 x 71 = 710 bytes first, then the other
        // 1633 of 2343. In the last case the first read alone is 90 x 780 = 70200 bytes.
        uint32_t first = static_cast<uint32_t>(c.first_lines * expected.bytes_per_line);
        ASSERT_EQ(QVdRawRead(handle, got.data(), &first, QVD_DATA_IMAGE), QVD_OK);
        uint32_t rest = static_cast<uint32_t>(got.size() - first);
        ASSERT_EQ(QVdRawRead(handle, got.data() + first, &rest, QVD_DATA_IMAGE), QVD_OK);
        std::vector<uint8_t> want = expected.data;
        EXPECT_EQ(got, want);
    }
}

TEST_F(ScsiModule, CapabilitiesComeFromTheScannersInquiry) {
    uint32_t handle = 0;
    ScannerListRecord r = record();
    ASSERT_EQ(QVdCreateScannerObject(&handle, &r), QVD_OK);
    ScannerCapabilities caps;
    // Filled with 0xEE so that the null check on ExtraData passes only if the call wrote the
    // field.
    std::memset(&caps, 0xEE, sizeof caps);
    ASSERT_EQ(QVdGetScannerCapabilities(handle, &caps), QVD_OK);
    // The mixed case shows where the name comes from: the record's own text is upper-cased by the
    // create. Ten characters are compared by count, so no terminating zero is needed.
    EXPECT_EQ(std::string(caps.ProductId, 10), "Lumora 800");
    EXPECT_EQ(static_cast<void*>(caps.ExtraData), nullptr);  // a copy: the field is packed
}

struct OpenCase {
    const char* name;
    const char* vendor;
    uint64_t target;
    int32_t expected;
};

TEST_F(ScsiModule, OnlyTheAddressedScannerOfTheMakerOpens) {
    // The vendor test looks for the maker's name inside the text, whatever its case: "Nelo
    // Imaging" opens. In the last row the low 32 bits are still 5, so a comparison cut to 32 bits
    // would match.
    const OpenCase cases[] = {
        {"matching address", "Nelo Imaging", 5, QVD_OK},
        // The address matches but the vendor text lacks the maker's name.
        {"foreign vendor", "OTHER", 5, QVD_NO_DEVICE},
        {"other target", "NELO", 4, QVD_NO_DEVICE},
        // A target in the high half of the id field never matches.
        {"high half set", "NELO", (uint64_t{1} << 32) | 5, QVD_NO_DEVICE},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t handle = 0;
        ScannerListRecord r = record(c.vendor, c.target);
        EXPECT_EQ(QVdCreateScannerObject(&handle, &r), c.expected);
        // Release gives QVD_OK even after a create that failed, and leaves no object open for the
        // next case.
        EXPECT_EQ(QVdReleaseScannerObject(&handle), QVD_OK);
    }
}

// The address is that of the SCSI scanner, so the connection type alone causes the refusal, which
// has its own status apart from QVD_NO_DEVICE.
TEST_F(ScsiModule, AFireWireRecordIsRefused) {
    uint32_t handle = 0;
    ScannerListRecord r = record();
    r.ConnectionType = QV_CONNECTION_IEEE1394;
    EXPECT_EQ(QVdCreateScannerObject(&handle, &r), QVD_WRONG_RECORD);
}

}  // namespace

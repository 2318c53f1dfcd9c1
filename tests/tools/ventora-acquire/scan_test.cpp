// ventora-acquire against the real data source, engine and simulated
// scanner, in a private copy of the system folder: the page of `make scan`
// read back by tiffinfo and Pillow, the three transfer mechanisms compared,
// a native image larger than any window bitmap, damaged preferences, a
// missing engine and a device that hangs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/win/system_folder.h"
#include "real_scan_fixture.h"

namespace {

namespace fs = std::filesystem;

using acquire_test::RealScan;

TEST_F(RealScan, A4ColourPageAt300DpiIsAnRgbTiffOfTheFramesSize) {
    const auto r = acquire({"--transfer", "memory", "--size", "a4", "--resolution", "300", "--out", "scan.tiff"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    std::smatch size;
    ASSERT_TRUE(std::regex_search(r.out, size, std::regex("scan.tiff: ([0-9]+) x ([0-9]+) pixels"))) << r.out;
    const int width = std::stoi(size[1]);
    const int height = std::stoi(size[2]);
    // A4 at 300 dpi is 2480 x 3508; the frame in whole preview pixels may
    // lose a few.
    EXPECT_NEAR(width, 2480, 8);
    EXPECT_NEAR(height, 3508, 4);

    const std::string info = acquire_test::run_capture("tiffinfo '" + m_folder + "scan.tiff' 2>&1");
    EXPECT_NE(info.find("Image Width: " + std::to_string(width) + " Image Length: " + std::to_string(height)),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("Resolution: 300, 300"), std::string::npos) << info;
    EXPECT_NE(info.find("RGB color"), std::string::npos) << info;
}

TEST_F(RealScan, A4PageShowsTheFlatbedPatchesInPlace) {
    const auto r = acquire({"--transfer", "memory", "--size", "a4", "--resolution", "300", "--out", "scan.tiff"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    // The second band of the chart, half an inch to an inch down, holds
    // half-inch patches: red, green, blue, then yellow.
    const std::string pixels = acquire_test::run_capture(
        "/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + m_folder +
        "scan.tiff').convert('RGB'); print(*[' '.join(map(str, im.getpixel((75 + 150 * i, 225)))) for i in "
        "range(4)], sep=';')\" 2>&1");
    std::smatch values;
    ASSERT_TRUE(std::regex_search(pixels, values,
                                  std::regex("([0-9]+) ([0-9]+) ([0-9]+);([0-9]+) ([0-9]+) ([0-9]+);"
                                             "([0-9]+) ([0-9]+) ([0-9]+);([0-9]+) ([0-9]+) ([0-9]+)")))
        << pixels;
    auto v = [&](int i) { return std::stoi(values[i]); };
    SCOPED_TRACE(pixels);
    EXPECT_GT(v(1), v(2) + 100);  // red patch
    EXPECT_GT(v(1), v(3) + 100);
    EXPECT_GT(v(5), v(4) + 100);  // green patch
    EXPECT_GT(v(5), v(6) + 100);
    EXPECT_GT(v(9), v(7) + 100);  // blue patch
    EXPECT_GT(v(9), v(8) + 100);
    EXPECT_GT(v(10), v(12) + 100);  // yellow: red and green over blue
    EXPECT_GT(v(11), v(12) + 100);
}

TEST_F(RealScan, MemoryNativeAndFileTransfersGiveTheSamePixels) {
    std::vector<std::string> outputs;
    for (const char* mechanism : {"memory", "native", "file"}) {
        SCOPED_TRACE(mechanism);
        const std::string out = std::string("page-") + mechanism + ".bmp";
        const auto r = acquire({"--transfer", mechanism, "--size", "61x37", "--resolution", "150", "--out", out});
        ASSERT_EQ(r.status, 0) << r.err;
        outputs.push_back(m_folder + out);
    }
    const std::string digest = acquire_test::run_capture(
        "/usr/bin/python3 -c \"import sys, hashlib; from PIL import Image; print(*[str(Image.open(p).size) + ' ' + "
        "hashlib.md5(Image.open(p).convert('RGB').tobytes()).hexdigest() for p in sys.argv[1:]], sep=';')\" '" +
        outputs[0] + "' '" + outputs[1] + "' '" + outputs[2] + "' 2>&1");
    std::smatch parts;
    ASSERT_TRUE(std::regex_search(digest, parts, std::regex("^([^;]+);([^;]+);([^;\\n]+)"))) << digest;
    EXPECT_EQ(parts[1], parts[2]) << digest;
    EXPECT_EQ(parts[1], parts[3]) << digest;
}

TEST_F(RealScan, MissingEngineFailsTheOpenAndTheHostCarriesOn) {
    m_seal.change("the install is broken on purpose", [&] { fs::remove(m_system + "libQVEngine.so"); });
    const auto r = acquire({"--transfer", "memory", "--out", "scan.tiff"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("the data source did not open"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(m_folder + "scan.tiff"));
}

// A4 at 1200 dpi is 139 million pixels, twice what a window's bitmap may
// hold; grey keeps the test's memory to a third of a colour page.
TEST_F(RealScan, NativeA4PageAt1200DpiIsDeliveredWhole) {
    const auto r = acquire({"--transfer", "native", "--mode", "gray", "--size", "a4", "--resolution", "1200",
                            "--format", "bmp", "--out", "page.bmp"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::smatch size;
    ASSERT_TRUE(std::regex_search(r.out, size, std::regex("page.bmp: ([0-9]+) x ([0-9]+) pixels"))) << r.out;
    EXPECT_NEAR(std::stoi(size[1]), 9921, 16);
    EXPECT_NEAR(std::stoi(size[2]), 14031, 16);
    const uint64_t stride = (std::stoull(size[1]) + 3) / 4 * 4;
    EXPECT_EQ(fs::file_size(m_folder + "page.bmp"), 14 + 40 + 256 * 4 + stride * std::stoull(size[2]));
}

TEST_F(RealScan, PreferencesNoSettingCanHaveStillGiveAWorkingScan) {
    std::ofstream(platform::user_folder() + "Tessaro50.ini")
        << "[Setting]\nControlVersion=1.000000\nPreviewDpi=0\nScanType=0\nOperatorType=-1\nViewUnit=99999\n"
           "ScaleUnit=0\nPreviewRectLeft=0\nPreviewRectTop=0\nPreviewRectRight=-10\nPreviewRectBottom=0\n"
           "MonitorGammaRed=0\nMonitorGammaGreen=0\nMonitorGammaBlue=0\nMonitorGammaMaster=0\n"
           "MonitorGammaGray=0\nPreviewSizeId=7\nScanQuality=-3\n";
    const auto r = acquire({"--transfer", "memory", "--size", "61x37", "--resolution", "150", "--out", "page.tiff"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::smatch size;
    ASSERT_TRUE(std::regex_search(r.out, size, std::regex("page.tiff: ([0-9]+) x ([0-9]+) pixels"))) << r.out;
    // 61 x 37 mm at 150 dpi.
    EXPECT_NEAR(std::stoi(size[1]), 360, 4);
    EXPECT_NEAR(std::stoi(size[2]), 218, 4);
}

// The device hangs on its first command and would hold the source for
// minutes; the program must end soon after its timeout, well within the
// run's own limit.
TEST_F(RealScan, DeviceThatHangsEndsTheRunWithinTheTimeout) {
    std::string settings = acquire_test::read_all(m_system + "SimScanner.ini");
    const size_t device = settings.find("[Device 0]\n");
    ASSERT_NE(device, std::string::npos);
    settings.insert(device + std::string("[Device 0]\n").size(), "HangOnCommand=1\n");
    m_seal.change("the simulated device is made to hang",
                  [&] { std::ofstream(m_system + "SimScanner.ini") << settings; });
    const auto r = acquire_test::run_program(
        m_system + "ventora-acquire", {"--transfer", "memory", "--timeout", "2", "--out", "page.tiff"}, m_folder,
        m_system, 30);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("offered no image within 2 s"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(m_folder + "page.tiff"));
}

}  // namespace

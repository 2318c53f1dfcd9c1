// ventora-acquire against the real data source, engine and simulated
// scanner, in a private copy of the system folder: the page of `make scan`
// read back by tiffinfo and Pillow, the three transfer mechanisms compared,
// and a missing engine.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;

class RealScan : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = fs::temp_directory_path().string() + "/real_scan_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern + "/";
        m_system = m_folder + "system/";
        fs::copy(VENTORA_SYSTEM_DIR, m_system, fs::copy_options::recursive);
        // Settings a former run left behind would change the scan.
        for (const char* stale : {"Tessaro50.ini", "registry.ini", "win.ini"})
            fs::remove(m_system + stale);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    acquire_test::ProgramRun acquire(const std::vector<std::string>& args) {
        return acquire_test::run_program(m_system + "ventora-acquire", args, m_folder, m_system, 240);
    }

    std::string m_folder;
    std::string m_system;
};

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
    fs::remove(m_system + "libQVEngine.so");
    const auto r = acquire({"--transfer", "memory", "--out", "scan.tiff"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("the data source did not open"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(m_folder + "scan.tiff"));
}

}  // namespace

// qvd-probe's command line and its PNM files.
#include "tools/qvd-probe/probe_options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/qvd-probe/pnm_writer.h"

namespace {

// One command line and what parsing it should give. Rows that must be refused stop after ok, since
// the loop never compares their other fields.
struct ArgsCase {
    // Includes the program name, as argv does.
    std::vector<const char*> args;
    bool ok = false;
    bool scan = false;
    int device = 0;
    uint16_t resolution = 0;
    probe::ScanMode mode = probe::ScanMode::Colour24;
    // The first and third numbers of --window: 12,24,600,900 gives left 12 and width 600.
    uint32_t left = 0, width = 0;
};

TEST(ProbeOptions, Table) {
    // The first row pins the defaults. The refused rows cover an unknown mode, resolutions that
    // are too low or negative, windows with three or five numbers or zero width, a missing value
    // and an unknown option.
    const ArgsCase cases[] = {
        {{"qvd-probe"}, true, false, 0, 150, probe::ScanMode::Colour24, 0, 1200},
        {{"qvd-probe", "--scan", "--device", "2", "--resolution", "300", "--mode", "lineart"}, true, true, 2,
         300, probe::ScanMode::LineArt, 0, 1200},
        {{"qvd-probe", "--scan", "--window", "12,24,600,900", "--mode", "colour48"}, true, true, 0, 150,
         probe::ScanMode::Colour48, 12, 600},
        {{"qvd-probe", "--mode", "sepia"}, false},
        {{"qvd-probe", "--resolution", "10"}, false},
        {{"qvd-probe", "--resolution", "-300"}, false},
        {{"qvd-probe", "--window", "1,2,3"}, false},
        {{"qvd-probe", "--window", "1,2,0,4"}, false},
        {{"qvd-probe", "--window", "1,2,3,4,5"}, false},
        {{"qvd-probe", "--device"}, false},
        {{"qvd-probe", "--colour"}, false},
    };
    for (const ArgsCase& c : cases) {
        std::string joined;
        for (const char* a : c.args)
            joined += std::string(a) + " ";
        SCOPED_TRACE(joined);
        // Fresh for each row, so nothing set by an earlier command line can satisfy a later check.
        probe::Options options;
        std::string error;
        ASSERT_EQ(probe::parse_options(static_cast<int>(c.args.size()), c.args.data(), options, error), c.ok);
        if (!c.ok) {
            // A refusal must also explain itself.
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(options.scan, c.scan);
        EXPECT_EQ(options.device, c.device);
        EXPECT_EQ(options.resolution, c.resolution);
        EXPECT_EQ(options.mode, c.mode);
        EXPECT_EQ(options.left, c.left);
        EXPECT_EQ(options.width, c.width);
    }
}

std::string file_bytes(const std::string& path) {
    // Binary mode keeps line ends untranslated, so the comparisons see the exact bytes. A file
    // that cannot be opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PnmWriter, HeadersAndLineArtBits) {
    const std::string path = testing::TempDir() + "qvd_probe_writer.pnm";
    // Line art as the modules hand it on: leftmost pixel in the high bit,
    // 1 = white. Ten pixels: white, black, then eight white.
    ASSERT_TRUE(probe::write_pnm(path, 10, 1, probe::ScanMode::LineArt, {0xBF, 0xC0}));
    // P4 takes 1 as black, so the bits are inverted: 0xBF becomes 0x40. 0xC0 would become 0x3F,
    // but those six bits are padding beyond the tenth pixel and are cleared. The bytes are
    // appended as characters because a zero inside a literal would end the string.
    EXPECT_EQ(file_bytes(path), std::string("P4\n10 1\n") + '\x40' + '\x00');
    // Two pixels of three channels at two bytes each need 12 bytes.
    ASSERT_TRUE(probe::write_pnm(path, 2, 1, probe::ScanMode::Colour48, std::vector<uint8_t>(12, 7)));
    EXPECT_EQ(file_bytes(path), "P6\n2 1\n65535\n" + std::string(12, '\x07'));
    ASSERT_TRUE(probe::write_pnm(path, 3, 2, probe::ScanMode::Grey8, {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(file_bytes(path), "P5\n3 2\n255\n\x01\x02\x03\x04\x05\x06");
    // Too little data writes nothing.
    EXPECT_FALSE(probe::write_pnm(path + "x", 3, 2, probe::ScanMode::Grey8, {1, 2, 3}));
    // Returning false is not enough; no empty or partial file may be left behind either.
    EXPECT_EQ(std::fopen((path + "x").c_str(), "rb"), nullptr);
    std::remove(path.c_str());
}

}  // namespace

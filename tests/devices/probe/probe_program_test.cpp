// qvd-probe run as users run it, from a private system folder that holds
// the chooser, the device modules, the still-image service and a
// SimScanner.ini: it lists the simulated scanners, and --scan writes the
// simulator's chart for the window as a PNM file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win/temp_system_folder.h"
#include "simulated/scanner/chart.h"

namespace {

const char* const kLibraries[] = {"libQVLocalChooser.so", "libSetupApi.so",   "libCfgMgr32.so",
                                  "libSTI.so",            "libQVFireWire.so", "libQVScsi.so",
                                  "libSimScanner.so"};

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ProbeProgram : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kLibraries)
            ASSERT_TRUE(m_folder.copy_in(std::string(VENTORA_SYSTEM_DIR) + name, name)) << name;
        ASSERT_TRUE(m_folder.write_file(
            "SimScanner.ini",
            "[Service]\nBackend=Simulated\n"
            "[Device 0]\nModel=Lumora 525\nConnection=IEEE1394\nUniqueId=0C0DE50005100000\n"
            "Description=Lumora 525\nManufacturer=NELO\nUnitAttentionAfterReset=0\n"
            "[Device 1]\nModel=Lumora 800\nConnection=SCSI\nPath=0\nTarget=3\nLun=0\n"
            "Description=Lumora 800\nManufacturer=NELO\nUnitAttentionAfterReset=0\n"));
    }
    // Runs the program with args (bounded by a time-out); its exit status.
    int run(const std::string& args) {
        const std::string command = "VENTORA_HOME='" + m_folder.path() + "' timeout 60 '" + PROBE_PATH + "' " +
                                    args + " >'" + out_path() + "' 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string out_path() const { return m_folder.scratch_path() + "probe.out"; }
    std::string output() const { return file_text(out_path()); }

    platform::TempSystemFolder m_folder;
};

// The simulator as shipped is the default device of every scan: each module
// must open it without a fault being switched off first. Its scanners ask for
// the calibration-line exchange before a final line-art scan, which the probe
// answers itself.
TEST_F(ProbeProgram, ScansTheShippedSimulatorAsItStands) {
    ASSERT_TRUE(m_folder.copy_in(std::string(VENTORA_SYSTEM_DIR) + "SimScanner.ini", "SimScanner.ini"));
    for (const char* mode : {"grey", "lineart"}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(run(std::string("--scan --resolution 50 --mode ") + mode + " --output '" + m_folder.scratch_path() +
                      "shipped.pnm'"),
                  0)
            << output();
    }
}

TEST_F(ProbeProgram, ListsTheScannersOneLineEach) {
    ASSERT_EQ(run(""), 0) << output();
    EXPECT_EQ(output(), "IEEE-1394\tNELO\tLumora 525\nSCSI\tNELO\tLumora 800\n");
}

struct ProbeScanCase {
    const char* name;
    const char* args;
    const char* magic;
    scanner::ChartMode mode;
};

TEST_F(ProbeProgram, ScanWritesTheChartOfTheWindow) {
    const ProbeScanCase cases[] = {
        {"colour through QVFireWire", "--device 0 --mode colour", "P6\n60 45\n255\n", scanner::ChartMode::Colour24},
        {"grey through QVScsi", "--device 1 --mode grey", "P5\n60 45\n255\n", scanner::ChartMode::Grey8},
        {"48-bit colour", "--device 0 --mode colour48", "P6\n60 45\n65535\n", scanner::ChartMode::Colour48},
    };
    for (const ProbeScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pnm = m_folder.scratch_path() + "scan.pnm";
        ASSERT_EQ(run(std::string("--scan ") + c.args + " --resolution 150 --window 2400,1600,480,360 --output '" +
                      pnm + "'"),
                  0)
            << output();
        EXPECT_NE(output().find("Vendor: NELO"), std::string::npos) << output();
        scanner::ChartWindow window;
        window.left = 2400;
        window.top = 1600;
        window.pixels = 60;
        window.lines = 45;
        const scanner::ChartImage chart = scanner::render_chart(window, {150, 150}, c.mode);
        const std::string want = std::string(c.magic) + std::string(chart.data.begin(), chart.data.end());
        EXPECT_TRUE(file_text(pnm) == want);
    }
}

TEST_F(ProbeProgram, FailuresSayWhy) {
    EXPECT_EQ(run("--scan --device 5"), 1);
    EXPECT_NE(output().find("no scanner 5"), std::string::npos) << output();
    EXPECT_EQ(run("--mode sepia"), 2);
    EXPECT_NE(output().find("usage:"), std::string::npos);
}

}  // namespace

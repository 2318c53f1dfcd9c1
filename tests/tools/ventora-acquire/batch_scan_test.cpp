// ventora-acquire scanning a job-list file as one batch, against the real
// data source, engine and simulated scanners: three jobs (colour, grey,
// line art) one after another, merged and in one pass, and a batch of two
// jobs for the host and one the source scans to a file. Every image arrives
// at its job's size with the chart in it, and the count still to come falls
// image by image.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "real_scan_fixture.h"

namespace {

namespace fs = std::filesystem;

// The shipped scanners, by their device sections; a model the simulator
// does not know by itself brings its model section too.
struct Scanner {
    const char* name;
    const char* device;
    const char* model = "";
};
const Scanner kScanners[] = {
    {"Lumora 525", "Model=Lumora 525\nConnection=IEEE1394\nUniqueId=0C0DE50005100000\n"},
    {"Lumora 510", "Model=Lumora 510\nConnection=IEEE1394\nUniqueId=0C0DE50005100001\n"},
    {"Lumora 800", "Model=Lumora 800\nConnection=SCSI\nPath=0\nTarget=2\nLun=0\n"},
    {"Lumora 900", "Model=Lumora 900\nConnection=SCSI\nPath=1\nTarget=4\nLun=0\n"},
    // Behind the simulated parallel-to-USB bridge.
    {"Lumora 530U", "Model=Lumora 530U\nConnection=USB\nUsbVendorId=1A5E\nUsbProductId=1130\nSerial=SIM0004\n"},
    // The calibrating USB scanner, calibrated for every frame.
    {"Lumora 1240U", "Model=Lumora 1240U\nConnection=USB\nUsbVendorId=1A5E\nUsbProductId=0070\nSerial=SIM0005\n",
     "Vendor=NELO\nProduct=Lumora 1240U\nRevision=1.00\nLayout=Plain\nOpticalX=12\nOpticalY=12\nFlatbedWidth=850\n"
     "FlatbedLength=1170\nWindowReady=1\nMaxResolution=1200\n"},
};

enum class Kind { Multiple, Merged, OnePass };

// One job of the list: its scan mode, and what Pillow reads of its image.
struct Job {
    int scan_mode;
    const char* view;  // "width height mode"
};
// Frames of 1212 x 600 units (100 x 50 pixels at 100 dpi), an inch in from
// the bed's corner where the chart is drawn, one below the other.
const Job kColour = {32826, "100 50 RGB"};
const Job kGrey = {32830, "100 50 L"};
// 100 pixels of line art are 13 bytes, cut to 12 whole bytes: 96 pixels.
const Job kLineArt = {32831, "96 50 1"};

class AcquireBatch : public acquire_test::RealScan {
protected:
    void SetUp() override {
        RealScan::SetUp();
        // The source keeps the scan type in the user's preferences: each
        // test starts from its own.
        const char* user = ::getenv("VENTORA_USER_HOME");
        m_user_home = user != nullptr ? user : "";
        fs::create_directory(m_folder + "user");
        ::setenv("VENTORA_USER_HOME", (m_folder + "user").c_str(), 1);
        // Grey and line art are modes of Full Control, which the user picks
        // once in the source's preferences.
        std::ofstream(m_folder + "user/Tessaro50.ini") << "[Setting]\nControlVersion=1.000000\nOperatorType=6940\nPreviewDpi=100\n";
    }
    void TearDown() override {
        ::setenv("VENTORA_USER_HOME", m_user_home.c_str(), 1);
        RealScan::TearDown();
    }

    void UseScanner(const Scanner& scanner, Kind kind) {
        std::string settings = "[Service]\nBackend=Simulated\n[Device 0]\n" + std::string(scanner.device) +
                               "CalibrationPending=1\nCalibrationReportedOnce=1\n";
        // A scanner that scans several frames in one pass.
        if (kind == Kind::OnePass || scanner.model[0] != '\0')
            settings += "[Model " + std::string(scanner.name) + "]\n" + scanner.model +
                        (kind == Kind::OnePass ? "Flags36=0x24\n" : "");
        std::ofstream(m_system + "SimScanner.ini") << settings;
    }

    // The job-list file of jobs, written as the source writes one.
    std::string WriteJobList(const std::vector<Job>& jobs) {
        const std::string path = m_folder + "batch.twn";
        std::ofstream out(path);
        out << "[JobListInfo]\nJobCount=" << jobs.size() << "\n";
        for (size_t i = 0; i < jobs.size(); ++i) {
            out << "[JobSection" << i << "]\nJobVersion=1.000000\nScanMode=" << jobs[i].scan_mode
                << "\nResolutionID=6306\nCustomResDPICustom1=100\nCustomResDPICustom2=200\nCustomResDPICustom3=300\n"
                << "ScanRectLeft=1200\nScanRectTop=" << 1200 + i * 600 << "\nScanRectRight=2412\nScanRectBottom="
                << 1800 + i * 600 << "\nJobName=Job" << i << ".tif\nJobPath=" << m_folder << "\n";
        }
        return path;
    }

    // What Pillow reads of each file: "width height mode lowest highest",
    // the extremes of its first band.
    std::vector<std::string> PillowViews(const std::vector<std::string>& files) {
        std::string command =
            "/usr/bin/python3 -c \"import sys; from PIL import Image\n"
            "for p in sys.argv[1:]:\n"
            "    i = Image.open(p); e = i.getextrema(); e = e[0] if isinstance(e[0], tuple) else e\n"
            "    print(i.size[0], i.size[1], i.mode, e[0], e[1])\"";
        for (const std::string& file : files)
            command += " '" + m_folder + file + "'";
        const std::string text = acquire_test::run_capture(command + " 2>&1");
        std::vector<std::string> views;
        size_t start = 0;
        for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start = end + 1))
            views.push_back(text.substr(start, end - start));
        return views;
    }

    // Runs the batch of list_jobs; checks the line of each image of jobs
    // (those for the host), its file, and the count still to come after it.
    void ScanAndCheck(const std::vector<Job>& list_jobs, const std::vector<Job>& jobs,
                      const std::vector<std::string>& more) {
        std::vector<std::string> args = {"--transfer", "memory", "--job-list", WriteJobList(list_jobs),
                                         "--out",      "batch.tiff", "--timeout", "60"};
        args.insert(args.end(), more.begin(), more.end());
        const auto r = acquire(args);
        ASSERT_EQ(r.status, 0) << r.err << r.out;
        std::vector<std::string> files;
        for (size_t n = 0; n < jobs.size(); ++n) {
            SCOPED_TRACE(testing::Message() << "image " << n);
            const std::string file = "batch-" + std::to_string(n + 1) + ".tiff";
            files.push_back(file);
            const std::regex line(file + ": ([0-9]+) x ([0-9]+) pixels, 100 x 100 dpi, [a-z]+, [0-9]+ bytes, "
                                         "[0-9.]+ s, ([0-9]+) to come");
            std::smatch found;
            ASSERT_TRUE(std::regex_search(r.out, found, line)) << r.out;
            EXPECT_EQ(std::stoul(found[3]), jobs.size() - 1 - n);
        }
        EXPECT_FALSE(fs::exists(m_folder + "batch-" + std::to_string(jobs.size() + 1) + ".tiff"));
        const std::vector<std::string> views = PillowViews(files);
        ASSERT_EQ(views.size(), jobs.size()) << r.out;
        for (size_t n = 0; n < jobs.size(); ++n) {
            SCOPED_TRACE(testing::Message() << files[n] << ": " << views[n]);
            EXPECT_EQ(views[n].rfind(std::string(jobs[n].view) + " ", 0), 0u);
            // The chart, not a blank page: its darkest and lightest differ.
            std::smatch extremes;
            ASSERT_TRUE(std::regex_search(views[n], extremes, std::regex("([0-9]+) ([0-9]+)$")));
            EXPECT_LT(std::stoi(extremes[1]), std::stoi(extremes[2]));
        }
    }

    std::string m_user_home;
};

struct BatchCase {
    Scanner scanner;
    Kind kind;
};

class AcquireBatchKinds : public AcquireBatch, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(AcquireBatchKinds, ThreeJobsOfAJobListArriveAtTheirSizes) {
    UseScanner(GetParam().scanner, GetParam().kind);
    ScanAndCheck({kColour, kGrey, kLineArt}, {kColour, kGrey, kLineArt},
                 {"--scan-type", GetParam().kind == Kind::Multiple ? "multiple" : "batch"});
}

std::vector<BatchCase> every_scanner_and_kind() {
    std::vector<BatchCase> cases;
    for (const Scanner& scanner : kScanners)
        for (Kind kind : {Kind::Multiple, Kind::Merged, Kind::OnePass})
            cases.push_back({scanner, kind});
    return cases;
}

std::string scanner_name(const Scanner& scanner) {
    std::string name = scanner.name;
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return name;
}

std::string case_name(const ::testing::TestParamInfo<BatchCase>& info) {
    const char* kinds[] = {"Multiple", "Merged", "OnePass"};
    return scanner_name(info.param.scanner) + kinds[static_cast<int>(info.param.kind)];
}

INSTANTIATE_TEST_SUITE_P(Shipped, AcquireBatchKinds, ::testing::ValuesIn(every_scanner_and_kind()), case_name);

class AcquireBatchToFile : public AcquireBatch, public ::testing::WithParamInterface<Scanner> {};

// The job scanned to a file comes first and is not counted; Pillow opens
// the file the source wrote, under the list's name, at the job's size.
TEST_P(AcquireBatchToFile, TwoJobsForTheHostAndOneToAFile) {
    UseScanner(GetParam(), Kind::Multiple);
    ScanAndCheck({kColour, kGrey, kLineArt}, {kColour, kLineArt}, {"--scan-type", "multiple", "--to-file", "2"});
    const std::vector<std::string> views = PillowViews({"Job1.tif"});
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].rfind(std::string(kGrey.view) + " ", 0), 0u) << views[0];
}

INSTANTIATE_TEST_SUITE_P(Shipped, AcquireBatchToFile, ::testing::ValuesIn(kScanners),
                         [](const ::testing::TestParamInfo<Scanner>& info) { return scanner_name(info.param); });

}  // namespace

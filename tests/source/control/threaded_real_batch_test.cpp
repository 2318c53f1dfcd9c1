// Batches through the real engine, image library and simulated scanners
// (the SCSI and IEEE-1394 ones and the one behind the USB bridge):
// three host jobs (colour, grey, line art) scanned frame by frame, merged
// and in one pass, and a batch of two host jobs and one scanned to a file;
// every image reaches the host at its job's size, the pending count falls
// image by image, and the batch ends with nothing left waiting.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/message_queue.h"
#include "platform/win/clock.h"
#include "platform/win/library.h"
#include "source/control/ventora_control.h"
#include "real_engine_fixture.h"
#include "source_fixture.h"
#include "test_files.h"

namespace twain_test {
namespace {

// The shipped scanners, by their device sections.
struct Scanner {
    const char* name;
    const char* device;
};
const Scanner kScanners[] = {
    {"Lumora 525", "Model=Lumora 525\nConnection=IEEE1394\nUniqueId=0C0DE50005100000\n"},
    {"Lumora 510", "Model=Lumora 510\nConnection=IEEE1394\nUniqueId=0C0DE50005100001\n"},
    {"Lumora 800", "Model=Lumora 800\nConnection=SCSI\nPath=0\nTarget=2\nLun=0\n"},
    {"Lumora 900", "Model=Lumora 900\nConnection=SCSI\nPath=1\nTarget=4\nLun=0\n"},
    // Behind the simulated parallel-to-USB bridge.
    {"Lumora 530U", "Model=Lumora 530U\nConnection=USB\nUsbVendorId=1A5E\nUsbProductId=1130\nSerial=SIM0004\n"},
};

enum class BatchKind { FrameByFrame, Merged, OnePass };

// Frames of 1212 x 600 units (100 x 50 pixels at 100 dpi), an inch in from
// the bed's corner where the chart is drawn, one below the other, so that
// every batch order keeps them in list order.
constexpr int kInch = 1200;
constexpr int kDpi = 100;
constexpr int kFrameWidth = 1212;
constexpr int kFrameHeight = 600;
constexpr TW_INT32 kLines = 50;

struct Wanted {
    int mode;
    TW_INT16 pixel_type;
    TW_INT32 width;
    uint32_t row_bytes;
};
const Wanted kJobs[] = {
    {job_ids::kModeRgb, TWPT_RGB, 100, 300},
    {job_ids::kModeGrey, TWPT_GRAY, 100, 100},
    // 100 pixels are 13 bytes, cut to 12: 96 pixels.
    {job_ids::kModeLineArt, TWPT_BW, 96, 12},
};

class RealBatch : public RealEngineSource {
protected:
    void Start(const Scanner& scanner, BatchKind kind) {
        std::string settings = "[Service]\nBackend=Simulated\n[Device 0]\n" + std::string(scanner.device) +
                               "CalibrationPending=1\nCalibrationReportedOnce=1\n";
        // A scanner that can scan several frames in one pass.
        if (kind == BatchKind::OnePass)
            settings += "[Model " + std::string(scanner.name) + "]\nFlags36=0x24\n";
        SetUpWith(settings);
        if (HasFatalFailure())
            return;
        Control().SetOperatorType(QPreferences::kOperatorFullControl);
        Control().SetPreviewDpi(kDpi);
        Control().SetScanType(kind == BatchKind::FrameByFrame ? QPreferences::kScanTypeMultiple
                                                             : QPreferences::kScanTypeBatch);
    }

    // The list's jobs: the first one is the job opened with the source.
    void AddJobs(int to_file) {
        CJobList& list = *Control().GetJobList();
        for (int i = 0; i < 3; ++i) {
            CJob* job = list.GetJob(i);
            if (job == nullptr)
                job = list.Add(std::make_unique<CJob>());
            job->SetScanRect(kInch, kInch + i * kFrameHeight, kInch + kFrameWidth, kInch + (i + 1) * kFrameHeight);
            job->SetScanMode(kJobs[i].mode);
            job->SetCustomResolution(kDpi);
            job->SetJobPath(m_folder->scratch_path());
            job->SetScanToFile(i == to_file ? 1 : 0);
            job->BuildScanJob(0);
        }
    }

    bool WaitForImage() {
        MSG message{};
        TW_EVENT event{};
        event.pEvent = &message;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Source().GetState() != twain::kStateXferReady && std::chrono::steady_clock::now() < deadline)
            Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
        return Source().GetState() == twain::kStateXferReady;
    }

    // One image by memory transfer: its lines, placed by their offsets.
    std::vector<uint8_t> Receive(const Wanted& wanted) {
        TW_IMAGEINFO info{};
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
        EXPECT_EQ(info.PixelType, wanted.pixel_type);
        EXPECT_EQ(info.ImageWidth, wanted.width);
        EXPECT_EQ(info.ImageLength, kLines);
        std::vector<uint8_t> image(static_cast<size_t>(wanted.row_bytes) * kLines, 0);
        std::vector<uint8_t> buffer(65535);
        for (int n = 0; n < 1000; ++n) {
            TW_IMAGEMEMXFER strip{};
            strip.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
            strip.Memory.Length = static_cast<TW_UINT32>(buffer.size());
            strip.Memory.TheMem = buffer.data();
            const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
            if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) {
                ADD_FAILURE() << "strip " << n << " answered " << rc;
                return image;
            }
            // The record is packed: its fields are read by value.
            const TW_UINT32 bytes_per_row = strip.BytesPerRow;
            const TW_UINT32 rows = strip.Rows;
            const TW_UINT32 top = strip.YOffset;
            EXPECT_EQ(bytes_per_row, wanted.row_bytes);
            for (uint32_t r = 0; r < rows && top + r < static_cast<uint32_t>(kLines); ++r)
                std::copy_n(buffer.begin() + static_cast<long>(r) * wanted.row_bytes, wanted.row_bytes,
                            image.begin() + static_cast<long>(top + r) * wanted.row_bytes);
            if (rc == TWRC_XFERDONE)
                return image;
        }
        ADD_FAILURE() << "the image never ended";
        return image;
    }

    // The host's images in order, the pending count after each.
    void ReceiveAll(const std::vector<int>& host_jobs) {
        for (size_t n = 0; n < host_jobs.size(); ++n) {
            SCOPED_TRACE(testing::Message() << "image " << n);
            ASSERT_TRUE(WaitForImage()) << "error " << Control().GetErrorCode();
            const std::vector<uint8_t> image = Receive(kJobs[host_jobs[n]]);
            // The chart, not a blank page.
            EXPECT_NE(std::count(image.begin(), image.end(), image.front()), static_cast<long>(image.size()));
            TW_PENDINGXFERS pending{};
            ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
            EXPECT_EQ(pending.Count, host_jobs.size() - 1 - n);
        }
        EXPECT_EQ(Source().GetState(), twain::kStateEnabled);
        EXPECT_TRUE(Control().WaitForBatchEnd(60000));
        EXPECT_EQ(Control().GetErrorCode(), 0);
    }
};

struct BatchCase {
    Scanner scanner;
    BatchKind kind;
};

class RealBatchKinds : public RealBatch, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(RealBatchKinds, ThreeHostJobsArriveAtTheirSizes) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam().scanner, GetParam().kind));
    AddJobs(-1);
    ASSERT_EQ(Enable(0), TWRC_SUCCESS);
    ReceiveAll({0, 1, 2});
}

std::vector<BatchCase> every_scanner_and_kind() {
    std::vector<BatchCase> cases;
    for (const Scanner& scanner : kScanners)
        for (BatchKind kind : {BatchKind::FrameByFrame, BatchKind::Merged, BatchKind::OnePass})
            cases.push_back({scanner, kind});
    return cases;
}

std::string case_name(const ::testing::TestParamInfo<BatchCase>& info) {
    std::string name = info.param.scanner.name;
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    const char* kinds[] = {"FrameByFrame", "Merged", "OnePass"};
    return name + kinds[static_cast<int>(info.param.kind)];
}

INSTANTIATE_TEST_SUITE_P(Shipped, RealBatchKinds, ::testing::ValuesIn(every_scanner_and_kind()), case_name);

// What Pillow reads of an image file: "width height mode".
std::string pillow_view(const std::string& path) {
    const std::string command = "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                                "i = Image.open(sys.argv[1]); print(i.size[0], i.size[1], i.mode)\" '" +
                                path + "' 2>&1";
    std::string text;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        text += buffer;
    ::pclose(pipe);
    return text;
}

class RealBatchToFile : public RealBatch, public ::testing::WithParamInterface<Scanner> {};

// The job scanned to a file comes first and is not counted; Pillow opens
// its file at the job's size.
TEST_P(RealBatchToFile, TwoHostJobsAndOneToAFile) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam(), BatchKind::FrameByFrame));
    AddJobs(1);
    const std::string file = m_folder->scratch_path() + Control().GetJobList()->GetJob(1)->GetJobName(TRUE);
    ASSERT_EQ(Enable(0), TWRC_SUCCESS);
    ReceiveAll({0, 2});
    EXPECT_EQ(pillow_view(file), "100 50 L\n");
}

INSTANTIATE_TEST_SUITE_P(Shipped, RealBatchToFile, ::testing::ValuesIn(kScanners),
                         [](const ::testing::TestParamInfo<Scanner>& info) {
                             std::string name = info.param.name;
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

// One job scanned to a file three times, in another mode each time: each
// scan moves it on to a free name, and every file still holds its own scan
// at the end, so none was written over.
TEST_F(RealBatch, AScanToFileJobScannedThreeTimesLeavesThreeFiles) {
    ASSERT_NO_FATAL_FAILURE(Start(kScanners[3], BatchKind::FrameByFrame));
    CJob& job = *Control().GetJobList()->GetJob(0);
    job.SetScanRect(kInch, kInch, kInch + kFrameWidth, kInch + kFrameHeight);
    job.SetCustomResolution(kDpi);
    job.SetJobPath(m_folder->scratch_path());
    job.SetScanToFile(1);
    // Line art keeps whole bytes of its 100 pixels: 96.
    const char* const views[] = {"100 50 RGB\n", "100 50 L\n", "96 50 1\n"};
    std::vector<std::string> files;
    for (int scan = 0; scan < 3; ++scan) {
        SCOPED_TRACE(testing::Message() << "scan " << scan);
        job.SetScanMode(kJobs[scan].mode);
        job.BuildScanJob(0);
        files.push_back(m_folder->scratch_path() + job.GetJobName(TRUE));
        ASSERT_EQ(Control().DispatchCommand(6932), 1);
        ASSERT_TRUE(Control().WaitForBatchEnd(60000));
        EXPECT_EQ(Control().GetErrorCode(), 0);
        EXPECT_EQ(pillow_view(files.back()), views[scan]);
    }
    EXPECT_EQ(std::set<std::string>(files.begin(), files.end()).size(), 3u);
    for (int scan = 0; scan < 3; ++scan)
        EXPECT_EQ(pillow_view(files[scan]), views[scan]) << files[scan];
}

}  // namespace
}  // namespace twain_test

// Failures of the simulated device, each ending the batch (or the preview)
// with the module's status at the callback within a bounded time, with the
// engine's threads ended.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "engine/engine_state.h"
#include "engine/scan_engine.h"
#include "interfaces/image_library.h"
#include "interfaces/status.h"
#include "platform/win/files.h"
#include "tests/engine/engine_fixture.h"

extern "C" {
int32_t QVeScanAsync(ScanBatchHeader*, EngineNotifyProc, int32_t);
int32_t QVePreviewAsync(PreviewRequest*, EngineNotifyProc, int32_t);
int32_t QVeProcessImage(int32_t, ScanJob*);
}

namespace {

using namespace std::chrono_literals;

struct FailureCase {
    const char* name;
    const char* faults;   // SimScanner.ini lines of the device
    int32_t status;       // what reaches the callback
    bool mid_frame;       // after the frame's start (211)
};

// Command numbers count every command since the scanner object was made:
// with this frame the 27th is the readiness test before the first chunk,
// the 29th an image READ of the first chunk and the 38th one of the second.
const FailureCase kCases[] = {
    {"busy", "BusyPolls=100000\nPollsFromCommand=27\n", status::kDeviceFailure, true},
    {"warm_up", "WarmUpPolls=100000\nPollsFromCommand=27\n", status::kNoCompletion, true},
    {"sense_error", "SenseErrorOnCommand=29\n", status::kNoCompletion, true},
    {"time_out", "SelectionTimeoutOnCommand=38\n", status::kTimeout, true},
    {"vanished", "CutOffAfterReads=3\n", status::kTimeout, true},
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class DeviceFailure : public engine_test::RealSystem, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DeviceFailure, EndsTheBatchWithTheModulesStatus) {
    const FailureCase& c = GetParam();
    write_simulator(c.faults);
    open_scanner();
    auto entry = std::make_unique<ScanBatchEntry>();
    std::memset(entry.get(), 0, sizeof *entry);
    ScanJob& job = entry->Job;
    ASSERT_EQ(QVeProcessImage(QV_CMD_OPEN_PREVIEW, &job), 0);
    job.ImageKind = QV_IMAGE_COLOR;
    job.OutputColor = 1;
    job.BitsPerSample = 8;
    job.ScaleX = job.ScaleY = 100;
    job.OutputDpiX = job.OutputDpiY = 300;
    job.RectDpi = 1200;
    const int32_t rect[4] = {1200, 1200, 2400, 3600};
    std::memcpy(entry->FrameRect, rect, sizeof rect);
    entry->FileType = QV_FILE_TIFF;
    std::snprintf(entry->OutputPath, sizeof entry->OutputPath, "%sfailed.tif", m_folder.path().c_str());
    ScanBatchHeader header{};
    header.FirstEntry = entry.get();
    header.Source = QV_SOURCE_FLATBED;
    header.Mode = QV_BATCH_FRAME_BY_FRAME;
    header.EntryCount = 1;
    engine_test::NoticeRecorder recorder;
    ASSERT_EQ(QVeScanAsync(&header, &engine_test::NoticeRecorder::callback, 0), 0);
    // The module's own readiness schedule (300 polls of 100 ms) bounds the
    // slowest case.
    ASSERT_TRUE(recorder.wait_for_end(90s));
    EXPECT_TRUE(engine::engine_object()->join_worker(5000));
    EXPECT_FALSE(engine::engine_object()->worker_running());
    const std::vector<int32_t> codes = recorder.folded_codes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), c.status);
    if (c.mid_frame) {
        EXPECT_EQ(codes.front(), NOTIFY_SCAN_START);
    }
    for (int32_t code : codes)
        EXPECT_NE(code, NOTIFY_SCAN_DONE);
    // A frame that failed leaves no output file behind.
    EXPECT_EQ(platform::GetFileAttributesA(entry->OutputPath), INVALID_FILE_ATTRIBUTES);
}

INSTANTIATE_TEST_SUITE_P(SimulatedFaults, DeviceFailure, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

class PreviewFailure : public engine_test::RealSystem {};

TEST_F(PreviewFailure, AReadErrorEndsThePreviewWithItsStatus) {
    // The preview's third image read meets a hardware error.
    write_simulator("CutOffAfterReads=2\n");
    open_scanner();
    PreviewRequest request{};
    request.Left = 0;
    request.Top = 0;
    request.Width = 800;
    request.Height = 1000;
    request.ResolutionX = request.ResolutionY = 100;
    request.Source = QV_SOURCE_FLATBED;
    engine_test::NoticeRecorder recorder;
    ASSERT_EQ(QVePreviewAsync(&request, &engine_test::NoticeRecorder::callback, 0), 0);
    ASSERT_TRUE(recorder.wait_for_end(60s));
    EXPECT_TRUE(engine::engine_object()->join_worker(5000));
    const std::vector<int32_t> codes = recorder.folded_codes();
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes.front(), NOTIFY_PREVIEW_START);
    EXPECT_EQ(codes.back(), status::kTimeout);
}

}  // namespace

// The engine through its exports against the simulated scanner, with the
// real device module, image library, gamma library and file writer: the
// preview's bytes are the chart, a batch of three frames lands in files
// that Pillow reads back pixel for pixel, and a stop ends a frame at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "engine/engine_state.h"
#include "engine/scan_engine.h"
#include "interfaces/image_library.h"
#include "interfaces/status.h"
#include "platform/win/files.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/image_oracle.h"

extern "C" {
// These exports have C linkage, so their names carry no parameter types and the linker cannot
// notice a signature that differs from the engine's. A change to an export has to be repeated here
// by hand.
int32_t QVePreviewAsync(PreviewRequest*, EngineNotifyProc, int32_t);
int32_t QVeScanAsync(ScanBatchHeader*, EngineNotifyProc, int32_t);
int32_t QVeScan(ScanBatchHeader*);
int32_t QVePreview(PreviewRequest*);
int32_t QVeStopScan(void);
int32_t QVeProcessImage(int32_t, ScanJob*);
}

namespace {

using namespace std::chrono_literals;
using engine_test::NoticeRecorder;

// One frame of a batch in short form. The position and size count 1/1200 inch whatever the dpi, so
// 1200 wide at 300 dpi means 300 pixels; make_entry turns the size into right and bottom edges.
struct FrameSpec {
    uint32_t kind;
    uint16_t dpi;
    int32_t left, top, width, height;  // 1/1200 inch
    uint32_t orientation;
    uint32_t file_type;
    const char* file;
};

class EngineScan : public engine_test::RealSystem {
protected:
    // Builds a heap entry that the caller owns. The batch header and the Next links hold only raw
    // pointers to it, so it must outlive the scan. The record is zeroed first, which also leaves
    // Next null, the end of the list. The checks inside are EXPECT because a fatal ASSERT cannot
    // be used in a function that returns a value.
    std::unique_ptr<ScanBatchEntry> make_entry(const FrameSpec& spec) {
        auto entry = std::make_unique<ScanBatchEntry>();
        std::memset(entry.get(), 0, sizeof *entry);
        ScanJob& job = entry->Job;
        // The image library's own defaults, as the data source starts a job.
        EXPECT_EQ(QVeProcessImage(QV_CMD_OPEN_PREVIEW, &job), 0);
        // The assignments from here on must follow the defaults call, which works on the same job
        // and could otherwise overwrite them.
        job.ImageData = nullptr;
        job.ImageKind = spec.kind;
        job.OutputColor = 1;
        job.GreySource = 2;
        job.BitsPerSample = spec.kind == QV_IMAGE_LINE_ART ? 1 : 8;
        job.ScaleX = job.ScaleY = 100;
        job.OutputDpiX = job.OutputDpiY = spec.dpi;
        job.RectDpi = 1200;
        job.OrientationCode = spec.orientation;
        entry->FrameRect[0] = spec.left;
        entry->FrameRect[1] = spec.top;
        // The rectangle holds edges, not sizes: left 2400 with width 600 gives a right edge of
        // 3000.
        entry->FrameRect[2] = spec.left + spec.width;
        entry->FrameRect[3] = spec.top + spec.height;
        entry->FileType = spec.file_type;
        std::snprintf(entry->OutputPath, sizeof entry->OutputPath, "%s%s", m_folder.scratch_path().c_str(), spec.file);
        return entry;
    }
    engine::ScanEngine& engine_object() { return *engine::engine_object(); }
};

TEST_F(EngineScan, PreviewStreamsTheChartBetweenStartAndDone) {
    write_simulator();
    open_scanner();
    PreviewRequest request{};
    // The request counts in 1/100 inch and the chart window in 1/1200 inch, so 100 here is 1200
    // there. At 50 dpi the width of 200 gives 100 pixels and the height of 150 gives 75 lines.
    request.Left = 100;
    request.Top = 100;
    request.Width = 200;
    request.Height = 150;
    request.ResolutionX = request.ResolutionY = 50;
    request.Source = QV_SOURCE_FLATBED;
    request.FrameByte34 = 1;
    NoticeRecorder recorder;
    ASSERT_EQ(QVePreviewAsync(&request, &NoticeRecorder::callback, 0), 0);
    ASSERT_TRUE(recorder.wait_for_end(60s));
    // Folding joins a run of equal codes into one, so the check does not depend on how many data
    // notices the preview was cut into.
    EXPECT_EQ(recorder.folded_codes(), (std::vector<int32_t>{201, 202, 203}));
    scanner::ChartWindow window;
    window.left = 1200;
    window.top = 1200;
    window.pixels = 100;
    window.lines = 75;
    window.source = scanner::ChartSource::Flatbed;
    const scanner::ChartImage chart = engine_test::chart_through(window, 50, scanner::ChartMode::Colour24, {});
    EXPECT_EQ(recorder.data(NOTIFY_PREVIEW_DATA), chart.data);
    EXPECT_TRUE(engine_object().join_worker(5000));
}

TEST_F(EngineScan, ABatchOfThreeFramesGivesThreeFilesOfTheChart) {
    write_simulator();
    open_scanner();
    const FrameSpec specs[] = {
        {QV_IMAGE_COLOR, 300, 1200, 1200, 1200, 2400, 3, QV_FILE_TIFF, "colour.tif"},
        {QV_IMAGE_GREY, 600, 2400, 1200, 600, 600, 0, QV_FILE_BMP, "grey.bmp"},
        {QV_IMAGE_LINE_ART, 1200, 1200, 3600, 600, 480, 0, QV_FILE_TIFF, "lineart.tif"},
    };
    // The arrays share one index: gamma[i] is the table expected for entries[i]. Line art gets
    // none, and its slot stays empty.
    std::unique_ptr<ScanBatchEntry> entries[3];
    std::vector<uint8_t> gamma[3];
    for (int i = 0; i < 3; ++i) {
        entries[i] = make_entry(specs[i]);
        if (specs[i].kind != QV_IMAGE_LINE_ART) {
            ASSERT_TRUE(engine_test::expected_gamma(entries[i]->Job, m_caps, gamma[i]));
        }
    }
    entries[0]->Next = entries[1].get();
    entries[1]->Next = entries[2].get();
    ScanBatchHeader header{};
    header.FirstEntry = entries[0].get();
    header.Source = QV_SOURCE_FLATBED;
    header.Mode = QV_BATCH_FRAME_BY_FRAME;
    header.EntryCount = 3;
    NoticeRecorder recorder;
    ASSERT_EQ(QVeScanAsync(&header, &NoticeRecorder::callback, 0), 0);
    // Joins the batch thread instead of waiting for a 213, because that code comes once per frame
    // and the first one says nothing about the other two.
    ASSERT_TRUE(engine_object().join_worker(120000));
    EXPECT_EQ(recorder.folded_codes(), (std::vector<int32_t>{211, 212, 213, 211, 212, 213, 211, 212, 213}));

    scanner::ChartWindow window;
    window.source = scanner::ChartSource::Flatbed;

    // Colour at 300 dpi, turned a quarter clockwise: 600 wide, 300 high.
    window.left = 1200;
    window.top = 1200;
    // 1200/1200 inch at 300 dpi is 300 pixels and 2400/1200 inch is 600 lines. The window
    // describes the frame as scanned; the quarter turn is applied to the expected pixels
    // afterwards, which swaps the two sizes.
    window.pixels = 300;
    window.lines = 600;
    const scanner::ChartImage colour =
        engine_test::chart_through(window, 300, scanner::ChartMode::Colour24, gamma[0]);
    engine_test::PillowImage got = engine_test::read_with_pillow(entries[0]->OutputPath, "RGB");
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.width, 600u);
    EXPECT_EQ(got.height, 300u);
    // Comparing inside EXPECT_TRUE makes a mismatch print the label rather than 540,000 byte
    // values.
    EXPECT_TRUE(got.data == engine_test::turn_clockwise(colour.data, 300, 600, 3)) << "colour pixels";

    // Grey at 600 dpi: the scanner delivers one line more than the frame holds.
    window.left = 2400;
    window.top = 1200;
    window.pixels = 300;
    window.lines = 300;
    const scanner::ChartImage grey = engine_test::chart_through(window, 600, scanner::ChartMode::Grey8, gamma[1]);
    got = engine_test::read_with_pillow(entries[1]->OutputPath, "L");
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.width, 300u);
    EXPECT_EQ(got.height, 300u);
    EXPECT_TRUE(got.data == grey.data) << "grey pixels";

    // Line art at 1200 dpi: 600 pixels make 72 whole bytes, 576 pixels.
    // The scanner sends each byte leftmost pixel in bit 0 and the module
    // turns it round, so the file holds the chart's bytes as they are.
    window.left = 1200;
    window.top = 3600;
    window.pixels = 576;
    window.lines = 480;
    const scanner::ChartImage line_art = engine_test::chart_through(window, 1200, scanner::ChartMode::LineArt, {});
    got = engine_test::read_with_pillow(entries[2]->OutputPath, "L");
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.width, 576u);
    EXPECT_EQ(got.height, 480u);
    // One byte per pixel, 0 or 255, to match the 8-bit grey that the "L" mode gives for a 1-bit
    // file.
    std::vector<uint8_t> expanded(size_t{576} * 480);
    // A single index can run across all rows because 576 pixels fill exactly 72 bytes and no row
    // ends inside a byte. The leftmost pixel is the top bit: pixel 0 is bit 7 of byte 0, pixel 10
    // is bit 5 of byte 1, and pixel 576 opens the second row at byte 72.
    for (size_t i = 0; i < expanded.size(); ++i)
        expanded[i] = (line_art.data[i / 8] >> (7 - i % 8) & 1) ? 255 : 0;
    EXPECT_TRUE(got.data == expanded) << "line-art pixels";
}

TEST_F(EngineScan, StopMidFrameEndsWithStoppedWithinASecond) {
    write_simulator();
    open_scanner();
    // 3600/1200 inch at 600 dpi makes 1800 by 1800 colour pixels, about 9.7 million bytes, so much
    // of the frame is still to come when the first data notice arrives.
    auto entry = make_entry({QV_IMAGE_COLOR, 600, 1200, 1200, 3600, 3600, 0, QV_FILE_TIFF, "stopped.tif"});
    ScanBatchHeader header{};
    header.FirstEntry = entry.get();
    header.Source = QV_SOURCE_FLATBED;
    header.Mode = QV_BATCH_FRAME_BY_FRAME;
    header.EntryCount = 1;
    NoticeRecorder recorder;
    ASSERT_EQ(QVeScanAsync(&header, &NoticeRecorder::callback, 0), 0);
    // The first data notice proves that the frame is under way; a stop sent earlier would test a
    // different case.
    ASSERT_TRUE(recorder.wait_for_code(NOTIFY_SCAN_DATA, 60s));
    // Taken before the stop call, so the second allowed below includes the time spent in the call
    // itself.
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_EQ(QVeStopScan(), 0);
    ASSERT_TRUE(recorder.wait_for_code(NOTIFY_STOPPED, 1s));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
    // The batch thread ends right behind its last notice; the frame's
    // writer ended before it.
    EXPECT_TRUE(engine_object().join_worker(1000));
    EXPECT_FALSE(engine_object().worker_running());
    for (const engine_test::Notice& n : recorder.notices())
        EXPECT_NE(n.code, NOTIFY_SCAN_DONE);
    // A stopped frame leaves no file that looks whole.
    EXPECT_EQ(platform::GetFileAttributesA(entry->OutputPath), INVALID_FILE_ATTRIBUTES);
}

TEST_F(EngineScan, TheSynchronousScanReturnsAfterTheWholeBatch) {
    write_simulator();
    open_scanner();
    auto first = make_entry({QV_IMAGE_GREY, 300, 1200, 1200, 600, 600, 0, QV_FILE_TIFF, "one.tif"});
    auto second = make_entry({QV_IMAGE_GREY, 300, 2400, 1200, 600, 600, 0, QV_FILE_TIFF, "two.tif"});
    first->Next = second.get();
    ScanBatchHeader header{};
    header.FirstEntry = first.get();
    header.Source = QV_SOURCE_FLATBED;
    header.Mode = QV_BATCH_FRAME_BY_FRAME;
    header.EntryCount = 2;
    // This form takes no callback, so the return value is the only status the test gets.
    EXPECT_EQ(QVeScan(&header), 0);
    // Both files are complete and the thread is gone when it returns.
    EXPECT_FALSE(engine_object().worker_running());
    // Only that Pillow can read both files is checked here; the pixels are compared in the batch
    // test.
    EXPECT_TRUE(engine_test::read_with_pillow(first->OutputPath, "L").ok);
    EXPECT_TRUE(engine_test::read_with_pillow(second->OutputPath, "L").ok);
}

TEST_F(EngineScan, TheSynchronousPreviewWritesPreviewDat) {
    write_simulator();
    ASSERT_TRUE(m_folder.write_scratch_file("docs/.keep", ""));
    ::setenv("XDG_DOCUMENTS_DIR", (m_folder.scratch_path() + "docs").c_str(), 1);
    open_scanner();
    PreviewRequest request{};
    request.Left = 50;
    request.Top = 60;
    request.Width = 100;
    request.Height = 80;
    request.ResolutionX = request.ResolutionY = 75;
    request.Source = QV_SOURCE_FLATBED;
    // EXPECT, not ASSERT: a failure must still reach the line that unsets the variable, or the
    // later tests in this process would inherit it.
    EXPECT_EQ(QVePreview(&request), 0);
    ::unsetenv("XDG_DOCUMENTS_DIR");
    std::FILE* f = std::fopen((m_folder.scratch_path() + "docs/Preview.dat").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    // 75 pixels rounded down to 72 for the SCSI module, 60 lines.
    EXPECT_EQ(size, 72 * 3 * 60);
}

}  // namespace

// The chunk ring between a frame's reader and writer, with fake modules: the
// reader runs at most 100 chunks ahead of a slow writer, and a writer that
// fails (or is held) never leaves the reader waiting.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/engine_state.h"
#include "engine/scan_engine.h"
#include "interfaces/file_format_status.h"
#include "interfaces/status.h"
#include "platform/win/files.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/fake_modules.h"

extern "C" {
int32_t QVeInitEngine(void);
int32_t QVeReleaseEngine(void);
int32_t QVeChooseScanner(ScannerListRecord*);
int32_t QVeReleaseScanner(void);
int32_t QVeScanAsync(ScanBatchHeader*, EngineNotifyProc, int32_t);
int32_t QVeStopScan(void);
}

namespace {

using namespace std::chrono_literals;

// Holds the writer thread inside its first 212 until the test opens it.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    void pass() {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait_for(lock, 20s, [this] { return open; });
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        cv.notify_all();
    }
};
Gate* g_gate = nullptr;
Gate* g_read_gate = nullptr;

class ChunkRing : public fakes::FakeSystem {
protected:
    void SetUp() override {
        FakeSystem::SetUp();
        fakes::register_device_module("FakeScsi");
        fakes::register_image_library();
        fakes::register_gamma_library();
        fakes::register_file_writer();
        ScannerCapabilities& caps = fakes::device().caps;
        caps.FlatbedWidth = 850;
        caps.InquiryByte115 = 12;
        caps.MaxOpticalResX = 12;
        caps.MaxOpticalResY = 12;
        // The calibration exchange is announced but empty.
        uint8_t* s = fakes::device().sense;
        s[2] = 9;
        s[12] = 0x80;
        s[13] = 2;
        // One 900-byte line a strip: 300 chunks for the frame.
        fakes::dsp().strip.assign(900, 0);
        fakes::dsp().out_width = 300;
        fakes::dsp().out_lines = 300;
        fakes::dsp().out_bytes_per_line = 900;
        ASSERT_EQ(QVeInitEngine(), 0);
        ScannerListRecord record = fakes::scsi_record();
        ASSERT_EQ(QVeChooseScanner(&record), 0);
        std::memset(&m_entry, 0, sizeof m_entry);
        ScanJob& job = m_entry.Job;
        job.ImageKind = QV_IMAGE_COLOR;
        job.OutputColor = 1;
        job.BitsPerSample = 8;
        job.ScaleX = job.ScaleY = 100;
        job.OutputDpiX = job.OutputDpiY = 300;
        job.RectDpi = 1200;
        const int32_t rect[4] = {1200, 1200, 2400, 2400};
        std::memcpy(m_entry.FrameRect, rect, sizeof rect);
        m_entry.FileType = QV_FILE_TIFF;
        std::snprintf(m_entry.OutputPath, sizeof m_entry.OutputPath, "%sring.tif", m_folder.scratch_path().c_str());
        m_header.FirstEntry = &m_entry;
        m_header.Source = QV_SOURCE_FLATBED;
        m_header.Mode = QV_BATCH_FRAME_BY_FRAME;
        m_header.EntryCount = 1;
        g_gate = &m_gate;
        g_read_gate = &m_read_gate;
    }
    void TearDown() override {
        m_gate.release();
        m_read_gate.release();
        QVeReleaseScanner();
        QVeReleaseEngine();
        g_gate = nullptr;
        g_read_gate = nullptr;
        FakeSystem::TearDown();
    }
    void hold_writer_at_first_chunk() {
        m_recorder.hold_code = NOTIFY_SCAN_DATA;
        m_recorder.on_hold = [] { g_gate->pass(); };
    }
    // Waits in real time until the fake device has served reads image reads.
    static bool reads_reach(int reads) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (fakes::device().image_reads.load() < reads) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // Waits in real time until the writer has notified count strips.
    bool strips_reach(size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        for (;;) {
            size_t strips = 0;
            for (const engine_test::Notice& notice : m_recorder.notices())
                strips += notice.code == NOTIFY_SCAN_DATA ? 1 : 0;
            if (strips >= count)
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(1ms);
        }
    }

    Gate m_gate;
    Gate m_read_gate;
    engine_test::NoticeRecorder m_recorder;
    ScanBatchEntry m_entry;
    ScanBatchHeader m_header{};
};

TEST_F(ChunkRing, TheReaderRunsAtMostAHundredChunksAhead) {
    hold_writer_at_first_chunk();
    ASSERT_EQ(QVeScanAsync(&m_header, &engine_test::NoticeRecorder::callback, 0), 0);
    ASSERT_TRUE(reads_reach(100));
    // The writer holds slot 0; the other 99 are full and the reader waits.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(fakes::device().image_reads.load(), 100);
    m_gate.release();
    ASSERT_TRUE(m_recorder.wait_for_code(NOTIFY_SCAN_DONE, 30s));
    EXPECT_TRUE(engine::engine_object()->join_worker(5000));
    EXPECT_EQ(fakes::device().image_reads.load(), 300);
    EXPECT_EQ(fakes::writer().bands.size(), 300u);
    EXPECT_EQ(m_recorder.folded_codes(), (std::vector<int32_t>{211, 212, 213}));
}

TEST_F(ChunkRing, TheWriterTakesAFilledSlotWhileTheReaderIsInARead) {
    // The writer is held in its first chunk until the third read has begun;
    // that read is held until the test opens it. The second chunk, filled
    // before, must reach the writer without waiting for the third read.
    hold_writer_at_first_chunk();
    fakes::device().before_image_read = [](int read) {
        if (read != 3)
            return;
        g_gate->release();
        g_read_gate->pass();
    };
    ASSERT_EQ(QVeScanAsync(&m_header, &engine_test::NoticeRecorder::callback, 0), 0);
    const bool second_strip_during_read = strips_reach(2);
    EXPECT_EQ(fakes::device().image_reads.load(), 2);
    m_read_gate.release();
    EXPECT_TRUE(second_strip_during_read);
    ASSERT_TRUE(m_recorder.wait_for_code(NOTIFY_SCAN_DONE, 30s));
    EXPECT_TRUE(engine::engine_object()->join_worker(5000));
    EXPECT_EQ(fakes::device().image_reads.load(), 300);
    EXPECT_EQ(fakes::writer().bands.size(), 300u);
    EXPECT_EQ(m_recorder.folded_codes(), (std::vector<int32_t>{211, 212, 213}));
}

TEST_F(ChunkRing, AWriterThatFailsReleasesAReaderWaitingOnAFullRing) {
    hold_writer_at_first_chunk();
    fakes::writer().band_failure_at = 1;
    fakes::writer().band_result = QV_FILEFORMAT_WRITE_FAILED;
    ASSERT_EQ(QVeScanAsync(&m_header, &engine_test::NoticeRecorder::callback, 0), 0);
    ASSERT_TRUE(reads_reach(100));
    m_gate.release();
    ASSERT_TRUE(m_recorder.wait_for_end(10s));
    EXPECT_TRUE(engine::engine_object()->join_worker(5000));
    EXPECT_EQ(m_recorder.folded_codes(), (std::vector<int32_t>{211, 212, QV_FILEFORMAT_WRITE_FAILED}));
    // The reader stopped reading; the short file is gone; the image
    // library's strip processing was ended.
    EXPECT_EQ(fakes::device().image_reads.load(), 100);
    EXPECT_EQ(platform::GetFileAttributesA(m_entry.OutputPath), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(fakes::dsp().commands.back(), QV_CMD_END_SCAN);
}

TEST_F(ChunkRing, AStripProcessingFailureEndsTheBatch) {
    fakes::dsp().strip_failure_at = 5;
    fakes::dsp().strip_result = status::kDspBitmap;
    ASSERT_EQ(QVeScanAsync(&m_header, &engine_test::NoticeRecorder::callback, 0), 0);
    ASSERT_TRUE(m_recorder.wait_for_end(10s));
    EXPECT_TRUE(engine::engine_object()->join_worker(5000));
    EXPECT_EQ(m_recorder.folded_codes(), (std::vector<int32_t>{211, 212, status::kDspBitmap}));
    EXPECT_EQ(fakes::writer().bands.size(), 4u);
    EXPECT_EQ(platform::GetFileAttributesA(m_entry.OutputPath), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ChunkRing, AStopWhileTheRingIsFullEndsWithStopped) {
    hold_writer_at_first_chunk();
    ASSERT_EQ(QVeScanAsync(&m_header, &engine_test::NoticeRecorder::callback, 0), 0);
    ASSERT_TRUE(reads_reach(100));
    ASSERT_EQ(QVeStopScan(), 0);
    m_gate.release();
    ASSERT_TRUE(m_recorder.wait_for_code(NOTIFY_STOPPED, 5s));
    EXPECT_TRUE(engine::engine_object()->join_worker(5000));
    const std::vector<int32_t> codes = m_recorder.folded_codes();
    EXPECT_EQ(codes.back(), NOTIFY_STOPPED);
    EXPECT_EQ(fakes::device().image_reads.load(), 100);
}

TEST_F(ChunkRing, AReadFailureEndsTheFrameWithItsStatus) {
    fakes::device().image_result = status::kTimeout;
    ASSERT_EQ(QVeScanAsync(&m_header, &engine_test::NoticeRecorder::callback, 0), 0);
    ASSERT_TRUE(m_recorder.wait_for_end(10s));
    EXPECT_TRUE(engine::engine_object()->join_worker(5000));
    EXPECT_EQ(m_recorder.folded_codes(), (std::vector<int32_t>{211, status::kTimeout}));
    const std::vector<std::string> calls = fakes::device().call_log();
    // The device end follows the failure: carriage back, unit released.
    EXPECT_EQ(calls[calls.size() - 2], "StopIO");
    EXPECT_EQ(calls.back(), "Release");
}

}  // namespace

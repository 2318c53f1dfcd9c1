// The deliverable through its exports, loaded as the engine loads it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>

#include "interfaces/image_library.h"
#include "interfaces/status.h"

namespace {

// Every test loads the library anew in SetUp and closes it in TearDown.
class Exports : public testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW makes an unresolved symbol fail here rather than at a later call; RTLD_LOCAL
        // keeps the library's names out of the test program's symbol lookup.
        m_handle = dlopen(QVDSP_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_handle, nullptr) << dlerror();
        m_process = reinterpret_cast<QVeProcessImageFn>(dlsym(m_handle, "QVeProcessImage"));
        m_frames = reinterpret_cast<QVeGenerateScanFrameListFn>(dlsym(m_handle, "QVeGenerateScanFrameList"));
        m_scanner = reinterpret_cast<QVeSetScannerIDFn>(dlsym(m_handle, "QVeSetScannerID"));
        ASSERT_TRUE(m_process && m_frames && m_scanner);
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, so the handle may be null.
        if (m_handle)
            dlclose(m_handle);
    }
    void* m_handle = nullptr;
    QVeProcessImageFn m_process = nullptr;
    QVeGenerateScanFrameListFn m_frames = nullptr;
    QVeSetScannerIDFn m_scanner = nullptr;
};

TEST_F(Exports, OnlyTheThreeEntriesAreVisible) {
    // The mangled name of imaging::process_image(int, ScanJob*); null shows that this C++ function
    // is not exported.
    EXPECT_EQ(dlsym(m_handle, "_ZN7imaging13process_imageEiP7ScanJob"), nullptr);
}

TEST_F(Exports, UnknownCommandsDoNothing) {
    ScanJob job;
    std::memset(&job, 0x5A, sizeof job);
    ScanJob before = job;
    for (int command : {0, 7, 14, 99})
        EXPECT_EQ(m_process(command, &job), 0);
    EXPECT_EQ(std::memcmp(&job, &before, sizeof job), 0);
    // Command 7 ignores the job, so null still gives 0; command 9 needs one, so null is an error.
    EXPECT_EQ(m_process(7, nullptr), 0);
    EXPECT_EQ(m_process(9, nullptr), status::kError);
}

TEST_F(Exports, FrameListOfAMissingPreviewIsEmptyAndScannerIdIsTaken) {
    FrameEntry frames[QV_FRAME_ENTRY_CAPACITY];
    std::memset(frames, 0x33, sizeof frames);
    int16_t count = 7;
    for (int holder : {0, 1, 3, 5}) {
        EXPECT_EQ(m_frames("/nonexistent/QVgPreview", holder, frames, &count), 1);
        EXPECT_EQ(count, 0);
    }
    // The entries must keep their 0x33 fill, read here as 16 bits, although count went from 7 to
    // 0.
    EXPECT_EQ(frames[0].kept, 0x3333);
    EXPECT_EQ(m_scanner(5), 0);
}

TEST_F(Exports, ScanThroughTheEntry) {
    ScanJob job;
    std::memset(&job, 0, sizeof job);
    ASSERT_EQ(m_process(QV_CMD_OPEN_PREVIEW, &job), 0);  // no file: tables and reset only
    ASSERT_NE(job.Luts, nullptr);
    int32_t rect[4] = {0, 0, 40, 10};
    job.Rect = rect;
    job.RectUnit = 1200;
    job.ScanResX = job.ScanResY = job.OutputResX = job.OutputResY = 1200;
    job.BitsPerSample = 8;
    job.Invert = 1;
    ASSERT_EQ(m_process(QV_CMD_BEGIN_SCAN, &job), 0);
    // Rectangle unit and resolution are both 1200, so 40 units give 40 pixels. This must hold
    // before the memset writes 40 x 3 x 10 = 1200 bytes.
    ASSERT_EQ(job.Width, 40u);
    std::memset(job.Data, 10, 40 * 3 * 10);
    ASSERT_EQ(m_process(QV_CMD_PROCESS_STRIP, &job), 0);
    EXPECT_EQ(job.StripLines, 10);
    // Inverted, 255 - 10 = 245.
    EXPECT_EQ(job.Data[0], 245);
    EXPECT_EQ(job.LinesDone, 10);
    EXPECT_EQ(m_process(QV_CMD_END_SCAN, &job), 0);
    EXPECT_EQ(m_process(QV_CMD_CLOSE_PREVIEW, &job), 0);
}

}  // namespace

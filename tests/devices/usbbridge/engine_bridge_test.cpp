// The bridge scanner through the engine, with the plain scanner device: the
// local chooser lists it under the maker's USB ids, the engine binds
// QVBridgeUSB from the module table, previews the chart and scans it to a
// TIFF file that Pillow reads back pixel for pixel.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "engine/engine_state.h"
#include "engine/scan_engine.h"
#include "interfaces/image_library.h"
#include "interfaces/scanner_list.h"
#include "platform/win/library.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/image_oracle.h"

extern "C" {
// Takes a simulated bridge scanner through the engine's exported QVe calls and compares the pixels
// that come out with a chart rendered separately. The fixture copies the libraries into the test
// folder, then a test writes the simulator's settings and opens the scanner: the chooser yields a
// record, the engine is started and given that record, and the capabilities land in m_caps. The
// settings have to be written before the scanner is opened, and m_caps has to be filled before the
// scan test works out its gamma table. Preview and scan run on a worker, which each test joins
// before it ends.
int32_t QVePreviewAsync(PreviewRequest*, EngineNotifyProc, int32_t);
int32_t QVeScanAsync(ScanBatchHeader*, EngineNotifyProc, int32_t);
int32_t QVeProcessImage(int32_t, ScanJob*);
int32_t QVeInitEngine(void);
int32_t QVeChooseScanner(ScannerListRecord*);
int32_t QVeGetScannerCapabilities(ScannerCapabilities*);
}

namespace {

using namespace std::chrono_literals;
using engine_test::NoticeRecorder;

class BridgeThroughTheEngine : public engine_test::RealSystem {
protected:
    void SetUp() override {
        // The base class goes first because the copies below go into its folder. A copy that fails
        // here is fatal, and GoogleTest then skips the test body.
        RealSystem::SetUp();
        for (const char* name : {"libQVBridgeUSB.so", "libQVLocalChooser.so", "libSetupApi.so", "libCfgMgr32.so"})
            ASSERT_TRUE(m_folder.copy_in(std::string(VENTORA_SYSTEM_DIR) + name, name)) << name;
    }
    // The bridge scanner; for a final scan it asks for its calibration
    // lines, which the plain device reads and sends back. It cannot tell
    // a preview (SCAN goes out alike), so a preview runs without them.
    void write_bridge_simulator(bool calibration) {
        // The ids are written as bare hexadecimal digits: 1130 here is the 0x1130 that the chosen
        // record must carry. The two calibration keys are added under the device's section only
        // when they are asked for.
        ASSERT_TRUE(m_folder.write_file(
            "SimScanner.ini",
            std::string("[Service]\nBackend=Simulated\n"
                        "[Device 0]\nModel=Lumora 530U\nConnection=USB\nUsbVendorId=1A5E\nUsbProductId=1130\n"
                        "Serial=BRIDGE0\nDescription=Nelo Brimel 470 (USB)\nManufacturer=NELO\n") +
                (calibration ? "CalibrationPending=1\nCalibrationReportedOnce=1\n" : "")));
    }
    // The one scanner the local chooser lists.
    ScannerListRecord chosen_record() {
        // Starts zeroed, so if the chooser does not load or does not list exactly one scanner, the
        // caller's checks of the ids fail on an empty record.
        ScannerListRecord record{};
        HMODULE chooser = platform::LoadLibraryA("QVLocalChooser.dll");
        EXPECT_NE(chooser, nullptr);
        if (!chooser)
            return record;
        auto get = reinterpret_cast<QVcGetScannerListProc>(platform::GetProcAddress(chooser, "QVcGetScannerList"));
        auto release =
            reinterpret_cast<QVcReleaseScannerListProc>(platform::GetProcAddress(chooser, "QVcReleaseScannerList"));
        ScannerListFilter filter{};
        ScannerListRecord* list = nullptr;
        int16_t count = 0;
        EXPECT_EQ(get(&filter, &list, &count), 0);
        EXPECT_EQ(count, 1);
        if (count == 1)
            record = list[0];
        // The entry has been copied out by value before the list is released. The library is freed
        // last, since the release function is code inside it.
        EXPECT_EQ(release(&list), 0);
        platform::FreeLibrary(chooser);
        return record;
    }
    void open_bridge_scanner() {
        const ScannerListRecord record = chosen_record();
        ASSERT_EQ(record.ConnectionType, QV_CONNECTION_USB);
        ASSERT_EQ(record.VendorId, QV_MAKER_USB_VENDOR_ID);
        ASSERT_EQ(record.ProductId, 0x1130u);
        ASSERT_STREQ(record.VendorText, "NELO");
        ASSERT_EQ(QVeInitEngine(), 0);
        // The engine's call takes a pointer to a record that is not const, so it gets a copy.
        ScannerListRecord copy = record;
        ASSERT_EQ(QVeChooseScanner(&copy), 0);
        ASSERT_EQ(QVeGetScannerCapabilities(&m_caps), 0);
        // Exactly 11 characters are compared, the length of the model name, so the check does not
        // depend on how the rest of the field is filled.
        ASSERT_EQ(std::string(m_caps.ProductId, 11), "Lumora 530U");
    }
};

TEST_F(BridgeThroughTheEngine, ThePreviewStreamsTheChart) {
    write_bridge_simulator(false);
    open_bridge_scanner();
    PreviewRequest request{};
    request.Left = 100;
    request.Top = 100;
    request.Width = 200;
    request.Height = 150;
    request.ResolutionX = request.ResolutionY = 75;
    request.Source = QV_SOURCE_FLATBED;
    request.FrameByte34 = 1;
    NoticeRecorder recorder;
    ASSERT_EQ(QVePreviewAsync(&request, &NoticeRecorder::callback, 0), 0);
    // The preview runs asynchronously, so the codes and pixels are looked at only after its end
    // has been reported.
    ASSERT_TRUE(recorder.wait_for_end(60s));
    EXPECT_EQ(recorder.folded_codes(), (std::vector<int32_t>{201, 202, 203}));
    // The request counts in hundredths of an inch, the chart window's origin in 1200ths: 100
    // becomes 1200. At 75 dpi a width of 200 gives 150 pixels, and a height of 150 gives 112.5,
    // cut to 112 lines.
    scanner::ChartWindow window;
    window.left = 1200;
    window.top = 1200;
    window.pixels = 150;
    window.lines = 112;
    window.source = scanner::ChartSource::Flatbed;
    // The preview is compared without a gamma table, unlike the scan below.
    const scanner::ChartImage chart = engine_test::chart_through(window, 75, scanner::ChartMode::Colour24, {});
    EXPECT_TRUE(recorder.data(NOTIFY_PREVIEW_DATA) == chart.data) << "preview pixels";
    // The end notice alone does not show that the worker has finished, so it is joined while the
    // recorder still exists.
    EXPECT_TRUE(engine::engine_object()->join_worker(5000));
}

TEST_F(BridgeThroughTheEngine, AScanLandsInATiffOfTheChart) {
    write_bridge_simulator(true);
    open_bridge_scanner();
    auto entry = std::make_unique<ScanBatchEntry>();
    std::memset(entry.get(), 0, sizeof *entry);
    ScanJob& job = entry->Job;
    // This runs on the job before the fields below are set, so that it cannot overwrite them.
    ASSERT_EQ(QVeProcessImage(QV_CMD_OPEN_PREVIEW, &job), 0);
    job.ImageData = nullptr;
    job.ImageKind = QV_IMAGE_COLOR;
    job.OutputColor = 1;
    job.GreySource = 2;
    job.BitsPerSample = 8;
    job.ScaleX = job.ScaleY = 100;
    job.OutputDpiX = job.OutputDpiY = 300;
    job.RectDpi = 1200;
    // The rectangle holds left, top, right and bottom in 1200ths of an inch, as RectDpi says. It
    // spans 1200 by 600 units, which at 300 dpi is 300 by 150 pixels.
    entry->FrameRect[0] = 1200;
    entry->FrameRect[1] = 2400;
    entry->FrameRect[2] = 1200 + 1200;
    entry->FrameRect[3] = 2400 + 600;
    entry->FileType = QV_FILE_TIFF;
    std::snprintf(entry->OutputPath, sizeof entry->OutputPath, "%sbridge.tif", m_folder.scratch_path().c_str());
    std::vector<uint8_t> gamma;
    // Worked out from the finished job and the scanner's capabilities, so it has to come after the
    // job's colour fields and after the scanner was opened.
    ASSERT_TRUE(engine_test::expected_gamma(job, m_caps, gamma));
    ScanBatchHeader header{};
    // The header only points to the entry, so the entry must live until the worker has been
    // joined.
    header.FirstEntry = entry.get();
    header.Source = QV_SOURCE_FLATBED;
    header.Mode = QV_BATCH_FRAME_BY_FRAME;
    header.EntryCount = 1;
    NoticeRecorder recorder;
    ASSERT_EQ(QVeScanAsync(&header, &NoticeRecorder::callback, 0), 0);
    // The file and the list of codes are complete only when the worker has ended, so both are
    // examined after this.
    ASSERT_TRUE(engine::engine_object()->join_worker(120000));
    EXPECT_EQ(recorder.folded_codes(), (std::vector<int32_t>{211, 212, 213}));
    scanner::ChartWindow window;
    window.source = scanner::ChartSource::Flatbed;
    window.left = 1200;
    window.top = 2400;
    window.pixels = 300;
    window.lines = 150;
    // The chart goes through the same gamma table that is expected of the scan, so the pixels can
    // be compared for equality without a tolerance.
    const scanner::ChartImage chart = engine_test::chart_through(window, 300, scanner::ChartMode::Colour24, gamma);
    const engine_test::PillowImage got = engine_test::read_with_pillow(entry->OutputPath, "RGB");
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.width, 300u);
    EXPECT_EQ(got.height, 150u);
    EXPECT_TRUE(got.data == chart.data) << "scan pixels";
}

}  // namespace

// The calibrating USB scanner through the engine's exports: a preview and a
// two-frame scan of the simulated scanner behind the stand-in device module,
// calibrated once per frame by a calibration module the loader counts; and
// a calibration module name sent by a sharing server on 127.0.0.1, which
// loads only when this computer's module ini lists it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>

#include "engine/calibrating_device.h"
#include "engine/engine_state.h"
#include "engine/library_bindings.h"
#include "engine/module_binding.h"
#include "engine/scan_engine.h"
#include "interfaces/image_library.h"
#include "interfaces/status.h"
#include "outside/recorder/outside_record.h"
#include "platform/win/library.h"
#include "platform/win/temp_system_folder.h"
#include "tests/devices/netclient/fake_device.h"
#include "tests/devices/netclient/test_share_server.h"
#include "tests/engine/calibrating_device_fixture.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/image_oracle.h"

extern "C" {
// Runs whole scans through the engine's exported functions and compares the pixels with charts
// drawn for the same windows, while counters show how often a fake calibration module was loaded
// and run. The engine is initialised, a scanner chosen and a preview or batch started; the worker
// thread must be joined before the results are checked. A second fixture binds a network scanner
// without the exports and watches which calibration module a device loads when it starts a scan.
// Both fixtures reset the engine's global binding before and after a test.
int32_t QVeInitEngine(void);
int32_t QVeReleaseEngine(void);
int32_t QVeChooseScanner(ScannerListRecord*);
int32_t QVeReleaseScanner(void);
int32_t QVePreviewAsync(PreviewRequest*, EngineNotifyProc, int32_t);
int32_t QVeScanAsync(ScanBatchHeader*, EngineNotifyProc, int32_t);
int32_t QVeProcessImage(int32_t, ScanJob*);
}

namespace {

using namespace std::chrono_literals;
using engine_test::NoticeRecorder;

// The counted calibration module: the results leave the frame where it is.
std::atomic<int> g_calibrations{0};
int32_t fake_set_handle(void*) { return 0; }
// Stands in for the calibration entry point. The caller must supply all three result pointers,
// since they are written unconditionally, and the 0 returned means success.
int32_t fake_calibrate(CalibrateScannerRecord* record) {
    ++g_calibrations;
    *record->XOffset = *record->YOffset = *record->LineCount = 0;
    return 0;
}

// Fixture for the exported calls. The device module, image library and file writer are real
// libraries copied into a temporary system folder; only the calibration module is a fake, so that
// its loads and calls can be counted.
class CalibratingScan : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.copy_platform_libraries(VENTORA_SYSTEM_DIR));
        for (const char* name : {"libqvusb220.so", "libQVDSP.so", "libQVFileFormat.so"})
            ASSERT_TRUE(m_folder.copy_in(std::string(VENTORA_SYSTEM_DIR) + name, name)) << name;
        ASSERT_TRUE(m_folder.write_file("SimScanner.ini", calusb_test::kSimulator));
        ASSERT_TRUE(m_folder.write_file("NeloModules.ini", calusb_test::modules_ini("QVFakeCal.dll")));
        // The binding and the counter belong to the process and would otherwise carry over from an
        // earlier test.
        engine::reset_binding_for_tests();
        g_calibrations = 0;
        platform::register_fake_module("QVFakeCal", {{"QVSetLLHandle", reinterpret_cast<void*>(&fake_set_handle)},
                                                     {"QVeCallibrateScanner", reinterpret_cast<void*>(&fake_calibrate)}});
    }
    // Releases from the inside out: the scanner before the engine, then the binding and the writer
    // library. The fake module goes last, when nothing can call into it any more. This also runs
    // after a test that stopped early.
    void TearDown() override {
        QVeReleaseScanner();
        QVeReleaseEngine();
        engine::reset_binding_for_tests();
        (void)engine::FreeFileFormatLibrary();
        platform::unregister_fake_module("QVFakeCal");
    }
    // Builds one frame of a batch. The rectangle is given in 1200 dpi units whatever the output
    // resolution is, and the caller owns the entry.
    std::unique_ptr<ScanBatchEntry> make_entry(uint32_t kind, uint16_t dpi, int32_t left, int32_t top, int32_t width,
                                               int32_t height, uint32_t file_type, const char* file) {
        auto entry = std::make_unique<ScanBatchEntry>();
        std::memset(entry.get(), 0, sizeof *entry);
        ScanJob& job = entry->Job;
        // The image library works on the job first, and the fields this test depends on are set
        // afterwards, so the order must stay. The check is an EXPECT because gtest's ASSERT macros
        // cannot be used in a function that returns a value.
        EXPECT_EQ(QVeProcessImage(QV_CMD_OPEN_PREVIEW, &job), 0);
        job.ImageData = nullptr;
        job.ImageKind = kind;
        job.OutputColor = 1;
        job.GreySource = 2;
        job.BitsPerSample = 8;
        job.ScaleX = job.ScaleY = 100;
        job.OutputDpiX = job.OutputDpiY = dpi;
        // Sets the unit of FrameRect. A width of 1200 at 300 dpi gives 300 pixels, and 960 at 150
        // dpi gives 120, the sizes checked in the files later.
        job.RectDpi = 1200;
        entry->FrameRect[0] = left;
        entry->FrameRect[1] = top;
        // The rectangle stores the right and bottom edges, not width and height.
        entry->FrameRect[2] = left + width;
        entry->FrameRect[3] = top + height;
        entry->FileType = file_type;
        std::snprintf(entry->OutputPath, sizeof entry->OutputPath, "%s%s", m_folder.scratch_path().c_str(), file);
        return entry;
    }

    platform::TempSystemFolder m_folder;
};

TEST_F(CalibratingScan, PreviewAndTwoFramesEachCalibrateOnceAndGiveTheChart) {
    ASSERT_EQ(QVeInitEngine(), 0);
    ScannerListRecord record = calusb_test::usb_record();
    ASSERT_EQ(QVeChooseScanner(&record), 0);
    // The calibration counts below mean something only if the choice created the calibrating
    // device class.
    ASSERT_NE(dynamic_cast<engine::AfeUsbScannerDevice*>(engine::engine_object()->device.get()), nullptr);

    PreviewRequest request{};
    request.Left = 100;
    request.Top = 100;
    request.Width = 200;
    request.Height = 150;
    // One of the resolutions the module lists, so the image library does
    // not scale the preview.
    request.ResolutionX = request.ResolutionY = 75;
    request.Source = QV_SOURCE_FLATBED;
    request.FrameByte34 = 1;
    {
        NoticeRecorder recorder;
        ASSERT_EQ(QVePreviewAsync(&request, &NoticeRecorder::callback, 0), 0);
        ASSERT_TRUE(recorder.wait_for_end(60s));
        // The recorder is a local object that the worker calls back, so the worker has to be
        // finished before its data is read and before the block ends.
        ASSERT_TRUE(engine::engine_object()->join_worker(5000));
        EXPECT_EQ(recorder.folded_codes(), (std::vector<int32_t>{201, 202, 203}));
        scanner::ChartWindow window;
        // The request counts in hundredths of an inch and the chart in 1200ths, so 100 becomes
        // 1200. At 75 dpi the width of 200 gives 150 pixels, and the height of 150 gives 112.5,
        // cut to 112 lines.
        window.left = 1200;
        window.top = 1200;
        window.pixels = 150;
        window.lines = 112;
        window.source = scanner::ChartSource::Flatbed;
        const scanner::ChartImage chart = engine_test::chart_through(window, 75, scanner::ChartMode::Colour24, {});
        const std::vector<uint8_t> got = recorder.data(NOTIFY_PREVIEW_DATA);
        size_t first = 0;
        // Finds the first differing byte for the failure message only. If one image is the
        // beginning of the other, this is the shorter length.
        while (first < got.size() && first < chart.data.size() && got[first] == chart.data[first])
            ++first;
        EXPECT_TRUE(got == chart.data) << "preview bytes: " << got.size() << " vs " << chart.data.size()
                                       << ", first difference at " << first;
    }
    EXPECT_EQ(g_calibrations, 1);
    EXPECT_EQ(platform::fake_module_stats("QVFakeCal").loads, 1);
    // The module is not kept between frames: it is loaded for the calibration and freed again, so
    // loads and frees stay equal.
    EXPECT_EQ(platform::fake_module_stats("QVFakeCal").frees, 1);

    auto first = make_entry(QV_IMAGE_COLOR, 300, 1200, 1200, 1200, 900, QV_FILE_TIFF, "first.tif");
    auto second = make_entry(QV_IMAGE_GREY, 150, 2400, 1800, 960, 600, QV_FILE_BMP, "second.bmp");
    // The batch is chained by plain pointers while the two unique_ptr objects keep ownership, so
    // both must live until the worker has been joined.
    first->Next = second.get();
    ScanBatchHeader header{};
    header.FirstEntry = first.get();
    header.Source = QV_SOURCE_FLATBED;
    header.Mode = QV_BATCH_FRAME_BY_FRAME;
    header.EntryCount = 2;
    {
        NoticeRecorder recorder;
        ASSERT_EQ(QVeScanAsync(&header, &NoticeRecorder::callback, 0), 0);
        ASSERT_TRUE(engine::engine_object()->join_worker(120000));
        // Each frame reports its own run of 211, 212, 213, and the second run starts only after
        // the first has ended.
        EXPECT_EQ(recorder.folded_codes(), (std::vector<int32_t>{211, 212, 213, 211, 212, 213}));
    }
    // The count goes on from the preview: one calibration there and one for each of the two
    // frames.
    EXPECT_EQ(g_calibrations, 3);
    EXPECT_EQ(platform::fake_module_stats("QVFakeCal").loads, 3);
    EXPECT_EQ(platform::fake_module_stats("QVFakeCal").frees, 3);

    const engine_test::PillowImage colour = engine_test::read_with_pillow(first->OutputPath, "RGB");
    ASSERT_TRUE(colour.ok);
    EXPECT_EQ(colour.width, 300u);
    EXPECT_EQ(colour.height, 225u);
    const engine_test::PillowImage grey = engine_test::read_with_pillow(second->OutputPath, "L");
    ASSERT_TRUE(grey.ok);
    EXPECT_EQ(grey.width, 120u);
    EXPECT_EQ(grey.height, 75u);
    // The frames where the calibration left them: the chart of each window.
    scanner::ChartWindow window;
    window.source = scanner::ChartSource::Flatbed;
    window.left = 1200;
    window.top = 1200;
    // Only the pixel and line counts follow the output resolution; left and top stay in 1200ths of
    // an inch, the same numbers as in the frame's rectangle.
    window.pixels = 300;
    window.lines = 225;
    EXPECT_TRUE(colour.data == engine_test::chart_through(window, 300, scanner::ChartMode::Colour24, {}).data)
        << "colour pixels";
    window.left = 2400;
    window.top = 1800;
    window.pixels = 120;
    window.lines = 75;
    EXPECT_TRUE(grey.data == engine_test::chart_through(window, 150, scanner::ChartMode::Grey8, {}).data)
        << "grey pixels";
    // Each frame ended with the finish command.
    int finishes = 0;
    for (const std::string& line : outside::read_record(m_folder.user_path()))
        finishes += line == "809 finish=1 reset=0" ? 1 : 0;
    // The preview and the two frames make three. More are accepted, since the whole record is read
    // and the finish command may be sent at other moments too.
    EXPECT_GE(finishes, 3);
}

// Fixture for a scanner shared over the network. The client module is a real library, and the
// server runs inside the test with a fake device behind it.
class SharedCalibrationName : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.copy_in(std::string(VENTORA_SYSTEM_DIR) + "libQVNetScan.so", "libQVNetScan.so"));
        ASSERT_TRUE(m_folder.copy_in(std::string(VENTORA_SYSTEM_DIR) + "libQVAfeCal.so", "libQVAfeCal.so"));
        engine::reset_binding_for_tests();
        net_test::FakeDevice::reset();
    }
    // The device goes first because it works through the bound module. That module is released
    // while the server still runs, and the server stops after it. Each step also copes with
    // nothing being bound, as when a test fails before bind.
    void TearDown() override {
        m_device.reset();
        (void)engine::LLReleaseScannerObject();
        (void)engine::FreeLLModule();
        engine::reset_binding_for_tests();
        m_server.reset();
        net_test::FakeDevice::reset();
        for (const char* name : {"QVCalShared", "QVFakeCal"})
            platform::unregister_fake_module(name);
    }
    // Binds the network scanner whose server names calibration_module.
    void bind(const std::string& calibration_module) {
        net_test::ServerOptions options;
        options.user = "scan";
        options.password = "pw";
        options.chip_code = 11;
        options.calibration_module = calibration_module;
        // The user name and password given to the server here must match those in the credential
        // block below.
        m_server = std::make_unique<net_test::TestShareServer>(net_test::FakeDevice::procs(), options);
        ASSERT_TRUE(m_server->start());
        ASSERT_TRUE(m_folder.write_file("NetScan.ini", m_server->settings()));
        std::strcpy(m_credentials.UserName, "scan");
        std::strcpy(m_credentials.Password, "pw");
        ScannerListRecord record = calusb_test::usb_record();
        // The server address and the credentials are what turn this USB record into one for the
        // network module. The record itself is local, but it points to a member, so the
        // credentials outlive this function.
        std::strcpy(record.ServerAddress, "127.0.0.1");
        record.Credentials = &m_credentials;
        ASSERT_EQ(engine::BindScannerModule(&record), 0);
        m_device = std::make_unique<engine::AfeUsbScannerDevice>();
    }

    platform::TempSystemFolder m_folder;
    std::unique_ptr<net_test::TestShareServer> m_server;
    std::unique_ptr<engine::AfeUsbScannerDevice> m_device;
    CredentialBlock m_credentials{};
};

TEST_F(SharedCalibrationName, ANameTheLocalIniDoesNotListLoadsNothing) {
    struct NameCase {
        const char* name;
        const char* local_ini;
        int32_t expected;
    };
    // A name must pass two conditions: the local ini lists it, and it is a plain file name. The
    // first case fails on the list, the second is listed but has a folder in it, and the third
    // meets both.
    const NameCase cases[] = {
        {"QVCalShared.dll", "[AFE]\nCALIBMODULE=QVAfeCal.dll\n", status::kLibraryNotLoaded},
        {"color/QVCalShared.dll", "[AFE]\nCALIBMODULE=color/QVCalShared.dll\n", status::kLibraryNotLoaded},
        {"QVFakeCal.dll", "[AFE]\nCALIBMODULE=QVFakeCal.dll\n", status::kOk},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both modules are registered in each round because TearDown removes them. QVCalShared
        // could load at any time, so its count of 0 shows a refusal of the name and not a library
        // that was not there.
        platform::register_fake_module("QVCalShared", {{"QVSetLLHandle", reinterpret_cast<void*>(&fake_set_handle)},
                                                       {"QVeCallibrateScanner", reinterpret_cast<void*>(&fake_calibrate)}});
        platform::register_fake_module("QVFakeCal", {{"QVSetLLHandle", reinterpret_cast<void*>(&fake_set_handle)},
                                                     {"QVeCallibrateScanner", reinterpret_cast<void*>(&fake_calibrate)}});
        ASSERT_TRUE(m_folder.write_file("NeloModules.ini", c.local_ini));
        bind(c.name);
        const engine::ModuleEntry* entry = engine::GetModuleEntry();
        ASSERT_NE(entry, nullptr);
        // Binding keeps the server's name as it was sent, even one that will be refused. The
        // decision falls later, when StartScan needs the module.
        EXPECT_STREQ(entry->CalibrationModule, c.name);
        const ScanFrameParameters frame = calusb_test::test_frame();
        EXPECT_EQ(m_device->StartScan(&frame, nullptr), c.expected);
        EXPECT_EQ(platform::fake_module_stats("QVCalShared").loads, 0);
        EXPECT_EQ(platform::fake_module_stats("QVFakeCal").loads, c.expected == status::kOk ? 1 : 0);
        // On success the module must also be freed again by the time StartScan returns.
        EXPECT_EQ(platform::fake_module_stats("QVFakeCal").frees, platform::fake_module_stats("QVFakeCal").loads);
        // Gives the next case a new server, device and folder content within one test. The SetUp
        // after the last case is matched by the TearDown that gtest calls itself.
        TearDown();
        SetUp();
    }
}

}  // namespace

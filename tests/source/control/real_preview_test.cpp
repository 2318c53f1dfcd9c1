// A preview through the real engine, image library and simulated scanner:
// the data source's preview image holds the scanner's chart, the raw
// preview file carries it, and the image library opens that file.
#include <stdlib.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "interfaces/image_library.h"
#include "platform/ui/message_queue.h"
#include "platform/win/clock.h"
#include "platform/win/library.h"
#include "simulated/scanner/chart.h"
#include "source/control/preview_notify.h"
#include "source/control/ventora_control.h"
#include "source_fixture.h"
#include "test_files.h"

namespace twain_test {
namespace {

// Two by one and a half inches, an inch in from the bed's corner, at 50 dpi:
// 100 pixels of 75 lines.
constexpr RECT kArea{1200, 1200, 1200 + 2400, 1200 + 1800};
constexpr int kDpi = 50;
constexpr uint32_t kPixels = 100;
constexpr uint32_t kLines = 75;

class RealPreview : public SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        // Each library finds the system folder where it lies: this one.
        ::unsetenv("VENTORA_HOME");
        DIR* folder = ::opendir(VENTORA_SYSTEM_DIR);
        ASSERT_NE(folder, nullptr);
        while (const dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            const bool library = name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0;
            if (library || name == "NeloModules.ini" || name == "NeloFilmType.ini") {
                EXPECT_TRUE(m_folder->copy_in(std::string(VENTORA_SYSTEM_DIR) + name, name)) << name;
            }
        }
        ::closedir(folder);
        ASSERT_TRUE(m_folder->write_file("SimScanner.ini",
                                         "[Service]\nBackend=Simulated\n"
                                         "[Device 0]\nModel=Lumora 900\nConnection=SCSI\nPath=1\nTarget=4\nLun=0\n"
                                         "CalibrationPending=1\nCalibrationReportedOnce=1\n"));
        // The source manager is the test's; engine and chooser are real.
        RegisterFakes(true, false);
        platform::unregister_fake_module("QVEngine");
        Load();
        ASSERT_EQ(Open(), TWRC_SUCCESS);
        ASSERT_TRUE(Control().IsScannerOpen());
        Control().SetPreviewRect(kArea);
        Control().SetPreviewDpi(kDpi);
    }

    QVgVentoraControl& Control() { return *GetControlWindow(); }
    std::string PreviewFile() const { return m_folder->user_path() + "QVgPreview"; }
};

TEST_F(RealPreview, TheScannersChartBecomesThePreviewAndItsRawFile) {
    ASSERT_EQ(Control().start_preview(), 1);
    const uint64_t deadline = platform::Clock::now_ms() + 60000;
    // Done once its end was handled: the file written, the flag cleared.
    ASSERT_TRUE(platform::run_until(
        [&] { return !control::IsPreviewActive() && !Control().IsPreviewRunning() && file_exists(PreviewFile()); },
        deadline));
    EXPECT_EQ(Control().GetErrorCode(), 0);

    scanner::ChartWindow window;
    window.left = static_cast<uint32_t>(kArea.left);
    window.top = static_cast<uint32_t>(kArea.top);
    window.pixels = kPixels;
    window.lines = kLines;
    window.source = scanner::ChartSource::Flatbed;
    const scanner::ChartImage chart = scanner::render_chart(window, {kDpi, kDpi}, scanner::ChartMode::Colour24);

    const std::vector<uint8_t> file = read_file_bytes(PreviewFile());
    ASSERT_EQ(file.size(), 16 + chart.data.size());
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 16),
              (std::vector<uint8_t>{kPixels, 0, 0, 0, kLines, 0, 0, 0, kDpi, 0, 24, 3, 8, 1, 0, 0}));
    EXPECT_TRUE(std::vector<uint8_t>(file.begin() + 16, file.end()) == chart.data);

    // The image library takes the file the job points it at.
    CJob& job = *Control().GetCurrentJob();
    ScanJob& record = *job.GetScanJob();
    ASSERT_EQ(record.RawFilePath, Control().GetEngineInterface()->GetPreviewFilePath());
    EXPECT_EQ(Control().GetEngineInterface()->ProcessImage(QV_CMD_OPEN_PREVIEW, &record), 0);
    EXPECT_EQ(record.Width, kPixels);
    EXPECT_EQ(record.Lines, static_cast<int32_t>(kLines));
    static_cast<void>(Control().GetEngineInterface()->ProcessImage(QV_CMD_CLOSE_PREVIEW, &record));
}

}  // namespace
}  // namespace twain_test

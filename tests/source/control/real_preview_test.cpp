// A preview through the real engine, image library and simulated scanner:
// the data source's preview image holds the scanner's chart, the raw
// preview file carries it, and the image library opens that file.
#include <string>
#include <vector>

#include "interfaces/image_library.h"
#include "simulated/scanner/chart.h"
#include "real_engine_fixture.h"
#include "test_files.h"

namespace twain_test {
namespace {

// Two by one and a half inches, an inch in from the bed's corner, at 50 dpi:
// 100 pixels of 75 lines.
constexpr RECT kArea{1200, 1200, 1200 + 2400, 1200 + 1800};
constexpr int kDpi = 50;
constexpr uint32_t kPixels = 100;
constexpr uint32_t kLines = 75;

class RealPreview : public RealEngineSource {
protected:
    void SetUp() override {
        RealEngineSource::SetUp();
        SetUpWith(kScsiSimulator);
    }
};

TEST_F(RealPreview, TheScannersChartBecomesThePreviewAndItsRawFile) {
    ASSERT_TRUE(Preview(kArea, kDpi));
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

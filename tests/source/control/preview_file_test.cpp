// The raw preview file the engine binding writes from the preview image:
// its header byte for byte, its lines, the job record that points at it,
// and the call without a file.
#include <string>
#include <vector>

#include "source/control/ventora_control.h"
#include "source/jobs/job_context.h"
#include "source_fixture.h"
#include "test_files.h"

namespace twain_test {
namespace {

class PreviewFile : public SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        RegisterFakes();
        Load();
        ASSERT_EQ(Open(), TWRC_SUCCESS);
    }
    QVgVentoraControl& Control() { return *GetControlWindow(); }
    QVgEngineInterface& Binding() { return *Control().GetEngineInterface(); }
    ScanJob& Record() { return *Control().GetCurrentJob()->GetScanJob(); }
    std::string Path() const { return m_folder->user_path() + "QVgPreview"; }

    // A preview of width x lines RGB pixels, each byte from its place.
    void MakePreview(int width, int lines, int dpi) {
        BufferFileHeader header = buffer_file::empty_header();
        header.pixel_type = buffer_file::kRgb;
        header.bits_per_sample = 8;
        header.origin_unit = 1200;
        header.bytes_per_line = width * 3;
        header.lines = lines;
        header.x_dpi = header.y_dpi = dpi;
        CImageBuffer& image = *Control().GetPreviewImage();
        ASSERT_TRUE(image.Create(header));
        std::vector<uint8_t> line(static_cast<size_t>(width) * 3);
        for (int y = 0; y < lines; ++y) {
            for (size_t x = 0; x < line.size(); ++x)
                line[x] = static_cast<uint8_t>(y * 7 + x * 3 + 1);
            ASSERT_TRUE(image.WriteLine(y, line.data(), static_cast<int>(line.size())));
        }
        Control().SetPreviewDpi(dpi);
    }
};

TEST_F(PreviewFile, APreviewOf500By700At100DpiIsItsHeaderAndItsLines) {
    MakePreview(500, 700, 100);
    EXPECT_EQ(Binding().SavePreviewForEngine(1), 0);
    const std::vector<uint8_t> file = read_file_bytes(Path());
    ASSERT_EQ(file.size(), 16u + 500u * 700u * 3u);
    // 500 = 0x1F4, 700 = 0x2BC.
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 16),
              (std::vector<uint8_t>{0xF4, 0x01, 0, 0, 0xBC, 0x02, 0, 0, 100, 0, 24, 3, 8, 1, 0, 0}));
    // Line 699, byte 1499: the last of the file.
    EXPECT_EQ(file.back(), static_cast<uint8_t>(699 * 7 + 1499 * 3 + 1));
    EXPECT_EQ(file[16 + 1500 + 2], static_cast<uint8_t>(7 + 2 * 3 + 1));
    EXPECT_EQ(Record().RawFilePath, Binding().GetPreviewFilePath());
    EXPECT_STREQ(Binding().GetPreviewFilePath(), Path().c_str());
    EXPECT_TRUE(jobs::preview_file_written());
}

// The image library takes a raw preview only when the file is exactly as
// long as its header says, so a smaller preview leaves no older tail.
TEST_F(PreviewFile, ASmallerPreviewLeavesNoTailOfTheOlderOne) {
    MakePreview(61, 43, 75);
    ASSERT_EQ(Binding().SavePreviewForEngine(1), 0);
    MakePreview(9, 5, 300);
    ASSERT_EQ(Binding().SavePreviewForEngine(1), 0);
    const std::vector<uint8_t> file = read_file_bytes(Path());
    ASSERT_EQ(file.size(), 16u + 9u * 5u * 3u);
    EXPECT_EQ(file[0], 9);
    EXPECT_EQ(file[4], 5);
    EXPECT_EQ(file[8], 300 & 0xFF);
    EXPECT_EQ(file[9], 300 >> 8);
}

TEST_F(PreviewFile, WithoutAFileNothingIsWrittenAndTheRecordPointsNowhere) {
    ASSERT_TRUE(m_folder->write_user_file("QVgPreview", "older preview"));
    MakePreview(8, 4, 100);
    Record().RawFilePath = nullptr;
    EXPECT_EQ(Binding().SavePreviewForEngine(1), 0);
    ASSERT_NE(Record().RawFilePath, nullptr);
    ASSERT_TRUE(m_folder->write_user_file("QVgPreview", "older preview"));

    EXPECT_EQ(Binding().SavePreviewForEngine(0), 0);
    EXPECT_EQ(Record().RawFilePath, nullptr);
    const std::vector<uint8_t> file = read_file_bytes(Path());
    EXPECT_EQ(std::string(file.begin(), file.end()), "older preview");
    EXPECT_TRUE(jobs::preview_file_written());
}

TEST_F(PreviewFile, AnEmptyPreviewIsAHeaderOfNoPixels) {
    Control().SetPreviewDpi(100);
    EXPECT_EQ(Binding().SavePreviewForEngine(1), 0);
    const std::vector<uint8_t> file = read_file_bytes(Path());
    EXPECT_EQ(file, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 100, 0, 24, 3, 8, 1, 0, 0}));
    EXPECT_EQ(Record().RawFilePath, Binding().GetPreviewFilePath());
}

}  // namespace
}  // namespace twain_test

// Output files through a fake file writer: the record the writer is given
// (format, quality, size, layout, placement), where each band goes, and the
// file left behind when the writer refuses.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/generic_scanner_device.h"
#include "engine/module_binding.h"
#include "engine/scan_engine.h"
#include "interfaces/file_format_status.h"
#include "interfaces/status.h"
#include "platform/win/files.h"
#include "platform/win/responder.h"
#include "tests/engine/fake_modules.h"

namespace {

// Checks how ScanEngine turns a job into the record, the bands and the file on disk that belong to
// one output image, using a fake writer that keeps what it is given. Each test binds a device
// module first. OpenOutputFile then creates the file and fills the record, and WriteOutputChunk
// hands over one band per call. The last test goes through ScanProof instead, with its pixels
// taken from a preview file.
class OutputFile : public fakes::FakeSystem {
protected:
    void SetUp() override {
        FakeSystem::SetUp();
        fakes::register_device_module("FakeScsi");
        fakes::register_device_module("FakeWire");
        fakes::register_file_writer();
        // The responder's log outlives a test, and one test counts its entries, so it has to start
        // empty.
        platform::responder_clear();
    }
    void bind(bool firewire = false) {
        const ScannerListRecord record = firewire ? fakes::firewire_record() : fakes::scsi_record();
        ASSERT_EQ(engine::BindScannerModule(&record), status::kOk);
    }
    // A zeroed job with just the fields that describe size, kind and resolution. The two
    // resolutions differ, so that a swap of x and y in the record would be noticed.
    static ScanJob job(uint32_t kind, uint32_t width, int32_t lines) {
        ScanJob j{};
        j.ImageKind = kind;
        j.OutputColor = 1;
        j.ImageWidth = width;
        j.ImageLines = lines;
        j.OutputDpiX = 300;
        j.OutputDpiY = 200;
        return j;
    }
    std::string path(const char* name) { return m_folder.scratch_path() + name; }
    engine::ScanEngine m_engine;
};

// A file type and what the record must hold for it. JPEG is one format reached by three types with
// different qualities: 11 gives 3, QV_FILE_JPEG gives 0 and 13 gives 5.
struct TypeCase {
    uint32_t type;
    uint16_t format;
    uint16_t quality;
};

TEST_F(OutputFile, TheFileTypeChoosesFormatAndQuality) {
    bind();
    const TypeCase cases[] = {
        {QV_FILE_PSD, FILEFORMAT_PSD, 0}, {QV_FILE_PSD_2, FILEFORMAT_PSD, 0}, {QV_FILE_BMP, FILEFORMAT_BMP, 0},
        {11, FILEFORMAT_JPEG, 3},         {QV_FILE_JPEG, FILEFORMAT_JPEG, 0}, {QV_FILE_PCX, FILEFORMAT_PCX, 0},
        {QV_FILE_TGA, FILEFORMAT_TGA, 0}, {QV_FILE_TIFF, FILEFORMAT_TIFF, 0}, {13, FILEFORMAT_JPEG, 5},
        // Not supported: the index stays as the last frame left it.
        {QV_FILE_UNSUPPORTED, FILEFORMAT_JPEG, 0},
    };
    // The cases share one record and one engine, and their order matters. The unsupported type
    // keeps the JPEG format of the case before it, while the quality goes from 5 back to 0.
    FileFormatRecord record{};
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.type);
        const ScanJob j = job(QV_IMAGE_COLOR, 64, 48);
        ASSERT_EQ(m_engine.OpenOutputFile(j, &record, path("out").c_str(), c.type), status::kOk);
        EXPECT_EQ(record.format, c.format);
        EXPECT_EQ(record.jpeg_quality, c.quality);
        EXPECT_EQ(record.reserved1, 1);
    }
    const std::vector<platform::ResponderRecord> log = platform::responder_log();
    // Only the unsupported type puts up a message. It is no failure for the caller, since
    // OpenOutputFile returned kOk for that case too.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, " File Format Not Supported");
    EXPECT_EQ(log[0].caption, "File Format");
}

// The inputs are kind, output_color and bits; the last four fields are what the record must hold
// for them.
struct LayoutCase {
    const char* name;
    uint32_t kind;
    uint32_t output_color;
    int16_t bits;
    uint16_t mode, bits_per_pixel, bits_per_sample, palette_entries;
};

TEST_F(OutputFile, TheColourLayoutFollowsKindAndDepth) {
    bind();
    const LayoutCase cases[] = {
        {"RGB", QV_IMAGE_COLOR, 1, 8, FILEFORMAT_RGB, 24, 8, 0},
        {"48-bit RGB", QV_IMAGE_COLOR, 5, 16, FILEFORMAT_RGB, 48, 16, 0},
        {"palette", QV_IMAGE_COLOR, 2, 8, FILEFORMAT_PALETTE, 8, 8, 256},
        {"CMYK", QV_IMAGE_COLOR, 4, 8, FILEFORMAT_CMYK, 32, 8, 0},
        {"Lab", QV_IMAGE_COLOR, 6, 8, FILEFORMAT_LAB, 24, 8, 0},
        {"grey 12 bits", QV_IMAGE_GREY, 1, 12, FILEFORMAT_GREY, 16, 16, 256},
        {"line art", QV_IMAGE_LINE_ART, 1, 1, FILEFORMAT_LINE_ART, 1, 1, 2},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScanJob j = job(c.kind, 64, 48);
        j.OutputColor = c.output_color;
        j.Palette[0] = 10;    // red 0
        j.Palette[256] = 20;  // green 0
        j.Palette[512] = 30;  // blue 0
        // The depth is taken from the engine's member and not from the job, so it must be set
        // before the file is opened. Grey of 12 bits is then described as 16-bit samples.
        m_engine.bitsPerSample = c.bits;
        FileFormatRecord record{};
        ASSERT_EQ(m_engine.OpenOutputFile(j, &record, path("out").c_str(), QV_FILE_TIFF), status::kOk);
        EXPECT_EQ(record.color_mode, c.mode);
        EXPECT_EQ(record.bits_per_pixel, c.bits_per_pixel);
        EXPECT_EQ(record.bits_per_sample, c.bits_per_sample);
        EXPECT_EQ(record.palette_entries, c.palette_entries);
        if (c.palette_entries != 0) {
            ASSERT_NE(record.palette, nullptr);
            // The job keeps its palette as 256 reds, then 256 greens, then 256 blues, while the
            // writer gets entries of four bytes. Colour 0 with 10, 20, 30 in the job therefore
            // reads 30, 20, 10 here.
            const auto* p = static_cast<const uint8_t*>(record.palette);
            if (c.output_color == 2) {
                EXPECT_EQ(p[0], 30);  // blue, green, red, 0
                EXPECT_EQ(p[1], 20);
                EXPECT_EQ(p[2], 10);
            } else {
                // The last entry of a built palette must be white: byte 1020 for the 256 greys,
                // byte 4 for the two entries of line art.
                EXPECT_EQ(p[4 * (c.palette_entries - 1)], 255);
            }
        }
    }
}

TEST_F(OutputFile, ABusModuleRoundsTheWidthDownToFourPixels) {
    bind(true);
    FileFormatRecord record{};
    ASSERT_EQ(m_engine.OpenOutputFile(job(QV_IMAGE_COLOR, 1234, 10), &record, path("w").c_str(), QV_FILE_TIFF),
              status::kOk);
    // 1234 is 308 x 4 + 2, so the last two pixels of each line are dropped; the height is not
    // rounded.
    EXPECT_EQ(record.width, 1232u);
    EXPECT_EQ(record.height, 10u);
    EXPECT_EQ(record.x_resolution, 300u);
    EXPECT_EQ(record.y_resolution, 200u);
}

// An orientation with the expected record size and band positions. A quarter turn swaps width and
// height and makes the bands advance in x instead of y.
struct BandCase {
    const char* name;
    uint32_t orientation;
    uint32_t width, height;     // of the record
    std::vector<int32_t> x, y;  // of the first three bands
};

TEST_F(OutputFile, BandsArePlacedByTheTransform) {
    bind();
    const BandCase cases[] = {
        {"top down", 0, 800, 600, {0, 0, 0}, {0, 20, 40}},
        {"bottom up", 2, 800, 600, {0, 0, 0}, {580, 560, 540}},
        {"quarter turn clockwise", 3, 600, 800, {580, 560, 540}, {0, 0, 0}},
        {"quarter turn back", 4, 600, 800, {0, 20, 40}, {0, 0, 0}},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScanJob j = job(QV_IMAGE_COLOR, 800, 600);
        j.OrientationCode = c.orientation;
        j.BitsPerSample = 8;
        j.SamplesPerPixel = 3;
        j.BytesPerLine = 2400;
        int32_t strip[4] = {0, 0, 800, 20};
        j.FrameRect = strip;
        FileFormatRecord record{};
        ASSERT_EQ(m_engine.OpenOutputFile(j, &record, path("bands").c_str(), QV_FILE_TIFF), status::kOk);
        EXPECT_EQ(record.width, c.width);
        EXPECT_EQ(record.height, c.height);
        FileFormatBand band{};
        bool first = false;
        // Drops the bands of earlier cases, so that indexes 0 to 2 below belong to this one.
        fakes::writer().reset();
        // The job is the same in all three calls, so the advance of the bands rests on state
        // carried from one call to the next; band, record and first must be the same objects each
        // time.
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(m_engine.WriteOutputChunk(j, &band, &record, &first), status::kOk);
        const std::vector<FileFormatBand>& bands = fakes::writer().bands;
        ASSERT_EQ(bands.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(bands[i].left, c.x[i]) << i;
            EXPECT_EQ(bands[i].first_line, c.y[i]) << i;
            EXPECT_EQ(bands[i].bytes, 48000u);
        }
        // Column bands: rows of one 20-pixel segment.
        EXPECT_EQ(bands[0].bytes_per_line, c.orientation >= 3 ? 60u : 2400u);
    }
}

TEST_F(OutputFile, AFileTheWriterRefusesIsDeleted) {
    bind();
    fakes::writer().begin_result = QV_FILEFORMAT_DISK_FULL;
    FileFormatRecord record{};
    const std::string file = path("refused.tif");
    EXPECT_EQ(m_engine.OpenOutputFile(job(QV_IMAGE_COLOR, 64, 48), &record, file.c_str(), QV_FILE_TIFF),
              QV_FILEFORMAT_DISK_FULL);
    // The engine creates the file before it calls the writer, so a refusal at the begin command
    // would leave a file behind unless the engine deletes it.
    EXPECT_EQ(platform::GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(OutputFile, ABMPThatCannotHoldTheSamplesIsLeftOutAlone) {
    bind();
    fakes::writer().begin_result = QV_FILEFORMAT_UNSUPPORTED;
    FileFormatRecord record{};
    const std::string file = path("NeloScan.bmp");
    ScanJob j = job(QV_IMAGE_COLOR, 64, 48);
    j.OutputColor = 4;  // CMYK
    // For a BMP this one refusal becomes kOk, so that the scan goes on. The status alone therefore
    // does not tell a caller that the file exists.
    EXPECT_EQ(m_engine.OpenOutputFile(j, &record, file.c_str(), QV_FILE_BMP), status::kOk);
    EXPECT_EQ(platform::GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);
    // Any other format refused the same way ends the frame.
    EXPECT_EQ(m_engine.OpenOutputFile(j, &record, path("x.tif").c_str(), QV_FILE_TIFF), QV_FILEFORMAT_UNSUPPORTED);
}

TEST_F(OutputFile, AFileThatCannotBeCreatedEndsTheFrame) {
    bind();
    FileFormatRecord record{};
    EXPECT_EQ(m_engine.OpenOutputFile(job(QV_IMAGE_COLOR, 64, 48), &record, path("no/such/dir/x.tif").c_str(),
                                      QV_FILE_TIFF),
              QV_FILEFORMAT_CREATE_FAILED);
    // Creation fails before the writer is involved, so it must not have received even a begin
    // command.
    EXPECT_TRUE(fakes::writer().commands.empty());
}

}  // namespace

namespace {

TEST_F(OutputFile, AProofReadsTheFramesRowsFromThePreviewImage) {
    bind();
    fakes::register_image_library();
    // A 500-pixel-wide preview of 60 rows, every byte telling its offset.
    const uint32_t width = 500, rows = 60;
    // The file has 16 bytes before the pixels, the first two being the width with the low byte
    // first: 500 is stored as 0xF4, 0x01. With 60 rows of 1500 bytes it comes to 90016 bytes.
    std::string raw(16 + size_t{width} * 3 * rows, '\0');
    raw[0] = static_cast<char>(width & 0xFF);
    raw[1] = static_cast<char>(width >> 8);
    // Neighbouring bytes differ by 1 or 2, and the pattern repeats only after 2048 bytes, more
    // than one row, so a read from a wrong column or row does not match.
    for (size_t i = 16; i < raw.size(); ++i)
        raw[i] = static_cast<char>((i * 13) >> 3);
    ASSERT_TRUE(m_folder.write_scratch_file("preview.raw", raw));
    const std::string raw_path = path("preview.raw");
    fakes::dsp().strip.assign(4 * 30 * 3, 0);  // four rows of 30 pixels
    fakes::dsp().out_width = 30;
    fakes::dsp().out_lines = 2;
    fakes::dsp().out_bytes_per_line = 90;
    // No scanner is chosen in this test, so the capabilities are filled in by hand, as is the
    // device further down.
    m_engine.capabilities.InquiryByte115 = 1;
    m_engine.capabilities.MaxOpticalResX = 1;
    m_engine.capabilities.MaxOpticalResY = 1;
    ScanBatchEntry e;
    std::memset(&e, 0, sizeof e);
    e.Job.ImageKind = QV_IMAGE_COLOR;
    e.Job.OutputColor = 1;
    e.Job.RectDpi = 100;  // the preview's resolution
    e.Job.ScaleX = e.Job.ScaleY = 100;
    // The job holds only the pointer, so raw_path has to live until ScanProof returns.
    e.Job.RawFilePath = const_cast<char*>(raw_path.c_str());
    // Columns 10 to 40, rows 20 to 22 of the preview.
    const int32_t rect[4] = {10, 20, 40, 22};
    std::memcpy(e.FrameRect, rect, sizeof rect);
    e.FileType = QV_FILE_TIFF;
    std::snprintf(e.OutputPath, sizeof e.OutputPath, "%s", path("proof.tif").c_str());
    // The engine object needs a device for the proof.
    m_engine.device = std::make_unique<engine::GenericScannerDevice>();
    ASSERT_EQ(m_engine.ScanProof(&e), status::kOk);
    // Two rows of 28 pixels (30 rounded down to four), the first from byte
    // 16 + 30 + 20 x 1500.
    const std::vector<uint8_t>& strip = fakes::dsp().strip;
    // The rows lie 84 bytes apart, 28 x 3, and not the 90 bytes of the unrounded width. The first
    // starts at byte 30046 of the file, the second 1500 bytes later.
    for (size_t k = 0; k < 2; ++k)
        for (size_t i = 0; i < 84; ++i)
            ASSERT_EQ(strip[k * 84 + i], static_cast<uint8_t>(raw[16 + 30 + (20 + k) * 1500 + i])) << k << " " << i;
    EXPECT_EQ(fakes::writer().commands.front(), FILEFORMAT_BEGIN);
    EXPECT_EQ(fakes::writer().commands.back(), FILEFORMAT_END);
    // Both rows fit the strip: one strip processed, one band written.
    EXPECT_EQ(fakes::writer().bands.size(), 1u);
}

}  // namespace

// Palette scans from the simulated scanner through the real engine, image
// library and writer: the memory transfer of the strips with the source's
// palette, written by the host, and the jobs scanned to TIFF and BMP files
// by the engine with the frame's own palette. Pillow reads every file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "interfaces/engine.h"
#include "interfaces/file_format.h"
#include "platform/ui/message_queue.h"
#include "platform/win/clock.h"
#include "platform/win/memory.h"
#include "real_engine_fixture.h"

namespace twain_test {
namespace {

// Two by one and a half inches, an inch in from the bed's corner, scanned at
// 75 dpi: 148 pixels (a multiple of 4) of 112 lines. The preview, at 50 dpi,
// covers the bed from its corner to beyond the frame, as the palette is
// taken from the frame's part of it.
constexpr RECT kArea{1200, 1200, 1200 + 2400, 1200 + 1800};
constexpr RECT kPreviewArea{0, 0, 1200 + 3000, 1200 + 2400};
constexpr int kPreviewDpi = 50;
constexpr int kResolutionId75Dpi = 6303;
constexpr int kScanDpi = 75;
constexpr int kFormatTiff = 1;
constexpr int kFormatBmp = 0;  // every id without a format of its own
constexpr uint64_t kScanMs = 120000;
// The mean difference per sample a palette leaves; indices of another
// frame or another palette leave more than twice as much.
constexpr double kPaletteError = 16.0;

// A file as Pillow reads it: a palette image's 256 entries and indices, or
// an RGB image's samples in place of the indices.
struct PillowImage {
    std::string mode;
    int width = 0;
    int height = 0;
    std::vector<int> palette;  // 768 values: red, green, blue of each entry
    std::vector<int> indices;
};

// An empty mode when the file could not be read.
PillowImage read_with_pillow(const std::string& path) {
    const std::string command =
        "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
        "print(im.mode, im.size[0], im.size[1]); p = im.getpalette() or []; "
        "print(' '.join(map(str, (p + [0] * 768)[:768]))); "
        "print(' '.join(map(str, im.tobytes())))\" '" +
        path + "' 2>/dev/null";
    PillowImage image;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return image;
    std::string text;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    ::pclose(pipe);
    std::istringstream lines(text);
    std::string header, palette, indices;
    std::getline(lines, header);
    std::getline(lines, palette);
    std::getline(lines, indices);
    std::istringstream(header) >> image.mode >> image.width >> image.height;
    std::istringstream palette_values(palette);
    for (int v = 0; palette_values >> v;)
        image.palette.push_back(v);
    std::istringstream index_values(indices);
    for (int v = 0; index_values >> v;)
        image.indices.push_back(v);
    return image;
}

// The fixed palette: entry 36a + 6b + c is (255 - 51a, 255 - 51b, 255 - 51c).
std::vector<int> colour_cube() {
    std::vector<int> rgb;
    for (int i = 0; i < 216; ++i)
        for (int level : {i / 36, i / 6 % 6, i % 6})
            rgb.push_back(255 - 51 * level);
    return rgb;
}

// How far the palette image, its indices looked up in its palette, lies
// from the same frame scanned in colour: the mean difference per sample.
double mean_distance(const PillowImage& image, const PillowImage& colour) {
    if (image.indices.size() * 3 != colour.indices.size() || image.palette.size() != 768)
        return 1e9;
    double total = 0;
    for (size_t i = 0; i < image.indices.size(); ++i)
        for (size_t c = 0; c < 3; ++c)
            total += std::abs(image.palette[static_cast<size_t>(image.indices[i]) * 3 + c] - colour.indices[3 * i + c]);
    return total / static_cast<double>(colour.indices.size());
}

void use_fixed_palette(ScanBatchEntry& entry) {
    if (entry.Job.OutputColor == 2)
        entry.Job.OutputColor = 3;
}

struct Strips {
    TW_IMAGEINFO info{};
    TW_PALETTE8 palette{};
    std::vector<uint8_t> indices;
};

class RealPaletteScan : public RealEngineSource, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        if (::access("/usr/bin/python3", X_OK) != 0)
            GTEST_SKIP() << "Debian's /usr/bin/python3 with python3-pil is needed";
        RealEngineSource::SetUp();
        const bool fixed = GetParam() == 3;
        // The data source asks the image library for the adaptive palette
        // only (output 2); the fixed one (output 3), which the library also
        // knows, is asked for by a front on the engine.
        SetUpWith(kScsiSimulator, [&] { return !fixed || m_front.install(m_folder->path(), &use_fixed_palette); });
        ASSERT_TRUE(Preview(kPreviewArea, kPreviewDpi));
        Job().SetScanRect(kArea.left, kArea.top, kArea.right, kArea.bottom);
        Job().SetScanMode(job_ids::kMode256Colors);
        Job().SetResolutionId(kResolutionId75Dpi);
    }

    // One image by memory transfer, every strip placed by its offsets.
    void ReceiveByMemory(Strips& out) {
        ASSERT_EQ(Enable(0), TWRC_SUCCESS);
        ASSERT_TRUE(platform::run_until([&] { return Source().GetState() == twain::kStateXferReady; },
                                        platform::Clock::now_ms() + kScanMs));
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &out.info), TWRC_SUCCESS);
        ASSERT_EQ(Call(DG_IMAGE, DAT_PALETTE8, MSG_GET, &out.palette), TWRC_SUCCESS);
        const uint32_t row = static_cast<uint32_t>(out.info.ImageWidth);
        out.indices.assign(static_cast<size_t>(row) * static_cast<size_t>(out.info.ImageLength), 0);
        std::vector<uint8_t> buffer(65536);
        for (int n = 0; n < 10000; ++n) {
            TW_IMAGEMEMXFER strip{};
            strip.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
            strip.Memory.Length = static_cast<TW_UINT32>(buffer.size());
            strip.Memory.TheMem = buffer.data();
            const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
            ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) << "strip " << n << " answered " << rc;
            // Copies: the record is packed, its fields may lie unaligned.
            const TW_UINT32 bytes_per_row = strip.BytesPerRow, rows = strip.Rows, first = strip.YOffset;
            ASSERT_EQ(bytes_per_row, row);
            ASSERT_LE(first + rows, static_cast<TW_UINT32>(out.info.ImageLength));
            std::copy_n(buffer.begin(), static_cast<size_t>(rows) * row, out.indices.begin() + static_cast<long>(first) * row);
            if (rc == TWRC_XFERDONE)
                break;
        }
        TW_PENDINGXFERS pending{};
        EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
        const TW_UINT16 count = pending.Count;
        EXPECT_EQ(count, 0);
        TW_USERINTERFACE ui{};
        EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
        ASSERT_TRUE(platform::run_until([&] { return !Control().IsScanning(); },
                                        platform::Clock::now_ms() + kScanMs));
    }

    // What a host does with them: the strips as a palette image through the
    // writer, with the palette the source described in a block of its own.
    void WriteAsHost(const Strips& strips, uint16_t format, const std::string& path) {
        HMODULE writer = platform::LoadLibraryA("QVFileFormat.dll");
        ASSERT_NE(writer, nullptr);
        auto entry = reinterpret_cast<FileFormatProc>(platform::GetProcAddress(writer, "FileFormat"));
        ASSERT_NE(entry, nullptr);
        HGLOBAL palette = platform::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4 * 256);
        auto* quad = static_cast<uint8_t*>(platform::GlobalLock(palette));
        for (int i = 0; i < strips.palette.NumColors; ++i) {
            quad[4 * i] = strips.palette.Colors[i].Channel3;  // blue
            quad[4 * i + 1] = strips.palette.Colors[i].Channel2;
            quad[4 * i + 2] = strips.palette.Colors[i].Channel1;
        }
        platform::GlobalUnlock(palette);
        FileFormatRecord record{};
        record.format = format;
        record.width = static_cast<uint32_t>(strips.info.ImageWidth);
        record.height = static_cast<uint32_t>(strips.info.ImageLength);
        record.color_mode = FILEFORMAT_PALETTE;
        record.bits_per_pixel = 8;
        record.bits_per_sample = 8;
        record.x_resolution = record.y_resolution = kScanDpi;
        record.palette_entries = strips.palette.NumColors;
        record.palette = palette;
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        std::vector<uint8_t> bytes = strips.indices;
        FileFormatBand band{0, 0, static_cast<uint32_t>(bytes.size()), record.width, FILEFORMAT_BAND_APPEND,
                            bytes.data()};
        EXPECT_EQ(entry(FILEFORMAT_BEGIN, fd, &record), 0);
        EXPECT_EQ(entry(FILEFORMAT_WRITE_BAND, fd, &band), 0);
        EXPECT_EQ(entry(FILEFORMAT_END, fd, &band), 0);
        ::close(fd);
        EXPECT_EQ(platform::GlobalFree(palette), nullptr);
        platform::FreeLibrary(writer);
    }

    // The job scanned to a file of the format by the engine.
    void ScanToFile(int format, const std::string& name) {
        Job().SetScanToFile(1);
        Job().SetJobPath(m_folder->scratch_path());
        Job().SetJobName(name);
        Job().SetFileFormat(format, 0);
        ASSERT_EQ(Control().StartScan(), 1);
        ASSERT_TRUE(platform::run_until([&] { return !Control().IsScanning(); },
                                        platform::Clock::now_ms() + kScanMs));
        EXPECT_EQ(Control().GetErrorCode(), 0);
    }

    EngineFront m_front;
};

TEST_P(RealPaletteScan, MemoryTransferAndScansToFilesCarryTheFramesIndices) {
    Strips strips;
    ReceiveByMemory(strips);
    ASSERT_FALSE(HasFatalFailure());
    const int width = strips.info.ImageWidth, height = strips.info.ImageLength;
    const int pixel_type = strips.info.PixelType, bits = strips.info.BitsPerPixel;
    const int colours = strips.palette.NumColors;
    EXPECT_EQ(pixel_type, TWPT_PALETTE);
    EXPECT_EQ(bits, 8);
    ASSERT_EQ(colours, 256);
    std::vector<int> described;
    for (const TW_ELEMENT8& colour : strips.palette.Colors)
        for (int value : {colour.Channel1, colour.Channel2, colour.Channel3})
            described.push_back(value);

    // The host's files: the source's palette and the strips' indices.
    for (const auto& [format, name] : {std::pair<uint16_t, const char*>{FILEFORMAT_TIFF, "host.tif"},
                                       std::pair<uint16_t, const char*>{FILEFORMAT_BMP, "host.bmp"}}) {
        SCOPED_TRACE(name);
        WriteAsHost(strips, format, m_folder->scratch_path() + name);
        const PillowImage image = read_with_pillow(m_folder->scratch_path() + name);
        EXPECT_EQ(image.mode, "P");
        EXPECT_EQ(image.width, width);
        EXPECT_EQ(image.height, height);
        EXPECT_EQ(image.palette, described);
        EXPECT_EQ(image.indices, std::vector<int>(strips.indices.begin(), strips.indices.end()));
    }

    // The engine's files: the frame's palette, and the indices the memory
    // transfer carried, which that palette turns into the frame's colours.
    Job().SetScanMode(job_ids::kModeRgb);
    ScanToFile(kFormatTiff, "colour.tif");
    const PillowImage colour = read_with_pillow(m_folder->scratch_path() + "colour.tif");
    ASSERT_EQ(colour.mode, "RGB");
    Job().SetScanMode(job_ids::kMode256Colors);
    std::vector<int> cube = colour_cube();
    cube.resize(768, 0);
    std::vector<int> first_palette;
    for (const auto& [format, name] : {std::pair<int, const char*>{kFormatTiff, "job.tif"},
                                       std::pair<int, const char*>{kFormatBmp, "job.bmp"}}) {
        SCOPED_TRACE(name);
        ScanToFile(format, name);
        const PillowImage image = read_with_pillow(m_folder->scratch_path() + name);
        EXPECT_EQ(image.mode, "P");
        EXPECT_EQ(image.width, width);
        EXPECT_EQ(image.height, height);
        EXPECT_EQ(image.indices, std::vector<int>(strips.indices.begin(), strips.indices.end()));
        if (GetParam() == 3)
            EXPECT_EQ(image.palette, cube);
        if (first_palette.empty())
            first_palette = image.palette;
        EXPECT_EQ(image.palette, first_palette) << "one frame, one palette";
        // The adaptive palette stands for the preview's colours, before the
        // tone tables that shape the scan, so neither palette is exact.
        EXPECT_LT(mean_distance(image, colour), kPaletteError);
    }
}

INSTANTIATE_TEST_SUITE_P(AdaptiveAndFixed, RealPaletteScan, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 2 ? std::string("Adaptive") : std::string("Fixed");
                         });

}  // namespace
}  // namespace twain_test

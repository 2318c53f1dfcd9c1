// Colour reduction of strips: the nearest-entry search, the dithering
// across strip borders, palette scans that give the same bytes in strips
// of any height, and palette files that Pillow reads back.
#include "imaging/colour_reduction.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include "imaging/library_state.h"
#include "imaging/palette.h"
#include "interfaces/file_format.h"
#include "interfaces/status.h"
#include "platform/icm/icm_hooks.h"
#include "platform/win/memory.h"
#include "support/fileformat/session_table.h"
#include "tests/imaging/colour_fixture.h"

namespace {

using namespace colour_test;

// The palette is stored as three planes of 256 bytes, reds, greens and blues, so entry 5 has its
// colour at bytes 5, 261 and 517. A list of more than 256 entries would run from one plane into
// the next. Slots past the list are zeroed and read as black, so each test also gives begin() the
// number of entries.
std::unique_ptr<ScanJob> palette_job(const std::vector<imaging::PaletteEntry>& entries) {
    auto job = imaging_test::reset_job();
    std::memset(job->Palette, 0, sizeof job->Palette);
    for (size_t i = 0; i < entries.size(); ++i) {
        job->Palette[i] = entries[i].red;
        job->Palette[256 + i] = entries[i].green;
        job->Palette[512 + i] = entries[i].blue;
    }
    return job;
}

TEST(ColourReduction, NearestEntryRules) {
    // Entry 0 is within 4 of the key's colour (576 in 8.8 units): taken
    // although entry 2 is nearer. Entries 1 and 3 lie at the same distance from (0, 99, 0): the
    // lower wins.
    auto job = palette_job({{66, 132, 204}, {0, 90, 0}, {66, 132, 206}, {0, 108, 0}});
    imaging::ColourReduction reduction;
    reduction.begin(false, 4);
    // The key keeps five bits a channel: blue 200 becomes 25, and 25 x 2112 = 52800 is 206.25 in
    // 8.8 units. Entry 0 is 2.25 away (576 / 256) and entry 2 only 0.25, so a search that ran to
    // the end for the true minimum would return 2 here.
    EXPECT_EQ(reduction.NearestPaletteIndex(*job, imaging::colour_key(66, 132, 200)), 0);
    // Key of (0, 99, 0) is green 12: 12 x 2112 = 25344, 99 x 256 = 25344.
    EXPECT_EQ(reduction.NearestPaletteIndex(*job, imaging::colour_key(0, 99, 0)), 1);
}

// The mapping writes each pixel's nearest palette colour in place: the
// colour of the index the scan's own mapping picks for it.
TEST(ColourReduction, ColourMappingWritesThePaletteColours) {
    auto job = palette_job({{200, 40, 40}, {10, 220, 30}, {0, 0, 0}, {255, 255, 255}});
    job->Width = 3;
    job->Lines = 2;
    job->StripLines = 2;
    job->LinesDone = 0;
    // Five of the pixels lie close to an entry. Grey 128 does not: it goes to (200, 40, 40), which
    // is nearer than the green, black or white entry whether the channel differences are summed or
    // squared.
    const std::vector<uint8_t> pixels = {201, 41, 42, 12, 218, 29, 3, 2, 1, 250, 250, 250, 128, 128, 128, 90, 200, 20};
    std::vector<uint8_t> strip = pixels;
    strip.push_back(0xEE);  // past the strip: never written
    imaging::ColourReduction reduction;
    reduction.begin(false, 4);
    ASSERT_EQ(reduction.map_strip_to_colours(*job, strip.data()), status::kOk);
    EXPECT_EQ(strip, (std::vector<uint8_t>{200, 40, 40, 10, 220, 30, 0, 0, 0, 255, 255, 255, 200, 40, 40, 10, 220,
                                           30, 0xEE}));

    // A second object reduces the same pixels to indices. It works in place too, but packs one
    // byte a pixel at the front of the strip, so pixel i is read at byte i here and at byte 3 * i
    // in the mapped strip.
    std::vector<uint8_t> indices = pixels;
    imaging::ColourReduction scan;
    scan.begin(false, 4);
    ASSERT_EQ(scan.ReduceStripColours(*job, indices.data()), status::kOk);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(strip[3 * i], job->Palette[indices[i]]);
        EXPECT_EQ(strip[3 * i + 1], job->Palette[256 + indices[i]]);
        EXPECT_EQ(strip[3 * i + 2], job->Palette[512 + indices[i]]);
    }
}

// Pure white and black must come out without dither noise. The cube's index is 36 x r + 6 x g + b
// with steps of (255 - v) / 43, so 255 gives 0 and 0 gives 5 for each channel: 180 + 30 + 5 = 215.
TEST(ColourReduction, FixedPaletteWhiteAndBlackAreExact) {
    auto job = palette_job(imaging::MakeFixedPalette());
    job->Width = 9;
    job->Lines = 2;
    job->StripLines = 2;
    job->LinesDone = 0;
    for (uint8_t v : {uint8_t{255}, uint8_t{0}}) {
        // A new object for each colour, so that no error left from white can reach the black
        // strip.
        imaging::ColourReduction reduction;
        reduction.begin(true, 216);
        std::vector<uint8_t> strip(9 * 2 * 3, v);
        ASSERT_EQ(reduction.ReduceStripColours(*job, strip.data()), status::kOk);
        for (int i = 0; i < 18; ++i)
            ASSERT_EQ(strip[i], v == 255 ? 0 : 215) << i;
        EXPECT_FALSE(reduction.holds_error_lines());  // the strip completed the image
    }
}

// Reduces an image in strips and joins the index lines. One reduction object serves all the
// strips, since it carries the dithering error from the last line of one strip into the first line
// of the next.
std::vector<uint8_t> dither(int lines_per_strip, int width, int lines, const std::vector<uint8_t>& rgb) {
    auto job = palette_job(imaging::MakeFixedPalette());
    job->Width = static_cast<uint32_t>(width);
    job->Lines = lines;
    imaging::ColourReduction reduction;
    reduction.begin(true, 216);
    std::vector<uint8_t> out;
    for (int done = 0; done < lines; done += lines_per_strip) {
        const int n = std::min(lines_per_strip, lines - done);
        // The strip is a copy because the reduction overwrites it: the first n x width bytes
        // become indices, and the rest is not used.
        std::vector<uint8_t> strip(rgb.begin() + static_cast<ptrdiff_t>(done) * width * 3,
                                   rgb.begin() + static_cast<ptrdiff_t>(done + n) * width * 3);
        // The position has to be set before each call. The strip for which LinesDone + StripLines
        // reaches Lines completes the image, and the error lines are dropped after it.
        job->LinesDone = done;
        job->StripLines = n;
        EXPECT_EQ(reduction.ReduceStripColours(*job, strip.data()), status::kOk);
        out.insert(out.end(), strip.begin(), strip.begin() + static_cast<ptrdiff_t>(n) * width);
    }
    return out;
}

TEST(ColourReduction, DitheringRunsOnAcrossStripBorders) {
    const int width = 11, lines = 12;
    std::vector<uint8_t> uniform(static_cast<size_t>(width) * lines * 3);
    for (size_t i = 0; i < uniform.size(); i += 3) {
        uniform[i] = 100;
        uniform[i + 1] = 150;
        uniform[i + 2] = 30;
    }
    const std::vector<uint8_t> whole = dither(lines, width, lines, uniform);
    // Not one colour: the error spreads.
    EXPECT_NE(std::count(whole.begin(), whole.end(), whole[0]), static_cast<ptrdiff_t>(whole.size()));
    // Strips of 5 leave a last strip of 2 lines and strips of 7 one of 5, so short final strips
    // are covered as well. With strips of 1 every line border is a strip border.
    for (int per : {1, 5, 7}) {
        SCOPED_TRACE(per);
        EXPECT_EQ(dither(per, width, lines, uniform), whole);
    }
    // The first pixel: a = v exactly, so the index is the cube's q of each.
    EXPECT_EQ(whole[0], 36 * ((255 - 100) / 43) + 6 * ((255 - 150) / 43) + (255 - 30) / 43);
}

// Runs whole palette scans, in which the palette is made from a preview file before the raw lines
// are reduced. write_preview() has to come before scan(), as it fills both the file and the raw
// lines. The library state is reset on both sides of a test so that nothing carries over to the
// next one.
class PaletteScan : public testing::Test {
protected:
    void SetUp() override {
        imaging::reset_library_for_tests();
        platform::reset_icm_for_tests();
    }
    void TearDown() override { imaging::reset_library_for_tests(); }

    // A preview of the frame (at the scan's own resolution, so preview
    // pixels are the scan's) and the scan's raw lines.
    ScanRun scan(uint32_t space, int lines_per_strip, bool match = false) {
        auto job = colour_job(kWidth, kLines, m_rect);
        job->ColorSpace = space;
        // The job holds a plain char pointer into the fixture's path string, which outlives the
        // job.
        job->RawFilePath = const_cast<char*>(m_preview.path().c_str());
        if (match) {
            job->ColorMatch = 1;
            std::strcpy(job->SourceProfile, kScanner);
            std::strcpy(job->TargetProfile, kTarget);
        }
        return run_scan(*job, kWidth, kLines, m_raw, kWidth * 3, lines_per_strip);
    }
    void write_preview(const std::vector<uint8_t>& pixels) {
        // The same pixels serve as preview and as scan, so the palette is built from exactly the
        // colours that are mapped to it later.
        m_raw = pixels;
        write_raw_preview(m_preview.path(), kWidth, kLines, pixels);
    }
    static constexpr int kWidth = 20;
    static constexpr int kLines = 70;
    ColourFolder m_folder;
    imaging_test::TempFile m_preview{"preview.raw"};
    std::vector<uint8_t> m_raw;
    int32_t m_rect[4];
};

// Many colours but few keys: a smooth field of 300 or so 5-bit colours.
std::vector<uint8_t> field(int width, int lines) {
    // No channel wraps at 20 x 70: red ends at 12 x 19 = 228, green at 3 x 69 + 19 = 226, and blue
    // falls to 255 - 207 = 48.
    std::vector<uint8_t> px;
    for (int y = 0; y < lines; ++y)
        for (int x = 0; x < width; ++x)
            px.insert(px.end(), {static_cast<uint8_t>(12 * x), static_cast<uint8_t>(3 * y + x),
                                 static_cast<uint8_t>(255 - 3 * y)});
    return px;
}

// The palette must not depend on the strip height either, so it is compared along with the
// indices. Of the heights tried, 7 divides the 70 lines evenly, while 64 leaves a last strip of 6.
TEST_F(PaletteScan, StripsOfAnyHeightGiveTheSameBytes) {
    write_preview(field(kWidth, kLines));
    for (uint32_t space : {2u, 3u}) {
        SCOPED_TRACE(space);
        const ScanRun whole = scan(space, kLines);
        ASSERT_EQ(whole.begin, 0);
        EXPECT_EQ(whole.samples, 1);
        EXPECT_EQ(whole.bytes_per_line, kWidth);
        ASSERT_EQ(whole.bytes.size(), static_cast<size_t>(kWidth) * kLines);
        for (int per : {1, 7, 64}) {
            SCOPED_TRACE(per);
            const ScanRun run = scan(space, per);
            EXPECT_EQ(run.bytes, whole.bytes);
            EXPECT_EQ(std::memcmp(run.palette, whole.palette, sizeof run.palette), 0);
        }
        if (space == 2) {
            EXPECT_EQ(whole.palette[255], 0);  // 255 entries: the last is left alone
        }
    }
}

TEST_F(PaletteScan, ThePalettePassUsesTheScansOwnTransforms) {
    // Three colours, red most frequent. Matched by a fake engine that swaps
    // red and blue, the palette starts with blue: the preview pixels were
    // matched with the scan's transforms, made before the palette.
    std::vector<uint8_t> px;
    for (int i = 0; i < kWidth * kLines; ++i) {
        // Every run of seven pixels has four red, two green and one blue, so the 1400 pixels hold
        // 800, 400 and 200. The clear order of frequency fixes which colour becomes entry 0.
        const int pick = i % 7 < 4 ? 0 : (i % 7 < 6 ? 1 : 2);
        const uint8_t colours[3][3] = {{248, 0, 0}, {0, 248, 0}, {0, 0, 120}};
        px.insert(px.end(), colours[pick], colours[pick] + 3);
    }
    write_preview(px);
    platform::set_icm_engine(platform::IcmEngine::SwapChannels);
    // Strips of 9 lines leave 7 for the last one, so the matching also runs on a short strip.
    const ScanRun run = scan(2, 9, true);
    ASSERT_EQ(run.begin, 0);
    EXPECT_EQ(run.palette[0], 0);          // red of entry 0
    EXPECT_EQ(run.palette[512 + 0], 255);  // blue of entry 0: 248 is 5-bit 31
    // This stops the test if no transform was made at all; the next check then shows that the
    // palette pass did not add one of its own.
    ASSERT_FALSE(platform::icm_chains().empty());
    EXPECT_EQ(platform::icm_chains().size(), 1u);  // the scan's output transform only
    // Every strip was matched too: red pixels map to the blue entry 0.
    EXPECT_EQ(run.bytes[0], 0);
}

TEST_F(PaletteScan, APreviewFileShorterThanItsHeaderIsRefused) {
    write_preview(field(kWidth, kLines));
    std::vector<uint8_t> bytes = imaging_test::read_file(m_preview.path());
    // One missing byte is enough to fail. Only the file is cut, as m_raw keeps all its lines, so
    // the refusal comes from the preview and is reported when the scan begins.
    bytes.resize(bytes.size() - 1);
    imaging_test::write_file(m_preview.path(), bytes);
    EXPECT_EQ(scan(2, 7).begin, status::kError);
}

std::string pillow(const std::string& path) {
    // Prints three lines: mode and size, the palette as 768 numbers, and the pixels. Error output
    // is merged in, so a Python traceback shows up in the failed comparison.
    const std::string command = "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                                "print(im.mode, im.size[0], im.size[1]); print(' '.join(map(str, im.getpalette()[:768]))); "
                                "print(' '.join(map(str, im.getdata())))\" '" + path + "' 2>&1";
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    // An empty result never equals the expected text, so a failed start fails the test.
    if (!p)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    pclose(p);
    return out;
}

TEST_F(PaletteScan, PaletteFilesOpenInPillowWithThePaletteAndTheIndices) {
    if (::access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "Debian's Python is not available";
    write_preview(field(kWidth, kLines));
    for (uint32_t space : {2u, 3u}) {
        SCOPED_TRACE(space);
        const ScanRun run = scan(space, 7);
        ASSERT_EQ(run.begin, 0);
        const int entries = space == 2 ? 255 : 216;
        // The file writer takes the palette as a memory handle with four bytes an entry: blue,
        // green, red and a fourth that stays zero from GMEM_ZEROINIT. The scan's three planes are
        // therefore interleaved and their order reversed.
        HGLOBAL palette = platform::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4 * 256);
        auto* quad = static_cast<uint8_t*>(platform::GlobalLock(palette));
        for (int i = 0; i < 256; ++i) {
            quad[4 * i] = run.palette[512 + i];  // blue
            quad[4 * i + 1] = run.palette[256 + i];
            quad[4 * i + 2] = run.palette[i];
        }
        platform::GlobalUnlock(palette);
        imaging_test::TempFile file("palette.tif");
        FileFormatRecord record{};
        record.format = FILEFORMAT_TIFF;
        record.width = static_cast<uint32_t>(run.width);
        record.height = static_cast<uint32_t>(run.lines);
        record.color_mode = FILEFORMAT_PALETTE;
        record.bits_per_pixel = 8;
        record.bits_per_sample = 8;
        record.x_resolution = record.y_resolution = 600;
        record.palette_entries = 256;
        record.palette = palette;
        const int fd = ::open(file.path().c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(fileformat::file_format_command(FILEFORMAT_BEGIN, fd, &record), 0);
        // The band takes a writable pointer and the run is const, so the indices are copied.
        std::vector<uint8_t> bytes = run.bytes;
        FileFormatBand band{0, 0, static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(run.width),
                            FILEFORMAT_BAND_APPEND, bytes.data()};
        ASSERT_EQ(fileformat::file_format_command(FILEFORMAT_WRITE_BAND, fd, &band), 0);
        ASSERT_EQ(fileformat::file_format_command(FILEFORMAT_END, fd, &record), 0);
        ::close(fd);
        // The record still holds this handle when it is passed to the end command, so the palette
        // is freed only after that.
        platform::GlobalFree(palette);

        std::string want = "P " + std::to_string(run.width) + " " + std::to_string(run.lines) + "\n";
        // Rebuilds Pillow's output from the scan's planes, entry by entry as red, green, blue. The
        // separators must match print(' '.join(...)) exactly: a space between numbers and a
        // newline after the last one.
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c)
                want += std::to_string(run.palette[256 * c + i]) + (i == 255 && c == 2 ? "\n" : " ");
        for (size_t i = 0; i < run.bytes.size(); ++i)
            want += std::to_string(run.bytes[i]) + (i + 1 == run.bytes.size() ? "\n" : " ");
        EXPECT_EQ(pillow(file.path()), want);
        EXPECT_GT(entries, 0);
    }
}

}  // namespace

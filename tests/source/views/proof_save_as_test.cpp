// The proof's Save As: what the dialog opens on for a job copy, the path
// split, the tone reset, the writer's record and band as tables; the dialog
// run and answered inside its loop with the current job left as it was;
// the real writer's files read back by Pillow, and each failure's message
// with the failed file gone.
#include "source/views/proof_save_as.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

#include "pillow_oracle.h"
#include "platform/win/library.h"
#include "platform/win/memory.h"
#include "platform/win/responder.h"
#include "platform/win/temp_system_folder.h"
#include "source/dialogs/file_child_template.h"
#include "source/dialogs/file_option_dialog.h"
#include "source/jobs/image_buffer.h"
#include "source/jobs/job.h"
#include "source/twain/protocol/host_kind.h"
#include "source/twain/text/text_ids.h"
#include "source/twain/text/text_table.h"
#include "tests/file_dialog_steps.h"

namespace views_test {
namespace {

using proof_save::OperatorModes;

constexpr int kLineArt = 32831;
constexpr int kRgb = 32826;
constexpr int kGrey = 32830;
constexpr int kColorToGrey = 32832;
constexpr int k256Colors = 6247;
constexpr int kCmyk = 32827;
constexpr int kLab = 32829;

std::unique_ptr<CJob> job_of(int mode, int format, int jpeg_option, const std::string& folder,
                             const std::string& name) {
    auto job = std::make_unique<CJob>();
    job->SetScanMode(mode);
    job->SetFileFormat(format, jpeg_option);
    job->SetJobPath(folder);
    job->SetJobName(name);
    return job;
}

// A processed RGB image of width × height at dpi, a gradient so each line
// differs.
std::unique_ptr<CImageBuffer> rgb_image(int width, int height, int dpi) {
    BufferFileHeader header = buffer_file::empty_header();
    header.pixel_type = buffer_file::kRgb;
    header.bits_per_sample = 8;
    header.origin_unit = 1200;
    header.bytes_per_line = width * 3;
    header.lines = height;
    header.x_dpi = header.y_dpi = dpi;
    auto image = std::make_unique<CImageBuffer>();
    if (!image->Create(header))
        return nullptr;
    std::vector<uint8_t> line(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red runs from 0 at the left edge to 255 at the right: 37 pixels wide, x = 18 gives
            // 18 * 255 / 36 = 127. The lower bound of 1 keeps an image one pixel wide or high from
            // dividing by zero.
            line[x * 3] = static_cast<uint8_t>(x * 255 / std::max(width - 1, 1));
            line[x * 3 + 1] = static_cast<uint8_t>(y * 255 / std::max(height - 1, 1));
            line[x * 3 + 2] = 128;
        }
        image->WriteLine(y, line.data(), static_cast<int>(line.size()));
    }
    return image;
}

std::string window_text(HWND hwnd) {
    // Starts empty, so a window without text gives an empty string; text beyond 255 characters is
    // cut.
    char text[256] = "";
    platform::GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Clears the state that outlives a single dialog, before and after each test: scripted answers and
// their records, queued dialog paths, the remembered save folder, the host kind and the shared
// texts. Without this a folder remembered by one test would change where the next test's dialog
// opens. A test that expects a message has to add its text to the table itself. Each test gets its
// own m_folder, because the framework builds a new fixture object for every test.
class ProofSaveAs : public testing::Test {
protected:
    void SetUp() override {
        platform::responder_clear();
        platform::file_dialog_clear_paths();
        proof_save::ResetLastSaveFolder();
        QFileOptionDialog::SetHostKindForTests(twain::kHostOther);
        text::shared_text_table().clear();
    }
    void TearDown() override {
        proof_save::ResetLastSaveFolder();
        QFileOptionDialog::SetHostKindForTests(-1);
        platform::responder_clear();
        platform::file_dialog_clear_paths();
        text::shared_text_table().clear();
    }
    platform::TempSystemFolder m_folder;
};

TEST_F(ProofSaveAs, TheDialogOpensOnTheCopysFormatsFolderNameAndQuality) {
    struct Case {
        const char* what;
        int mode, format, jpeg;
        const char* folder;
        const char* last_folder;  // of an earlier Save As; empty: none
        const char* filter;
        int preselected;
        const char* initial_folder;
        int quality;
    };
    // preselected is a position in the filter, not the format number: format 3 is Photoshop, which
    // stands at position 1 in the CMYK list. A format the list lacks gives position 0. The quality
    // is held to 1 to 5, so 0 becomes 1 and 9 becomes 5. A folder without a closing separator
    // gains one, and an empty folder becomes the root.
    const Case cases[] = {
        {"line art in the table's order", kLineArt, 2, 3, "/scans/", "",
         "Bitmap (*.BMP)|*.bmp|TIFF (*.TIF)|*.tif|PCX (*.PCX)|*.pcx|Photoshop 2.5 (*.PSD)|*.psd|", 2, "/scans/", 3},
        {"an unlisted format opens on the first", kLineArt, 5, 0, "/scans", "",
         "Bitmap (*.BMP)|*.bmp|TIFF (*.TIF)|*.tif|PCX (*.PCX)|*.pcx|Photoshop 2.5 (*.PSD)|*.psd|", 0, "/scans/", 1},
        {"colour to grey offers Gray 256's", kColorToGrey, 5, 9, "", "",
         "Bitmap (*.BMP)|*.bmp|TIFF (*.TIF)|*.tif|PCX (*.PCX)|*.pcx|Photoshop 2.5 (*.PSD)|*.psd|Targa (*.TGA)|*.tga|"
         "JPEG (*.JPG)|*.jpg|",
         5, "/", 5},
        {"the last folder wins over the job's", kCmyk, 3, 2, "/scans/", "/proofs/",
         "TIFF (*.TIF)|*.tif|Photoshop 2.5 (*.PSD)|*.psd|", 1, "/proofs/", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto copy = job_of(c.mode, c.format, c.jpeg, c.folder, "page.tif");
        // Runs before dialog_setup because it may change the scan mode, and the list of formats
        // depends on the mode: 32832 becomes plain grey here and gets the grey list.
        proof_save::prepare_copy(*copy);
        if (c.mode == kColorToGrey)
            EXPECT_EQ(copy->GetScanMode(), kGrey);
        if (*c.last_folder != '\0') {
            // apply_choice is what remembers a folder, so a second job plays the earlier Save As.
            // Its own folder, /elsewhere/, must not turn up: the folder of the chosen path is the
            // one kept.
            auto earlier = job_of(c.mode, c.format, c.jpeg, "/elsewhere/", "x.tif");
            proof_save::apply_choice(*earlier, std::string(c.last_folder) + "x.tif", c.format, 1, OperatorModes{});
        }
        const proof_save::DialogSetup setup = proof_save::dialog_setup(*copy);
        EXPECT_EQ(setup.formats.filter(), c.filter);
        EXPECT_EQ(setup.preselected, c.preselected);
        EXPECT_EQ(setup.file_name, "page.tif");
        EXPECT_EQ(setup.jpeg_quality, c.quality);
        EXPECT_EQ(setup.initial_folder, c.initial_folder);
        // The remembered folder would otherwise win over the job's folder in the next row too; the
        // fixture clears it only between tests.
        proof_save::ResetLastSaveFolder();
    }
}

TEST_F(ProofSaveAs, ThePathSplitsAtItsLastSeparatorOfEitherKind) {
    const struct {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"/home/u/proofs/page.tif", "/home/u/proofs/", "page.tif"},
        {"C:\\Scans\\page.bmp", "C:\\Scans\\", "page.bmp"},
        {"C:\\Scans/sub\\page.jpg", "C:\\Scans/sub\\", "page.jpg"},
        {"/home/u\\odd/page.tif", "/home/u\\odd/", "page.tif"},
        {"page.tif", "", "page.tif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The folder keeps its closing separator, and a bare name gives an empty folder. The mixed
        // rows need the later of the two kinds: looking for slashes alone would split
        // C:\Scans/sub\page.jpg before sub and leave sub\page.jpg as the name.
        const proof_save::SplitPath split = proof_save::split_at_last_separator(c.path);
        EXPECT_EQ(split.folder, c.folder);
        EXPECT_EQ(split.name, c.name);
    }
}

TEST_F(ProofSaveAs, ToneSettingsAreResetUnlessMatchModeOrAFullControlGreyJob) {
    const struct {
        bool match, full_control;
        int mode;
        bool reset;
    } cases[] = {
        {false, false, kRgb, true},  {false, false, kGrey, true},  {false, true, kRgb, true},
        {false, true, kGrey, false}, {false, true, 6249, false},   {true, false, kRgb, false},
        {true, true, kLineArt, false},
    };
    // Match mode keeps the tone whatever the scan mode. Full control keeps it only for the grey
    // modes, here kGrey and 6249, so an RGB job under full control is still reset.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.match << c.full_control << " " << c.mode);
        OperatorModes modes;
        modes.match_mode = c.match;
        modes.full_control = c.full_control;
        EXPECT_EQ(proof_save::resets_tone(modes, c.mode), c.reset);
        auto copy = job_of(c.mode, 1, 2, "/a/", "b.tif");
        // A value other than 0 shows whether apply_choice follows resets_tone: 25 survives where
        // the tone is kept and turns into 0 where it is reset.
        copy->SetBrightness(25);
        proof_save::apply_choice(*copy, "/c/d.tif", 1, 4, modes);
        EXPECT_EQ(copy->GetBrightness(), c.reset ? 0 : 25);
    }
}

TEST_F(ProofSaveAs, TheChoiceGoesOnTheCopyAndTheQualityOnlyWithJpeg) {
    const struct {
        int format;
        int quality_chosen;
        int jpeg_after;
        uint16_t record_quality;
    } cases[] = {{5, 4, 4, 4}, {1, 4, 2, 0}, {0, 1, 2, 0}};
    // Only format 5 takes the chosen quality, 4, into both the copy and the record. With any other
    // format here the copy keeps its earlier 2 and the record carries 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        auto copy = job_of(kRgb, 1, 2, "/a/", "b.tif");
        EXPECT_EQ(proof_save::apply_choice(*copy, "C:\\out\\proof.x", c.format, c.quality_chosen, OperatorModes{}),
                  "C:\\out\\proof.x");
        EXPECT_EQ(copy->GetJobPath(), "C:\\out\\");
        EXPECT_EQ(copy->GetJobName(TRUE), "proof.x");
        EXPECT_EQ(copy->GetFileFormat(), c.format);
        EXPECT_EQ(copy->GetJpegOption(), c.jpeg_after);
        EXPECT_EQ(proof_save::LastSaveFolder(), "C:\\out\\");
        const auto image = rgb_image(4, 2, 150);
        ASSERT_NE(image, nullptr);
        FileFormatRecord record{};
        HGLOBAL palette = nullptr;
        proof_save::RecordPixels pixels;
        ASSERT_TRUE(proof_save::pixels_for_mode(*image, FILEFORMAT_RGB, &pixels));
        // Returns 0 on success, otherwise the id of the text to show. The palette handle comes
        // back through the last argument and stays null here, since an RGB record has no palette.
        ASSERT_EQ(proof_save::fill_record(record, *copy, "/x/y", *image, pixels,
                                          proof_save::ControlWindowWriter().make_palette, &palette),
                  0);
        EXPECT_EQ(record.jpeg_quality, c.record_quality);
        EXPECT_EQ(palette, nullptr);
    }
}

TEST_F(ProofSaveAs, TheRecordDescribesTheImageInTheJobsModeWithItsPalette) {
    struct Case {
        int mode;
        uint16_t color_mode;
        uint16_t entries;
        // Entries 0, 1 and the last as blue, green, red, 0.
        std::vector<uint32_t> samples;
        // The depth of the data the band gives, and its line.
        uint16_t bits_per_pixel, bits_per_sample;
        uint32_t bytes_per_line;
    };
    // The depth and line length describe the bytes in the band, not the colour mode: the CMYK and
    // Lab rows still carry three bytes a pixel, 30 * 3 = 90. Line art packs eight pixels into a
    // byte, so 30 pixels round up to 4 bytes.
    const Case cases[] = {
        {kLineArt, FILEFORMAT_LINE_ART, 2, {0x00000000u, 0x00FFFFFFu, 0x00FFFFFFu}, 1, 1, 4},
        {kGrey, FILEFORMAT_GREY, 256, {0x00000000u, 0x00010101u, 0x00FFFFFFu}, 8, 8, 30},
        {6250, FILEFORMAT_GREY, 256, {0x00000000u, 0x00010101u, 0x00FFFFFFu}, 8, 8, 30},
        {k256Colors, FILEFORMAT_PALETTE, 256, {}, 8, 8, 30},
        {kCmyk, FILEFORMAT_CMYK, 0, {}, 24, 8, 90},
        {kRgb, FILEFORMAT_RGB, 0, {}, 24, 8, 90},
        {32828, FILEFORMAT_RGB, 0, {}, 24, 8, 90},
        {kLab, FILEFORMAT_LAB, 0, {}, 24, 8, 90},
    };
    // A mode without a kind fails without a message; a job never holds one.
    EXPECT_EQ(proof_save::record_color_mode(12345), -1);
    const auto image = rgb_image(30, 20, 200);
    ASSERT_NE(image, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        auto job = std::make_unique<CJob>();
        job->SetScanMode(c.mode);
        job->SetFileFormat(1, 3);
        // Makes sure the job took the number as it is; had it fallen back to another mode, the row
        // would test that mode instead.
        ASSERT_EQ(job->GetScanMode(), c.mode);
        proof_save::RecordPixels pixels;
        ASSERT_TRUE(proof_save::pixels_for_mode(*image, proof_save::record_color_mode(c.mode), &pixels));
        FileFormatRecord record{};
        HGLOBAL palette = nullptr;
        ASSERT_EQ(proof_save::fill_record(record, *job, "/p/q.tif", *image, pixels,
                                          proof_save::ControlWindowWriter().make_palette, &palette),
                  0);
        EXPECT_STREQ(record.path, "/p/q.tif");
        EXPECT_EQ(record.format, 1);
        EXPECT_EQ(record.width, 30u);
        EXPECT_EQ(record.height, 20u);
        EXPECT_EQ(record.color_mode, c.color_mode);
        EXPECT_EQ(record.bits_per_pixel, c.bits_per_pixel);
        EXPECT_EQ(record.bits_per_sample, c.bits_per_sample);
        EXPECT_EQ(record.x_resolution, 200u);
        EXPECT_EQ(record.y_resolution, 200u);
        EXPECT_EQ(record.palette_entries, c.entries);
        EXPECT_EQ(record.reorder, 0u);
        EXPECT_EQ(record.palette, palette);
        EXPECT_EQ(palette != nullptr, c.entries != 0);
        if (palette != nullptr) {
            // At least, not exactly, because a global block may be larger than the size asked for.
            EXPECT_GE(platform::GlobalSize(palette), size_t{c.entries} * 4);
            // Each entry holds blue, green, red and a spare byte, so on a little-endian machine it
            // reads as 0x00RRGGBB.
            const auto* quads = static_cast<const uint32_t*>(platform::GlobalLock(palette));
            if (!c.samples.empty()) {
                EXPECT_EQ(quads[0], c.samples[0]);
                EXPECT_EQ(quads[1], c.samples[1]);
                EXPECT_EQ(quads[c.entries - 1], c.samples[2]);
            } else {
                // The mask leaves out the spare byte, whose value is not checked.
                EXPECT_EQ(quads[255] & 0x00FFFFFFu, 0x00FFFFFFu);  // 3-3-2: the last is white
            }
            platform::GlobalUnlock(palette);
            // The caller of fill_record owns the palette. The record still holds the same handle,
            // so its palette must not be used from here on.
            platform::GlobalFree(palette);
        }
        // One band covers the whole image: 4 * 20 = 80 bytes for line art, 90 * 20 = 1800 for RGB.
        // Its data points into pixels.bytes, so pixels has to outlive the band and must not be
        // resized meanwhile.
        const FileFormatBand band = proof_save::whole_image_band(pixels);
        EXPECT_EQ(band.first_line, 0);
        EXPECT_EQ(band.bytes, c.bytes_per_line * 20u);
        EXPECT_EQ(band.bytes_per_line, c.bytes_per_line);
        EXPECT_EQ(band.mode, FILEFORMAT_BAND_APPEND);
        EXPECT_EQ(band.data, pixels.bytes.data());
        EXPECT_EQ(pixels.bytes.size(), size_t{c.bytes_per_line} * 20u);
    }
}

TEST_F(ProofSaveAs, AnRgbProofIsReducedToTheDepthOfGreyPaletteAndLineArt) {
    // Nine pixels of one line: (r, g, b) as given.
    const uint8_t rgb[][3] = {{0, 0, 0},     {255, 255, 255}, {10, 200, 30}, {255, 0, 0},  {0, 255, 0},
                              {0, 0, 255},   {36, 36, 85},    {0, 127, 0},   {0, 128, 0}};
    BufferFileHeader header = buffer_file::empty_header();
    header.pixel_type = buffer_file::kRgb;
    header.bits_per_sample = 8;
    header.bytes_per_line = 9 * 3;
    header.lines = 1;
    header.x_dpi = header.y_dpi = 100;
    CImageBuffer image;
    ASSERT_TRUE(image.Create(header));
    ASSERT_TRUE(image.WriteLine(0, rgb, sizeof rgb));
    // The expected palette bytes hold three bits of red, three of green and two of blue, each
    // rounded to the nearest level. For (10, 200, 30) green is 200 * 7 / 255 = 5.49, so 5, and the
    // byte is 5 << 2 = 0x14; dropping the low bits would give 6 and 0x18. The pair 127 and 128
    // lies on either side of a rounding step, 3 and 4, and of the line art threshold. The pixel
    // (10, 200, 30) is white in line art by its green value, though a weighted grey of about 124
    // would leave it black.
    const struct {
        int color_mode;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {FILEFORMAT_GREY, {0, 255, 200, 0, 255, 0, 36, 127, 128}},  // the green channel
        {FILEFORMAT_PALETTE, {0x00, 0xFF, 0x14, 0xE0, 0x1C, 0x03, 0x25, 0x0C, 0x10}},
        {FILEFORMAT_LINE_ART, {0b01101000, 0b10000000}},  // white from 128 on, the first pixel the top bit
        {FILEFORMAT_RGB, std::vector<uint8_t>(&rgb[0][0], &rgb[0][0] + sizeof rgb)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color_mode);
        proof_save::RecordPixels pixels;
        ASSERT_TRUE(proof_save::pixels_for_mode(image, c.color_mode, &pixels));
        EXPECT_EQ(pixels.width, 9u);
        EXPECT_EQ(pixels.lines, 1u);
        EXPECT_EQ(pixels.bytes, c.bytes);
        // With a single line the line length equals the whole size, which also shows that lines
        // are not padded: nine grey pixels take 9 bytes, and nine line art pixels take 2, the last
        // seven bits being zero.
        EXPECT_EQ(pixels.bytes_per_line, c.bytes.size());
    }
    // The separation kit's grey proof is one byte a pixel already.
    header.pixel_type = buffer_file::kGrey;
    // The header is reused, so its line length has to drop from 27 to 9 along with the pixel type.
    // The levels must come through unchanged, with no channel picked out of them.
    header.bytes_per_line = 9;
    CImageBuffer grey;
    ASSERT_TRUE(grey.Create(header));
    const uint8_t levels[9] = {0, 1, 2, 50, 100, 150, 200, 254, 255};
    ASSERT_TRUE(grey.WriteLine(0, levels, sizeof levels));
    proof_save::RecordPixels pixels;
    ASSERT_TRUE(proof_save::pixels_for_mode(grey, FILEFORMAT_GREY, &pixels));
    EXPECT_EQ(pixels.bytes, std::vector<uint8_t>(levels, levels + 9));
    EXPECT_EQ(pixels.bits_per_pixel, 8);
    EXPECT_EQ(pixels.width, 9u);
}

// The two paths differ by one character, 127 against 128, so they lie exactly on either side of
// the limit. A shortened path would name a different file, which is why fill_record has to return
// the message's id instead.
TEST_F(ProofSaveAs, APathLongerThanTheRecordsFieldIsRefusedNeverCut) {
    const auto image = rgb_image(4, 4, 100);
    ASSERT_NE(image, nullptr);
    auto job = job_of(kRgb, 1, 1, "/a/", "b.tif");
    const std::string fits = "/" + std::string(126, 'a');     // 127 characters and the zero
    const std::string too_long = "/" + std::string(127, 'a');  // the zero would not fit
    FileFormatRecord record{};
    HGLOBAL palette = nullptr;
    proof_save::RecordPixels pixels;
    ASSERT_TRUE(proof_save::pixels_for_mode(*image, FILEFORMAT_RGB, &pixels));
    const auto make = proof_save::ControlWindowWriter().make_palette;
    EXPECT_EQ(proof_save::fill_record(record, *job, fits, *image, pixels, make, &palette), 0);
    EXPECT_EQ(std::string(record.path), fits);
    EXPECT_EQ(proof_save::fill_record(record, *job, too_long, *image, pixels, make, &palette),
              text::kTextDlgTextInvalidPath);
}

// The writer as the control window binds it, or failing where asked.
struct RecordingWriter {
    int fail_command = 0;
    bool loaded = true;
    bool palette_refused = false;
    std::vector<int32_t> commands;
    FileFormatRecord begun{};
    uint32_t band_bytes = 0;
    // The callbacks keep a pointer to this object, so it has to stay in place for as long as the
    // binding is used.
    proof_save::WriterBinding binding() {
        proof_save::WriterBinding writer;
        writer.ensure_loaded = [this] { return loaded ? 1 : 0; };
        writer.call = [this](int32_t command, int32_t, void* record) -> int32_t {
            commands.push_back(command);
            // Copied, because the record belongs to the caller and need not exist once the write
            // has returned.
            if (command == FILEFORMAT_BEGIN)
                begun = *static_cast<const FileFormatRecord*>(record);
            if (command == FILEFORMAT_WRITE_BAND)
                band_bytes = static_cast<const FileFormatBand*>(record)->bytes;
            // -7 is just a nonzero result. The commands sent are 1, 2 and 3, so a fail_command of
            // 0 never matches and every command succeeds.
            return command == fail_command ? -7 : 0;
        };
        writer.library_path = [] { return std::string("/sys/QVFileFormat.DLL"); };
        writer.make_palette = [this](control::HandoffPalette kind) -> HGLOBAL {
            return palette_refused ? nullptr : proof_save::ControlWindowWriter().make_palette(kind);
        };
        return writer;
    }
};

TEST_F(ProofSaveAs, EachFailureOfTheWriteShowsItsMessageAndLeavesNoFile) {
    struct Case {
        const char* what;
        bool loaded;
        int fail_command;
        bool palette_refused;
        bool uncreatable;
        int mode;
        int message;  // 0: none
        std::vector<int32_t> commands;
    };
    // The command list shows how far each write got. A missing writer, an uncreatable file and a
    // refused palette all stop it before the first command, and after a refused command nothing
    // more is sent. The palette row uses grey, because an RGB record never asks for a palette and
    // could not fail there.
    const Case cases[] = {
        {"written", true, 0, false, false, kRgb, 0, {1, 2, 3}},
        {"no writer", false, 0, false, false, kRgb, text::kTextMsgFileNotFound, {}},
        {"no file", true, 0, false, true, kRgb, text::kTextMsgErrorOpenFile, {}},
        {"no palette", true, 0, true, false, kGrey, text::kTextMemoryLow, {}},
        {"record refused", true, 1, false, false, kRgb, text::kTextMsgErrorOpenFile, {1}},
        {"band failed", true, 2, false, false, kRgb, text::kTextMsgErrorWriteFile, {1, 2}},
    };
    text::shared_text_table().add(text::kTextMsgFileNotFound, "Missing: %s");
    text::shared_text_table().add(text::kTextMsgErrorOpenFile, "Cannot open");
    text::shared_text_table().add(text::kTextMsgErrorWriteFile, "Cannot write");
    text::shared_text_table().add(text::kTextMemoryLow, "Low memory");
    const auto image = rgb_image(8, 6, 100);
    ASSERT_NE(image, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the boxes recorded for the previous row, so that the count below is this row's
        // alone.
        platform::responder_clear();
        RecordingWriter writer;
        writer.loaded = c.loaded;
        writer.fail_command = c.fail_command;
        writer.palette_refused = c.palette_refused;
        auto job = job_of(c.mode, 1, 1, m_folder.scratch_path(), "proof.tif");
        // The folder named missing does not exist, so the file cannot be created in it.
        const std::string path =
            c.uncreatable ? m_folder.scratch_path() + "missing/proof.tif" : m_folder.scratch_path() + "proof.tif";
        EXPECT_EQ(proof_save::WriteImageFile(image.get(), *job, path, writer.binding()), c.message == 0);
        EXPECT_EQ(writer.commands, c.commands);
        // RecordingWriter never touches the disk, so a file found here was created by
        // WriteImageFile itself. In the rows that fail after that point it must have been removed
        // again.
        EXPECT_EQ(exists(path), c.message == 0);
        const auto boxes = tests_support::records_of_kind(platform::responder_kind::kMessageBox);
        if (c.message == 0) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(writer.band_bytes, 8u * 6u * 3u);
            EXPECT_STREQ(writer.begun.path, path.c_str());
            // The rows share one path; a file left here would make the next failing row look as if
            // it had left its own behind.
            std::remove(path.c_str());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        const std::string expected = c.message == text::kTextMsgFileNotFound ? "Missing: /sys/QVFileFormat.DLL"
                                     : c.message == text::kTextMsgErrorOpenFile ? "Cannot open"
                                     : c.message == text::kTextMsgErrorWriteFile ? "Cannot write"
                                                                                  : "Low memory";
        EXPECT_EQ(boxes[0].text, expected);
    }
    // No image from the separation kit: nothing asked, nothing shown.
    platform::responder_clear();
    RecordingWriter writer;
    auto job = job_of(kRgb, 1, 1, m_folder.scratch_path(), "proof.tif");
    // A null image returns false before the writer is called, and silently, unlike the failures in
    // the table.
    EXPECT_FALSE(proof_save::WriteImageFile(nullptr, *job, m_folder.scratch_path() + "p.tif", writer.binding()));
    EXPECT_TRUE(writer.commands.empty());
    EXPECT_TRUE(tests_support::records_of_kind(platform::responder_kind::kMessageBox).empty());
}

TEST_F(ProofSaveAs, TheRealWritersFilesOpenInPillowAtTheImagesSize) {
    if (!image_test::pillow_available())
        GTEST_SKIP() << "Pillow is not installed";
    ASSERT_TRUE(m_folder.copy_in(std::string(VENTORA_SYSTEM_DIR) + "libQVFileFormat.so", "libQVFileFormat.so"));
    // The copy is asked for by its Windows name, so LoadLibraryA has to find the .so file behind
    // it.
    HMODULE module = platform::LoadLibraryA("QVFileFormat.DLL");
    ASSERT_NE(module, nullptr);
    auto entry = reinterpret_cast<FileFormatProc>(platform::GetProcAddress(module, "FileFormat"));
    ASSERT_NE(entry, nullptr);
    proof_save::WriterBinding writer = proof_save::ControlWindowWriter();
    // The library is already loaded by hand, so this step only reports success and the next sends
    // each command straight to its entry point. The palettes still come from the control window's
    // binding.
    writer.ensure_loaded = [] { return 1; };
    writer.call = [entry](int32_t command, int32_t file, void* record) { return entry(command, file, record); };
    // Pillow calls 8-bit grey L, an image with a palette P and one bit a pixel 1, so its mode
    // shows which depth actually reached the file.
    const struct {
        int mode, format;
        const char* name;
        const char* pillow_mode;
    } cases[] = {
        {kRgb, 1, "rgb.tif", "RGB"},
        {kRgb, 0, "rgb.bmp", "RGB"},
        {kRgb, 5, "rgb.jpg", "RGB"},
        {32828, 1, "srgb.tif", "RGB"},
        {kGrey, 1, "grey.tif", "L"},
        {kColorToGrey, 0, "gray256.bmp", "L"},
        {k256Colors, 0, "palette.bmp", "P"},
        {kLineArt, 1, "line_art.tif", "1"},
    };
    // In line art 37 pixels take 5 bytes, which have room for 40, so a reader finds the right
    // width only if the record's width reached the file.
    const auto image = rgb_image(37, 23, 150);
    ASSERT_NE(image, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto job = job_of(c.mode, c.format, 4, m_folder.scratch_path(), c.name);
        // Turns the 32832 row into plain grey before the write, so it reads back as L like the
        // grey row.
        proof_save::prepare_copy(*job);
        const std::string path = m_folder.scratch_path() + c.name;
        ASSERT_TRUE(proof_save::WriteImageFile(image.get(), *job, path, writer));
        image_test::PillowDescription seen;
        ASSERT_TRUE(image_test::pillow_describe(path, &seen));
        EXPECT_EQ(seen.width, 37);
        EXPECT_EQ(seen.height, 23);
        EXPECT_EQ(seen.mode, c.pillow_mode);
    }
    // Comes last, because writer.call holds an address inside the library.
    platform::FreeLibrary(module);
}

TEST_F(ProofSaveAs, SaveAsWritesACopyAndASecondOpensInTheFirstsFolder) {
    auto current = job_of(kRgb, 1, 2, "/jobs/", "scan.tif");
    current->SetBrightness(30);
    struct Written {
        std::string path, folder, name;
        int format = -1, jpeg = -1, brightness = -1;
    };
    std::vector<Written> written;
    int scans = 0;
    proof_save::SaveAsServices services;
    // This flag picks the route: when set, the image is written through write_image_file,
    // otherwise scan_proof is asked. Each callback notes its calls, so the test can tell which one
    // ran.
    services.modes.ipm_mode = true;
    services.write_image_file = [&](const CJob& job, const std::string& path) {
        // Takes the values out at once, since the job passed in is a working copy and not the
        // current job.
        written.push_back({path, job.GetJobPath(), job.GetJobName(TRUE), job.GetFileFormat(), job.GetJpegOption(),
                           job.GetBrightness()});
        return TRUE;
    };
    // Returns the raised count, so the result is nonzero each time.
    services.scan_proof = [&](const CJob&, const std::string&) { return ++scans; };
    const std::string first_folder = m_folder.scratch_path();
    std::string type_at_open;
    bool types_shown = false;
    QFileOptionDialog::SetHostKindForTests(twain::kHostDururazi);  // Save As keeps its type list
    // Queued in advance, because SaveProofAs does not return until the dialog has closed: the step
    // looks at the controls and changes the type while the dialog is open, and the scripted IDOK
    // then answers it.
    tests_support::file_dialog_step([&](HWND frame) {
        type_at_open = window_text(platform::GetDlgItem(frame, cmb1));
        types_shown = platform::IsWindowVisible(platform::GetDlgItem(frame, cmb1)) != FALSE;
        tests_support::choose_file_type(frame, 5);  // JPEG
    });
    platform::responder_script(platform::responder_kind::kFileDialog, IDOK);
    EXPECT_EQ(proof_save::SaveProofAs(*current, services), IDOK);
    EXPECT_EQ(type_at_open, "TIFF (*.TIF)");
    EXPECT_TRUE(types_shown);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(scans, 0);
    // The extension follows the type chosen in the dialog, so scan.tif becomes scan.JPG, while the
    // folder and the stem stay the job's.
    EXPECT_EQ(written[0].path, "/jobs/scan.JPG");
    EXPECT_EQ(written[0].folder, "/jobs/");
    EXPECT_EQ(written[0].format, 5);
    EXPECT_EQ(written[0].jpeg, 2);
    EXPECT_EQ(written[0].brightness, 0);  // the copy's tone was reset
    EXPECT_EQ(proof_save::LastSaveFolder(), "/jobs/");
    // The current job kept everything.
    EXPECT_EQ(current->GetJobPath(), "/jobs/");
    // Name, format and brightness were all changed on the copy, so each would differ here if
    // SaveProofAs had worked on the current job itself.
    EXPECT_EQ(current->GetJobName(TRUE), "scan.tif");
    EXPECT_EQ(current->GetFileFormat(), 1);
    EXPECT_EQ(current->GetBrightness(), 30);

    // The second opens where the first saved; outside the separation mode
    // the engine is asked; a cancel leaves the folder as it was.
    platform::responder_clear();
    // The job now points to another folder, so a dialog that opens in /jobs/ can only have taken
    // it from the first save.
    current->SetJobPath(first_folder);
    services.modes.ipm_mode = false;
    platform::responder_script(platform::responder_kind::kFileDialog, IDOK);
    EXPECT_EQ(proof_save::SaveProofAs(*current, services), IDOK);
    EXPECT_EQ(scans, 1);
    const auto setup = tests_support::records_of_kind(file_dialogs::kFileDialogSetupKind);
    // The single record is the second dialog's, as the clearing above removed the first one's.
    ASSERT_EQ(setup.size(), 1u);
    EXPECT_EQ(setup[0].detail, "/jobs/|2|BMP");
    EXPECT_NE(setup[0].style & OFN_NONETWORKBUTTON, 0u);
    platform::responder_clear();
    platform::responder_script(platform::responder_kind::kFileDialog, IDCANCEL);
    EXPECT_EQ(proof_save::SaveProofAs(*current, services), IDCANCEL);
    // Still 1 from the save before: a cancelled dialog reaches neither callback.
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(proof_save::LastSaveFolder(), "/jobs/");
}

}  // namespace
}  // namespace views_test

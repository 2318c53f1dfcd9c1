// The proof window's share of the engine and the separation library: the
// batch entry it hands the engine, field by field; the separation mode's
// proof read back from the engine's TIFF and processed by scan mode; the
// separation library's turn; and the engine's complaints.
#include "source/views/wnd_proof.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "interfaces/engine_records.h"
#include "proof_window_fixture.h"
#include "source/twain/text/text_ids.h"
#include "source/twain/widgets/tool_button.h"

namespace views_test {
namespace {

// An uncompressed little-endian RGB TIFF of one strip, as the engine writes
// a proof.
bool write_rgb_tiff(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels) {
    // The bytes are built in memory and written in one go: an 8-byte header, the directory, the
    // values too large for an entry, then the pixels. For the 9 x 7 proof that is 156 bytes
    // followed by 189 pixel bytes, 345 in total. The caller must pass width * height * 3 bytes, as
    // the size isn't checked here.
    std::vector<uint8_t> out;
    auto u16 = [&](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // Has to equal the number of entry() calls below, because the offsets are worked out from it
    // before any entry is written.
    const uint16_t entries = 10;
    const uint32_t directory = 8;
    // The directory takes a 2-byte count, ten 12-byte entries and a 4-byte link, so this is 8 + 2
    // + 120 + 4 = 134.
    const uint32_t extra = directory + 2 + entries * 12 + 4;  // bits, then resolutions
    // Six bytes of sample depths and two 8-byte rationals come first, which puts the pixels at 134
    // + 6 + 16 = 156.
    const uint32_t strip = extra + 6 + 16;
    out.push_back('I');
    out.push_back('I');
    u16(42);
    u32(directory);
    u16(entries);
    // A value of up to four bytes sits in the entry itself; a longer one is replaced by its file
    // offset, as for tags 258 and 282. Short values can go through u32 because little-endian order
    // puts the low half first. TIFF wants tags in ascending order, so a new one goes in by number.
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        u16(tag);
        u16(type);
        u32(count);
        u32(value);
    };
    const uint32_t bytes = static_cast<uint32_t>(pixels.size());
    entry(256, 4, 1, static_cast<uint32_t>(width));   // ImageWidth
    entry(257, 4, 1, static_cast<uint32_t>(height));  // ImageLength
    entry(258, 3, 3, extra);                          // BitsPerSample 8, 8, 8
    entry(259, 3, 1, 1);                              // no compression
    entry(262, 3, 1, 2);                              // RGB
    entry(273, 4, 1, strip);                          // StripOffsets
    entry(277, 3, 1, 3);                              // SamplesPerPixel
    entry(278, 4, 1, static_cast<uint32_t>(height));  // RowsPerStrip
    entry(279, 4, 1, bytes);                          // StripByteCounts
    entry(282, 5, 1, extra + 6);                      // XResolution
    u32(0);                                           // no next directory
    u16(8);
    u16(8);
    u16(8);
    u32(100);
    u32(1);
    u32(100);
    u32(1);
    out.insert(out.end(), pixels.begin(), pixels.end());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // Closing comes first in the expression, so the handle is released after a short write too,
    // and a flush that fails at close counts as a failure.
    return std::fclose(file) == 0 && written;
}

// Puts recording functions in place of the engine and the separation library, with separation mode
// on by default. Tests adjust the mode or the engine's answer before open(), then read back what
// was recorded.
class ProofEngine : public ProofWindowTest {
protected:
    void SetUp() override {
        ProofWindowTest::SetUp();
        control.ipm = TRUE;
        links.scan_proof = [this](ScanBatchEntry* entry) {
            // Copied, because the pointer belongs to the caller and need not outlive this call.
            entries.push_back(*entry);
            paths.push_back(entry->OutputPath);
            // Read at call time, so a test can change the answer between two open() calls. An
            // error returns before any TIFF is written.
            if (engine_result != 0)
                return engine_result;
            // The block starts at preview pixel (1, 1) and measures 9 x 7, while the separation
            // test frames 12 x 8 from (2, 2). A proof cut from the preview would therefore differ
            // in size and content.
            return write_rgb_tiff(entry->OutputPath, engine_width, engine_height,
                                  block_of(gradient, 1, 1, engine_width, engine_height))
                       ? 0
                       : -1;
        };
        links.ipm_process = [this](uint8_t*, const BufferFileHeader& header, const CWndProof::IpmTables& tables,
                                   int grey) {
            // The pixels are left untouched, which lets a test compare the proof with the written
            // block byte for byte.
            processed.push_back(Processed{tables.count, static_cast<int>(tables.entries.size()), grey,
                                          header.pixel_type, header.bytes_per_line});
            return 1;
        };
    }

    // The case table fills this by position, so the field order matters there.
    struct Processed {
        int count;
        int entry_bytes;
        int grey;
        int pixel_type;
        int bytes_per_line;
    };
    std::vector<ScanBatchEntry> entries;
    std::vector<std::string> paths;
    std::vector<Processed> processed;
    int engine_result = 0;
    int engine_width = 9;
    int engine_height = 7;

    // An engine that only records, for the entry's own checks.
    void record_only() {
        // Leaves no file behind, which is enough when ScanProof is called directly. Call it before
        // open(), since that is where the links are handed to the window.
        links.scan_proof = [this](ScanBatchEntry* entry) {
            entries.push_back(*entry);
            return 0;
        };
    }
};

TEST_F(ProofEngine, TheEntryCarriesTheJobAtThePreviewResolutionWithoutDescreening) {
    control.ipm = FALSE;
    record_only();
    // Differs from the 100 dpi at which the fixture makes the preview, so the 75s expected below
    // can come from the preference alone.
    control.preferences.SetPreviewDpi(75);
    job.GetScaleInfo().SetUnit(6).SetWidth(200.0f).SetHeight(100.0f).SetLocked(0);
    ASSERT_TRUE(open(pixel_frame(2, 2, 12, 8)));
    struct Case {
        const char* name;
        int mode;
        BOOL ipm;
        int bits;
    };
    const Case cases[] = {
        {"colour", 32826, FALSE, 8},
        {"grey", 32830, FALSE, 8},
        {"line art", 32831, FALSE, 1},
        {"separation", 32826, TRUE, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        entries.clear();
        control.ipm = c.ipm;
        // Each case changes the scan mode on its own copy, so the shared job is the same at the
        // start of every round.
        CJob copy(job);
        copy.SetScanMode(c.mode);
        const std::string path = "/proofs/frame 1.tif";
        EXPECT_TRUE(proof->ScanProof(copy, path));
        ASSERT_EQ(entries.size(), 1u);
        const ScanBatchEntry& e = entries[0];
        EXPECT_STREQ(e.OutputPath, path.c_str());
        EXPECT_EQ(e.FileType, static_cast<uint32_t>(copy.GetOutputFileType()));
        // Asked of the copy rather than written as numbers, so the check follows the job's own
        // conversion to preview pixels.
        const RECT frame = copy.GetScanRectInPreviewPixels(FALSE);
        EXPECT_EQ(e.FrameRect[0], frame.left);
        EXPECT_EQ(e.FrameRect[1], frame.top);
        EXPECT_EQ(e.FrameRect[2], frame.right);
        EXPECT_EQ(e.FrameRect[3], frame.bottom);
        EXPECT_EQ(e.Next, nullptr);
        EXPECT_EQ(e.Job.BitsPerSample, c.bits);
        EXPECT_EQ(e.Job.OutputResX, 75);
        EXPECT_EQ(e.Job.OutputResY, 75);
        EXPECT_EQ(e.Job.RectUnit, 75);
        EXPECT_EQ(e.Job.ScreenRuling, 0);
        // The proportions kept of 200 % x 100 %.
        EXPECT_EQ(e.Job.ScaleX, 100);
        // The larger side comes down to 100 and the other follows: 200 x 100 becomes 100 x 50.
        EXPECT_EQ(e.Job.ScaleY, 50);
        if (c.ipm) {
            EXPECT_EQ(e.Job.ImageKind, 1u);
            EXPECT_EQ(e.Job.OutputColor, 1u);
            EXPECT_EQ(e.Job.SharpenKind, 0);
        }
    }
}

TEST_F(ProofEngine, APathLongerThanTheEntrysFieldIsRefusedNotCut) {
    control.ipm = FALSE;
    record_only();
    ASSERT_TRUE(open(pixel_frame(2, 2, 12, 8)));
    // Drops whatever opening logged, so the texts compared below come from the two ScanProof
    // calls.
    platform::responder_clear();
    // The boundary from both sides: 255 characters go through and 256 are refused.
    const std::string longest(255, 'p');
    EXPECT_TRUE(proof->ScanProof(job, longest));
    EXPECT_FALSE(proof->ScanProof(job, longest + "q"));
    // One entry for two calls shows that the refused path did not reach the engine.
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_EQ(box_texts(), std::vector<std::string>{text(text::kTextDlgTextInvalidPath)});
}

TEST_F(ProofEngine, TheSeparationProofIsTheEnginesTiffProcessedByScanMode) {
    struct Case {
        int mode;
        bool save_as;
        Processed want;
    };
    // The engine's proof is 9 x 7 pixels.
    const Case cases[] = {
        {32826, true, {3, 768, 0, 6, 27}},   // RGB: three tables, colour
        {32827, false, {3, 768, 0, 6, 27}},  // CMYK: nothing to save
        {32830, true, {1, 256, 1, 2, 9}},    // grey: the green channel, one table
        {32834, false, {1, 256, 1, 2, 9}},   // grey to CMYK
        {32832, true, {3, 768, 1, 6, 27}},   // colour to grey: the library greys
        {32833, false, {3, 768, 1, 6, 27}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        processed.clear();
        paths.clear();
        job.SetScanMode(c.mode);
        // Confirms that the job took the mode, as the expectations below would otherwise describe
        // another one.
        ASSERT_EQ(job.GetScanMode(), c.mode);
        // Set to something other than 1 so that the check after open() shows the format being
        // changed by it.
        job.SetFileFormat(7, job.GetJpegOption());
        ASSERT_TRUE(open(pixel_frame(2, 2, 12, 8)));
        EXPECT_EQ(job.GetFileFormat(), 1);
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_NE(paths[0].find("/nelotmp.tif"), std::string::npos);
        // The engine's file served and is gone.
        EXPECT_EQ(work_folders(), folders_before);
        const CImageBuffer& image = *proof->proof_image();
        EXPECT_EQ(image.GetPixelWidth(), engine_width);
        EXPECT_EQ(image.GetLines(), engine_height);
        // Holds for the grey modes too: the library is given 9 bytes a line there, yet the proof
        // image keeps its 27-byte RGB lines.
        EXPECT_EQ(bytes_of(image), block_of(gradient, 1, 1, engine_width, engine_height));
        EXPECT_EQ(proof->output_image(), proof->proof_image());
        ASSERT_EQ(processed.size(), 1u);
        EXPECT_EQ(processed[0].count, c.want.count);
        // 256 bytes per table, so three tables make 768.
        EXPECT_EQ(processed[0].entry_bytes, c.want.entry_bytes);
        EXPECT_EQ(processed[0].grey, c.want.grey);
        EXPECT_EQ(processed[0].pixel_type, c.want.pixel_type);
        EXPECT_EQ(processed[0].bytes_per_line, c.want.bytes_per_line);
        EXPECT_EQ(proof->button(CWndProof::kSaveAsId)->IsWindowEnabled() != FALSE, c.save_as);
        // The displayed picture is RGB whatever the library made of it.
        ASSERT_NE(proof->displayed_image(), nullptr);
        // 9 * 3 = 27, also where the library worked on one byte per pixel.
        EXPECT_EQ(proof->displayed_image()->GetBytesPerLine(), engine_width * 3);
    }
}

TEST_F(ProofEngine, TheEnginesComplaintsCloseTheProof) {
    struct Case {
        const char* name;
        int result;
        std::vector<int> codes;
    };
    // Of the two results, 4 is also passed to the control window as an error code, while -7 leaves
    // its list empty.
    const Case cases[] = {{"engine error", -7, {}}, {"device state", 4, {4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::responder_clear();
        // The control outlives each round, so codes from the previous case would otherwise be
        // counted again.
        control.error_codes.clear();
        engine_result = c.result;
        EXPECT_FALSE(open(pixel_frame(2, 2, 12, 8)));
        EXPECT_EQ(control.error_codes, c.codes);
        // Something was shown: the engine's message or the state dialog.
        EXPECT_FALSE(platform::responder_log().empty());
        expect_closed_cleanly();
    }
}

TEST_F(ProofEngine, TheSeparationLibraryTurnsTheCutAndAFailedTurnIsNoProof) {
    std::vector<float> degrees;
    int answer = 1;
    // Captures by reference, so changing answer later affects the function already handed over.
    links.ipm_turn = [&](uint8_t*, const BufferFileHeader& header, float angle, RECT* rect) {
        degrees.push_back(angle);
        // Three bytes per pixel: the rectangle must span the full width of the buffer, and the
        // next check does the same for its height.
        EXPECT_EQ(rect->right, header.bytes_per_line / 3);
        EXPECT_EQ(rect->bottom, header.lines);
        return answer;
    };
    const RECT frame = pixel_frame(6, 6, 8, 6);
    // Both rectangles centre on preview pixel (10, 9). Turned by 25 degrees, the 8 x 6 frame needs
    // about 9.8 x 8.8 pixels, which fits within these 12 x 10.
    const RECT bounds = pixel_frame(4, 4, 12, 10);
    ASSERT_TRUE(open(frame, 25.0f, 6871, &bounds));
    EXPECT_EQ(degrees, std::vector<float>{25.0f});

    platform::responder_clear();
    answer = 0;
    EXPECT_FALSE(open(frame, 25.0f, 6871, &bounds));
    EXPECT_EQ(box_texts(), std::vector<std::string>{text(text::kTextMsgFailImageProcess)});
    // The engine is never asked for the proof of an unturned cut.
    EXPECT_EQ(entries.size(), 1u);
    expect_closed_cleanly();
}

}  // namespace
}  // namespace views_test

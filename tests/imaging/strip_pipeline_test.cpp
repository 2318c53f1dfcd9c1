#include "imaging/strip_pipeline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "imaging/orientation.h"
#include "imaging_fixture.h"
#include "interfaces/status.h"

namespace {

using namespace imaging;
using imaging_test::reset_job;
using imaging_test::ScopedStripBudget;

struct Strip {
    std::vector<uint8_t> bytes;
    int lines;
};

struct ScanResult {
    std::vector<Strip> strips;
    int width = 0;
    int lines = 0;
    int bytes_per_line = 0;
    int bits = 0;
    int samples = 0;
};

struct Frame {
    uint32_t kind = QV_IMAGE_COLOR;
    int bits = 8;
    int scan_res = 600;
    int out_x = 600;
    int out_y = 600;
    int right = 28;   // frame in 1/600 inch
    int bottom = 23;
    uint32_t orientation = 0;
    int sharpen = 0;
    uint32_t flags = QV_FLAG_ALL_TABLES;
    bool tones = true;
};

std::unique_ptr<ScanJob> job_for(const Frame& f, int32_t* rect) {
    auto job = reset_job();
    job->ImageKind = f.kind;
    job->BitsPerSample = static_cast<int16_t>(f.bits);
    job->RectUnit = 600;
    job->ScanResX = job->ScanResY = static_cast<uint16_t>(f.scan_res);
    job->OutputResX = static_cast<uint16_t>(f.out_x);
    job->OutputResY = static_cast<uint16_t>(f.out_y);
    rect[0] = 0;
    rect[1] = 0;
    rect[2] = f.right;
    rect[3] = f.bottom;
    job->Rect = rect;
    job->Orientation = f.orientation;
    job->SharpenKind = f.sharpen;
    job->SharpenStrength = 90;
    job->Flags = f.flags;
    if (f.tones) {
        job->Shadow[1] = 12;
        job->Highlight[2] = 231;
        job->Gamma[3] = 140;
        job->Gamma[0] = 90;
    }
    return job;
}

// Feeds raw lines strip by strip as the engine does and keeps each strip.
ScanResult run_scan(const Frame& f, const std::vector<uint8_t>& raw, size_t raw_line, int lines_per_strip) {
    ScopedStripBudget budget(raw_line * static_cast<size_t>(lines_per_strip));
    ScanSession session;
    int32_t rect[4];
    auto job = job_for(f, rect);
    ScanResult r;
    EXPECT_EQ(BeginScan(session, *job, 3), status::kOk);
    if (!session.pipeline)
        return r;
    r.width = static_cast<int>(job->Width);
    r.lines = job->Lines;
    r.bytes_per_line = job->BytesPerLine;
    r.bits = job->BitsPerSample;
    r.samples = job->SamplesPerPixel;
    uint8_t* input = job->Data;
    const size_t capacity = static_cast<size_t>(job->DataSize);
    const int per_strip = job->StripLines;
    const size_t total_lines = raw.size() / raw_line;
    for (size_t first = 0; job->LinesDone < r.lines; first += per_strip) {
        if (first > total_lines + 4 * static_cast<size_t>(per_strip) + 64)
            break;  // a pipeline that never finishes fails below, not here
        const size_t n = first < total_lines ? std::min<size_t>(per_strip, total_lines - first) : 0;
        EXPECT_LE(n * raw_line, capacity);
        if (n)
            std::memcpy(input, raw.data() + first * raw_line, n * raw_line);
        job->Data = input;
        EXPECT_EQ(ProcessStrip(session, *job), status::kOk);
        const size_t bytes = orientation_swaps_axes(f.orientation)
                                 ? static_cast<size_t>(r.width) * r.samples * r.bits * job->StripLines / 8
                                 : static_cast<size_t>(r.bytes_per_line) * job->StripLines;
        EXPECT_EQ(job->Rect[1] + job->StripLines, job->LinesDone);
        r.strips.push_back({std::vector<uint8_t>(job->Data, job->Data + bytes), job->StripLines});
    }
    EXPECT_EQ(job->LinesDone, r.lines);
    // The engine sends each raw line once and no more strips than that takes.
    EXPECT_LE(r.strips.size(), (total_lines + per_strip - 1) / per_strip);
    EndScan(session);
    return r;
}

// Places the strips as the engine's placement modes do and returns the
// whole output image, row after row.
std::vector<uint8_t> place(const ScanResult& r, uint32_t code) {
    const int pixel_bits = r.samples * r.bits;
    const bool swap = orientation_swaps_axes(code);
    const size_t image_bytes = static_cast<size_t>(r.bytes_per_line) * r.lines;
    std::vector<uint8_t> image(image_bytes, 0xEE);
    if (!swap) {
        const bool bottom_up = code == 2 || code == 5;
        int y = bottom_up ? r.lines : 0;
        for (const auto& s : r.strips) {
            if (bottom_up)
                y -= s.lines;
            if (!s.bytes.empty())
                std::memcpy(image.data() + static_cast<size_t>(y) * r.bytes_per_line, s.bytes.data(), s.bytes.size());
            if (!bottom_up)
                y += s.lines;
        }
        return image;
    }
    // Turned: the file is Lines pixels wide and Width rows high; each strip
    // is a band of h columns.
    const size_t row_bytes = static_cast<size_t>(r.lines) * pixel_bits / 8;
    const bool from_right = code == 3 || code == 7;
    int x = from_right ? r.lines : 0;
    for (const auto& s : r.strips) {
        if (from_right)
            x -= s.lines;
        const size_t band = static_cast<size_t>(s.lines) * pixel_bits / 8;
        for (int row = 0; band > 0 && row < r.width; ++row)
            std::memcpy(image.data() + row * row_bytes + static_cast<size_t>(x) * pixel_bits / 8,
                        s.bytes.data() + row * band, band);
        if (!from_right)
            x += s.lines;
    }
    return image;
}

size_t raw_line_of(const Frame& f) {
    const int in_width = f.right * 1200 / 600 * f.scan_res / 1200;
    int w = f.kind == QV_IMAGE_LINE_ART ? (in_width / 8 / 4 * 4) * 8 : in_width / 4 * 4;
    if (f.kind == QV_IMAGE_LINE_ART && w == 0)
        w = (in_width + 7) / 8 * 8;
    return static_cast<size_t>(w) * 3;
}

void expect_strips_equal_whole(const Frame& f) {
    const size_t raw_line = raw_line_of(f);
    const int raw_lines = f.bottom * f.scan_res / 600;
    const auto raw = imaging_test::pattern(raw_line * raw_lines, raw_lines);
    const ScanResult whole = run_scan(f, raw, raw_line, raw_lines + 100);
    ASSERT_FALSE(whole.strips.empty());
    const auto expected = place(whole, f.orientation);
    for (int lines : {1, 7, 64}) {
        SCOPED_TRACE(testing::Message() << "strips of " << lines << " lines");
        const ScanResult parts = run_scan(f, raw, raw_line, lines);
        EXPECT_EQ(place(parts, f.orientation), expected);
    }
}

TEST(StripPipeline, StripsEqualTheWholeForEachStage) {
    struct Case { const char* name; Frame f; };
    std::vector<Case> cases;
    Frame tones;
    cases.push_back({"tones", tones});
    Frame reduce = tones;
    reduce.out_x = reduce.out_y = 300;
    cases.push_back({"area reduction", reduce});
    Frame odd = tones;
    odd.out_x = odd.out_y = 200;
    odd.right = 45;
    odd.bottom = 37;
    cases.push_back({"area reduction 3:1", odd});
    Frame enlarge = tones;
    enlarge.scan_res = 300;
    enlarge.out_x = enlarge.out_y = 700;
    cases.push_back({"linear enlargement", enlarge});
    Frame wide = tones;
    wide.out_x = 1000;
    cases.push_back({"horizontal enlargement", wide});
    Frame sharp = reduce;
    sharp.sharpen = 1;
    cases.push_back({"sharpen after reduction", sharp});
    Frame grey = tones;
    grey.kind = QV_IMAGE_GREY;
    grey.bits = 16;
    grey.sharpen = 5;
    cases.push_back({"grey 16-bit unsharp mask", grey});
    Frame deep = reduce;
    deep.bits = 16;
    deep.sharpen = 2;
    cases.push_back({"colour 16-bit", deep});
    Frame line_art = reduce;
    line_art.kind = QV_IMAGE_LINE_ART;
    line_art.right = 140;
    cases.push_back({"line art", line_art});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_strips_equal_whole(c.f);
    }
}

TEST(StripPipeline, StripsEqualTheWholeInEveryOrientation) {
    for (uint32_t code = 1; code <= 7; ++code) {
        SCOPED_TRACE(testing::Message() << "code " << code);
        Frame colour;
        colour.out_x = colour.out_y = 300;
        colour.sharpen = 3;
        colour.orientation = code;
        expect_strips_equal_whole(colour);
        Frame grey;
        grey.kind = QV_IMAGE_GREY;
        grey.bits = 16;
        grey.orientation = code;
        expect_strips_equal_whole(grey);
        Frame line_art;
        line_art.kind = QV_IMAGE_LINE_ART;
        line_art.right = 140;
        line_art.orientation = code;
        expect_strips_equal_whole(line_art);
    }
}

TEST(StripPipeline, TurnedWholeEqualsTheTurnOfTheUnturned) {
    Frame f;
    f.out_x = f.out_y = 300;
    const size_t raw_line = raw_line_of(f);
    const auto raw = imaging_test::pattern(raw_line * 23, 9);
    const ScanResult plain = run_scan(f, raw, raw_line, 100);
    f.orientation = 3;
    const ScanResult turned = run_scan(f, raw, raw_line, 100);
    auto expected = place(plain, 0);
    std::vector<uint8_t> work(expected.size());
    orient_pixels(3, expected.data(), plain.bytes_per_line, plain.width, plain.lines, 3, work.data());
    EXPECT_EQ(place(turned, 3), expected);
}

TEST(StripPipeline, TurnedLineArtKeepsEveryLine) {
    // 23 output lines in strips of 7: every strip's remainder waits for the
    // next and the frame's last group is padded to 24 lines.
    Frame f;
    f.kind = QV_IMAGE_LINE_ART;
    f.right = 140;
    f.orientation = 3;
    const size_t raw_line = raw_line_of(f);
    const auto raw = imaging_test::pattern(raw_line * 23, 4);
    const ScanResult r = run_scan(f, raw, raw_line, 7);
    EXPECT_EQ(r.lines, 24);
    int total = 0;
    for (const auto& s : r.strips) {
        EXPECT_EQ(s.lines % 8, 0);
        total += s.lines;
    }
    EXPECT_EQ(total, 24);
}

TEST(StripPipeline, GeometryOfTheStripBudget) {
    struct Case { int pixels; int lines_per_strip; };
    for (const Case c : {Case{3000, 45}, Case{10000, 13}}) {
        ScanSession session;
        auto job = reset_job();
        int32_t rect[4] = {0, 0, c.pixels, 100};
        job->Rect = rect;
        job->RectUnit = 1200;
        job->ScanResX = job->ScanResY = job->OutputResX = job->OutputResY = 1200;
        ASSERT_EQ(BeginScan(session, *job, 3), status::kOk);
        EXPECT_EQ(job->StripLines, c.lines_per_strip);
        EXPECT_EQ(job->DataSize, c.lines_per_strip * c.pixels * 3);
    }
    ScanSession session;
    auto job = reset_job();
    int32_t rect[4] = {0, 0, 999, 10};
    job->Rect = rect;
    job->RectUnit = 1200;
    job->ScanResX = job->ScanResY = job->OutputResX = job->OutputResY = 1200;
    ASSERT_EQ(BeginScan(session, *job, 3), status::kOk);
    EXPECT_EQ(job->Width, 996u);
    job->ImageKind = QV_IMAGE_LINE_ART;
    ASSERT_EQ(BeginScan(session, *job, 3), status::kOk);
    EXPECT_EQ(job->BytesPerLine % 4, 0);
    EXPECT_EQ(job->Width % 32, 0u);
}

TEST(StripPipeline, LineLongerThanTheBudgetGoesOneLineAtATime) {
    Frame f;
    const size_t raw_line = raw_line_of(f);
    const auto raw = imaging_test::pattern(raw_line * 23, 2);
    const ScanResult whole = run_scan(f, raw, raw_line, 100);
    ScopedStripBudget tiny(10);
    ScanSession session;
    int32_t rect[4];
    auto job = job_for(f, rect);
    ASSERT_EQ(BeginScan(session, *job, 3), status::kOk);
    EXPECT_EQ(job->StripLines, 1);
    std::vector<uint8_t> out;
    for (int line = 0; line < 23; ++line) {
        std::memcpy(job->Data, raw.data() + line * raw_line, raw_line);
        ASSERT_EQ(ProcessStrip(session, *job), status::kOk);
        out.insert(out.end(), job->Data, job->Data + job->StripLines * job->BytesPerLine);
    }
    EXPECT_EQ(out, place(whole, 0));
}

TEST(StripPipeline, SixteenBitExpansionDoublesEachByte) {
    ScanSession session;
    auto job = reset_job();
    int32_t rect[4] = {0, 0, 4, 2};
    job->Rect = rect;
    job->RectUnit = 1200;
    job->ScanResX = job->ScanResY = job->OutputResX = job->OutputResY = 1200;
    job->BitsPerSample = 12;
    job->Flags = 0x23fff;
    ASSERT_EQ(BeginScan(session, *job, 3), status::kOk);
    EXPECT_EQ(job->BitsPerSample, 16);
    const auto raw = imaging_test::pattern(4 * 3 * 2, 3);
    std::memcpy(job->Data, raw.data(), raw.size());
    ASSERT_EQ(ProcessStrip(session, *job), status::kOk);
    ASSERT_EQ(job->StripLines, 2);
    const uint8_t* out = job->Data;
    for (size_t i = 0; i < raw.size(); ++i) {
        ASSERT_EQ(out[2 * i], raw[i]) << i;
        ASSERT_EQ(out[2 * i + 1], raw[i]) << i;
    }
}

TEST(StripPipeline, UnservableJobsAreRefusedAtBegin) {
    struct Case { const char* name; void (*set)(ScanJob&); int32_t expected; };
    const Case cases[] = {
        {"palette without a preview file", [](ScanJob& j) { j.ColorSpace = 2; }, status::kError},
        {"CMYK without matching", [](ScanJob& j) { j.ColorSpace = 4; }, status::kUnsupportedFunction},
        {"Lab without matching", [](ScanJob& j) { j.ColorSpace = 6; }, status::kUnsupportedFunction},
        {"unknown output form", [](ScanJob& j) { j.ColorSpace = 7; }, status::kUnsupportedFunction},
        {"matching without profiles", [](ScanJob& j) { j.ColorMatch = 1; }, status::kDspColorMatch},
        {"no frame", [](ScanJob& j) { j.Rect = nullptr; }, status::kError},
        {"empty frame", [](ScanJob& j) { j.Rect[2] = j.Rect[0]; }, status::kError},
        {"inverted frame", [](ScanJob& j) { j.Rect[2] = -50; }, status::kError},
        {"no unit", [](ScanJob& j) { j.RectUnit = 0; }, status::kError},
        {"no resolution", [](ScanJob& j) { j.OutputResY = 0; }, status::kError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScanSession session;
        int32_t rect[4];
        auto job = job_for(Frame{}, rect);
        c.set(*job);
        EXPECT_EQ(BeginScan(session, *job, 3), c.expected);
        EXPECT_FALSE(session.pipeline);
        EXPECT_EQ(ProcessStrip(session, *job), status::kError);
    }
}

}  // namespace

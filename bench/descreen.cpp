// A 600 dpi A4 colour scan descreened at 150 lpi to 300 dpi through the
// strip pipeline, against the pipeline's plain 50 % area-average reduction
// of the same scan, in MB/s of input.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "imaging/lut_chain.h"
#include "imaging/strip_pipeline.h"
#include "interfaces/image_library.h"

namespace {

constexpr int kWidth = 4961;   // 210 mm at 600 dpi
constexpr int kHeight = 7016;  // 297 mm
constexpr size_t kLine = size_t{kWidth / 4 * 4} * 3;

// Begin, every strip as the engine feeds it, end.
bool scan(int ruling, const std::vector<uint8_t>& source) {
    imaging::ScanSession session;
    ScanJob job;
    std::memset(&job, 0, sizeof job);
    job.ImageKind = QV_IMAGE_COLOR;
    job.ColorSpace = 1;
    imaging::full_reset(job);
    job.BitsPerSample = 8;
    int32_t rect[4] = {0, 0, kWidth, kHeight};
    job.Rect = rect;
    job.RectUnit = 600;
    job.ScanResX = job.ScanResY = 600;
    job.OutputResX = job.OutputResY = 300;
    job.ScreenRuling = static_cast<uint16_t>(ruling);
    if (imaging::BeginScan(session, job, 3) != 0)
        return false;
    uint8_t* input = job.Data;
    const int per_strip = job.StripLines;
    const int source_lines = static_cast<int>(source.size() / kLine);
    for (int line = 0; line < kHeight; line += per_strip) {
        const int lines = std::min(per_strip, kHeight - line);
        std::memcpy(input, source.data() + (line % (source_lines - per_strip)) * kLine, lines * kLine);
        job.Data = input;
        if (imaging::ProcessStrip(session, job) != 0)
            return false;
    }
    imaging::EndScan(session);
    return true;
}

}  // namespace

int main() {
    // A printed-looking source: a 150 lpi dot screen (4 pixels a cell at
    // 600 dpi) over a slow gradient, 512 lines repeated down the page.
    std::vector<uint8_t> source(kLine * 512);
    for (size_t y = 0; y < 512; ++y)
        for (size_t x = 0; x < kLine / 3; ++x)
            for (int k = 0; k < 3; ++k) {
                const int tone = static_cast<int>((x / 20 + y / 3 + 40 * k) % 256);
                const bool dot = ((x % 4) < 2) == ((y % 4) < 2);
                source[y * kLine + x * 3 + k] = static_cast<uint8_t>(dot ? tone / 2 : 128 + tone / 2);
            }
    if (!scan(150, source) || !scan(0, source)) {
        std::fprintf(stderr, "bench_descreen: a scan failed\n");
        return 1;
    }
    const double plain_s = bench::best_seconds(3, [&] { scan(0, source); });
    const double descreen_s = bench::best_seconds(3, [&] { scan(150, source); });
    const double mb = double(kLine) * kHeight / 1e6;
    std::printf("bench_descreen: A4 at 600 dpi RGB to 300 dpi, %.1f MB of input; best of 3\n", mb);
    std::printf("  50 %% area average   %7.1f ms  %7.0f MB/s\n", plain_s * 1e3, mb / plain_s);
    std::printf("  descreen 150 lpi    %7.1f ms  %7.0f MB/s  (%.2f x the area average; aim 0.25 or more)\n",
                descreen_s * 1e3, mb / descreen_s, plain_s / descreen_s);
    return 0;
}

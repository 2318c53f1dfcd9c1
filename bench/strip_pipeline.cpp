// A 600 dpi A4 RGB scan through the image library's strip pipeline (begin,
// every strip, end) with tone tables, with tone tables plus a 50 % area
// reduction, and as a colour negative (the film settings read and the film
// tables made for every strip), against two yardsticks over the same bytes:
// memcpy and a plain byte-table loop.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "imaging/lut_chain.h"
#include "imaging/negative_film.h"
#include "imaging/strip_pipeline.h"
#include "interfaces/image_library.h"
#include "platform/win/temp_system_folder.h"

namespace {

constexpr int kWidth = 4961;   // 210 mm at 600 dpi
constexpr int kHeight = 7016;  // 297 mm
constexpr size_t kLine = size_t{kWidth / 4 * 4} * 3;

std::unique_ptr<ScanJob> make_job(int output_dpi, int32_t* rect, uint32_t film = 0) {
    auto job = std::make_unique<ScanJob>();
    std::memset(job.get(), 0, sizeof(ScanJob));
    job->ImageKind = QV_IMAGE_COLOR;
    job->ColorSpace = 1;
    imaging::full_reset(*job);
    job->BitsPerSample = 8;
    job->Shadow[1] = 12;
    job->Highlight[2] = 231;
    job->Gamma[0] = 120;
    rect[0] = 0;
    rect[1] = 0;
    rect[2] = kWidth;
    rect[3] = kHeight;
    job->Rect = rect;
    job->RectUnit = 600;
    job->ScanResX = job->ScanResY = 600;
    job->OutputResX = job->OutputResY = static_cast<uint16_t>(output_dpi);
    job->FilmType = film;
    return job;
}

// Begin, every strip, end; the strip buffer is refilled from the source
// band as the engine refills it.
void scan(int output_dpi, const std::vector<uint8_t>& band, uint32_t film = 0) {
    imaging::ScanSession session;
    int32_t rect[4];
    auto job = make_job(output_dpi, rect, film);
    if (imaging::BeginScan(session, *job, 3) != 0) {
        std::fprintf(stderr, "begin failed\n");
        return;
    }
    uint8_t* input = job->Data;
    const int per_strip = job->StripLines;
    for (int line = 0; line < kHeight; line += per_strip) {
        const int lines = std::min(per_strip, kHeight - line);
        std::memcpy(input, band.data(), lines * kLine);
        job->Data = input;
        if (imaging::ProcessStrip(session, *job) != 0) {
            std::fprintf(stderr, "strip failed\n");
            break;
        }
    }
    imaging::EndScan(session);
}

void copy_only(const std::vector<uint8_t>& band, std::vector<uint8_t>& strip, int per_strip) {
    for (int line = 0; line < kHeight; line += per_strip) {
        const int lines = std::min(per_strip, kHeight - line);
        std::memcpy(strip.data(), band.data(), lines * kLine);
    }
}

}  // namespace

int main() {
    const int per_strip = static_cast<int>(imaging::kStripBudget / kLine);
    std::vector<uint8_t> band(static_cast<size_t>(per_strip) * kLine);
    for (size_t i = 0; i < band.size(); ++i)
        band[i] = static_cast<uint8_t>(i * 31 + i / kLine);
    std::vector<uint8_t> strip(band.size());
    uint8_t lut[256];
    for (int i = 0; i < 256; ++i)
        lut[i] = static_cast<uint8_t>(255 - i);

    const double memcpy_s = bench::best_seconds(5, [&] { copy_only(band, strip, per_strip); });
    const double table_s =
        bench::best_seconds(5, [&] { bench::copy_and_table(band, strip, per_strip, lut, kHeight, kLine); });
    const double tones_s = bench::best_seconds(5, [&] { scan(600, band); });
    const double reduce_s = bench::best_seconds(5, [&] { scan(300, band); });
    // The film settings live in the registry of a private system folder;
    // the first scan writes the default tree, the timed ones only read it.
    platform::TempSystemFolder system_folder;
    scan(600, band, 2);
    const double film_s = bench::best_seconds(5, [&] { scan(600, band, 2); });
    const int set_ups = 200;
    int32_t film_rect[4];
    auto film_job = make_job(600, film_rect, 2);
    std::vector<uint8_t> block(QV_LUT_BLOCK_SIZE);
    // A strip of one scan: the same settings as the strip before.
    const double set_up_s = bench::best_seconds(3, [&] {
        for (int i = 0; i < set_ups; ++i)
            static_cast<void>(imaging::ApplyFilmSettings(*film_job, block.data(), 3));
    }) / set_ups;
    // The film changing at every call: the registry read and the three table
    // builds each time.
    const double fresh_s = bench::best_seconds(3, [&] {
        for (int i = 0; i < set_ups; ++i) {
            film_job->FilmType = 2 + i % 2;
            static_cast<void>(imaging::ApplyFilmSettings(*film_job, block.data(), 3));
        }
    }) / set_ups;
    const int strips = (kHeight + per_strip - 1) / per_strip;
    const double mb = double(kLine) * kHeight / 1e6;
    std::printf("bench_strip_pipeline: A4 at 600 dpi RGB, %d x %d, %.1f MB of input in %d-line strips; best of 5\n",
                kWidth / 4 * 4, kHeight, mb, per_strip);
    std::printf("  memcpy           %7.1f ms  %7.0f MB/s\n", memcpy_s * 1e3, mb / memcpy_s);
    std::printf("  byte-table loop  %7.1f ms  %7.0f MB/s\n", table_s * 1e3, mb / table_s);
    std::printf("  tone tables      %7.1f ms  %7.0f MB/s  (%.2f x the table loop)\n", tones_s * 1e3,
                mb / tones_s, table_s / tones_s);
    std::printf("  tables + 50 %%    %7.1f ms  %7.0f MB/s  (%.2f x the table loop)\n", reduce_s * 1e3,
                mb / reduce_s, table_s / reduce_s);
    std::printf("  negative film    %7.1f ms  %7.0f MB/s  (%.2f x the same scan without film; aim 2 or less)\n",
                film_s * 1e3, mb / film_s, film_s / tones_s);
    std::printf("  film set-up      %7.3f ms a strip of one scan (the registry unchanged), %d strips\n",
                set_up_s * 1e3, strips);
    std::printf("  film set-up      %7.3f ms when the film changes (registry read and three table builds)\n",
                fresh_s * 1e3);
    return 0;
}

// The work that follows a slider or a frame on a 12-million-pixel preview:
// the re-render a moment after a value (the preview copied into the display
// buffer, then the image library's tone tables over the copy) and the
// automatic levels of a frame that came to rest (a negative: every pixel of
// the frame counted per channel), each against a memcpy and a plain
// byte-table pass over the same bytes in the same run.
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "imaging/library_state.h"
#include "imaging/preview_commands.h"
#include "interfaces/image_library.h"
#include "platform/win/temp_system_folder.h"
#include "source/control/ventora_control.h"
#include "source/jobs/buffer_file.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kLines = 3000;
constexpr int kLineBytes = kWidth * 3;
constexpr int kDpi = 100;

BufferFileHeader preview_header() {
    BufferFileHeader header = buffer_file::empty_header();
    header.pixel_type = buffer_file::kRgb;
    header.bits_per_sample = 8;
    header.bytes_per_line = kLineBytes;
    header.lines = kLines;
    header.x_dpi = header.y_dpi = kDpi;
    return header;
}

void fill(CImageBuffer& image) {
    std::vector<uint8_t> line(kLineBytes);
    for (int y = 0; y < kLines; ++y) {
        for (int i = 0; i < kLineBytes; ++i)
            line[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 31 + y * 7);
        image.WriteLine(y, line.data(), kLineBytes);
    }
}

}  // namespace

int main() {
    platform::TempSystemFolder system_folder;
    QVgVentoraControl control;
    control.SetOperatorType(6940);
    CImageBuffer& preview = *control.GetPreviewImage();
    if (!preview.Create(preview_header()))
        return 1;
    fill(preview);
    CImageBuffer display;
    if (!display.Create(preview_header()))
        return 1;

    const size_t bytes = static_cast<size_t>(kLineBytes) * kLines;
    std::vector<uint8_t> source(bytes), target(bytes);
    for (size_t i = 0; i < bytes; ++i)
        source[i] = static_cast<uint8_t>(i * 31);
    uint8_t lut[256];
    for (int i = 0; i < 256; ++i)
        lut[i] = static_cast<uint8_t>(255 - i);
    const double memcpy_s = bench::best_seconds(5, [&] { std::memcpy(target.data(), source.data(), bytes); });
    const double table_s = bench::best_seconds(5, [&] {
        std::memcpy(target.data(), source.data(), bytes);
        for (size_t i = 0; i < bytes; ++i)
            target[i] = lut[target[i]];
    });

    // The re-render: the copy, then command 3's tables over it.
    CJob job;
    job.SetScanMode(job_ids::kModeRgb);
    job.SetHighlight(231, 1);
    job.SetShadow(12, 0);
    job.SetGamma(140, 3);
    job.BuildScanJob(0);
    imaging::PreviewState state;
    const double render_s = bench::best_seconds(5, [&] {
        display.CopyPixels(preview);
        const CImageBuffer::Lock pixels(display.GetDataHandle());
        ImageDescriptor descriptor{0, kWidth, kLines, kLineBytes, 3, 24, pixels.data()};
        ScanJob& record = *job.GetScanJob();
        record.DisplayImage = &descriptor;
        record.Flags = 0x3FFF;
        static_cast<void>(imaging::CurvesToPreview(state, record, 0));
        record.DisplayImage = nullptr;
    });

    // The automatic levels of a negative's frame over the whole preview.
    CJob negative;
    negative.SetOriginal(job_ids::kNegativeDefault);
    negative.SetScanMode(job_ids::kModeRgb);
    negative.SetScanRect(0, 0, kWidth * 1200 / kDpi, kLines * 1200 / kDpi);
    negative.SetAutoAdjust(1);
    int adjusted = 0;
    const double levels_s = bench::best_seconds(5, [&] { adjusted = control.AutoAdjustJob(negative); });
    CJob positive;
    positive.SetOriginal(job_ids::kFlatbed);
    positive.SetScanMode(job_ids::kModeRgb);
    positive.SetScanRect(0, 0, kWidth * 1200 / kDpi, kLines * 1200 / kDpi);
    positive.SetAutoAdjust(1);
    const double sampled_s = bench::best_seconds(5, [&] { control.AutoAdjustJob(positive); });

    const double mb = double(bytes) / 1e6;
    std::printf("bench_preview_rerender: %d x %d RGB preview, %.1f MB; best of 5\n", kWidth, kLines, mb);
    std::printf("  memcpy                 %7.1f ms  %7.0f MB/s\n", memcpy_s * 1e3, mb / memcpy_s);
    std::printf("  memcpy + byte table    %7.1f ms  %7.0f MB/s  (the yardstick)\n", table_s * 1e3, mb / table_s);
    std::printf("  re-render (copy, 3)    %7.1f ms  %7.0f MB/s  (%.2f x the yardstick; aim 1.5 or less)\n",
                render_s * 1e3, mb / render_s, render_s / table_s);
    std::printf("  levels of a negative   %7.1f ms  %7.0f MB/s  (%.2f x the yardstick; aim 1.5 or less)%s\n",
                levels_s * 1e3, mb / levels_s, levels_s / table_s, adjusted ? "" : "  NOT COMPUTED");
    std::printf("  levels of a positive   %7.1f ms  (sampled luminance)\n", sampled_s * 1e3);
    return 0;
}

// A small preview of the simulated scanner's test chart, colour or grey, and
// the histograms the enhancement dialog hands its pages from it: luminance,
// red, green and blue, or grey.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "simulated/scanner/chart.h"
#include "source/jobs/buffer_file.h"
#include "source/jobs/image_buffer.h"

namespace dialogs_test {

enum class PreviewKind { Colour, Grey };

// 2 x 2.5 inches of the flatbed chart at 40 dpi.
inline std::unique_ptr<CImageBuffer> chart_preview(PreviewKind kind) {
    constexpr uint32_t kDpi = 40;
    scanner::ChartWindow window;
    window.left = 1200;
    window.top = 600;
    window.pixels = 80;
    window.lines = 100;
    const scanner::ChartMode mode = kind == PreviewKind::Colour ? scanner::ChartMode::Colour24 : scanner::ChartMode::Grey8;
    const size_t stride = scanner::chart_bytes_per_line(window.pixels, mode);
    BufferFileHeader header = buffer_file::empty_header();
    header.pixel_type = kind == PreviewKind::Colour ? buffer_file::kRgb : buffer_file::kGrey;
    header.bits_per_sample = 8;
    header.origin_unit = 1200;
    header.origin_x = static_cast<int32_t>(window.left);
    header.origin_y = static_cast<int32_t>(window.top);
    header.bytes_per_line = static_cast<int32_t>(stride);
    header.lines = static_cast<int32_t>(window.lines);
    header.x_dpi = kDpi;
    header.y_dpi = kDpi;
    auto image = std::make_unique<CImageBuffer>();
    EXPECT_TRUE(image->Create(header));
    std::vector<uint8_t> line(stride);
    for (uint32_t y = 0; y < window.lines; ++y) {
        scanner::render_chart_line(window, scanner::ChartResolution{kDpi, kDpi}, mode, y, line.data());
        EXPECT_TRUE(image->WriteLine(static_cast<int>(y), line.data(), static_cast<int>(stride)));
    }
    return image;
}

struct ChartHistograms {
    CHistogram luminance;  // the grey histogram of a grey preview
    CHistogram red;
    CHistogram green;
    CHistogram blue;
};

inline ChartHistograms chart_histograms(PreviewKind kind) {
    ChartHistograms out;
    for (CHistogram* h : {&out.luminance, &out.red, &out.green, &out.blue}) h->Clear();
    const auto image = chart_preview(kind);
    RECT bounds{};
    image->GetBoundsRect(&bounds);
    EXPECT_TRUE(image->ComputeLumaHistogramInRect(out.luminance, bounds, FALSE, nullptr, nullptr, nullptr));
    if (kind == PreviewKind::Colour)
        EXPECT_TRUE(image->ComputeRgbHistogramsInRect(out.red, out.green, out.blue, bounds, FALSE, nullptr, nullptr,
                                                      nullptr));
    return out;
}

}  // namespace dialogs_test

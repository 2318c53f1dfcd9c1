#include "chart_image.h"

#include <cstdint>
#include <vector>

#include "simulated/scanner/chart.h"
#include "source/jobs/buffer_file.h"
#include "source/jobs/image_buffer.h"

std::unique_ptr<CImageBuffer> chart_image(int left, int top, int pixels, int lines, int dpi) {
    scanner::ChartWindow window;
    window.left = static_cast<uint32_t>(left);
    window.top = static_cast<uint32_t>(top);
    window.pixels = static_cast<uint32_t>(pixels);
    window.lines = static_cast<uint32_t>(lines);
    const scanner::ChartMode mode = scanner::ChartMode::Colour24;
    const size_t stride = scanner::chart_bytes_per_line(window.pixels, mode);
    BufferFileHeader header = buffer_file::empty_header();
    header.pixel_type = buffer_file::kRgb;
    header.bits_per_sample = 8;
    header.origin_unit = 1200;
    header.origin_x = left;
    header.origin_y = top;
    header.bytes_per_line = static_cast<int32_t>(stride);
    header.lines = lines;
    header.x_dpi = dpi;
    header.y_dpi = dpi;
    auto image = std::make_unique<CImageBuffer>();
    if (!image->Create(header))
        return nullptr;
    std::vector<uint8_t> line(stride);
    const scanner::ChartResolution resolution{static_cast<uint32_t>(dpi), static_cast<uint32_t>(dpi)};
    for (uint32_t y = 0; y < window.lines; ++y) {
        scanner::render_chart_line(window, resolution, mode, y, line.data());
        image->WriteLine(static_cast<int>(y), line.data(), static_cast<int>(stride));
    }
    return image;
}

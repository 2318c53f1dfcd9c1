// Where the renderers read pixels: the control window's processed display
// copy while it exists, is valid, matches the image's layout and no preview
// runs (it is refilled during a preview), else the image's own block. The
// block stays locked while the reader lives.
#pragma once

#include <cstdint>

#include "source/jobs/image_buffer.h"

namespace views {

class PixelSource {
public:
    // Null pixels() for an image that is not 3 bytes a pixel or whose
    // block is shorter than its header says.
    explicit PixelSource(const CImageBuffer& image);
    ~PixelSource();
    PixelSource(const PixelSource&) = delete;
    PixelSource& operator=(const PixelSource&) = delete;

    const uint8_t* pixels() const { return m_pixels; }
    int width() const { return m_width; }
    int lines() const { return m_lines; }
    int bytes_per_line() const { return m_bytes_per_line; }
    bool from_display_buffer() const { return m_from_display; }

private:
    HGLOBAL m_block = nullptr;
    const uint8_t* m_pixels = nullptr;
    int m_width = 0;
    int m_lines = 0;
    int m_bytes_per_line = 0;
    bool m_from_display = false;
};

// Whether the image is one the renderers draw: RGB, 3 bytes a pixel.
bool is_renderable(const CImageBuffer* image);

}  // namespace views

// Test previews for the frame finders: a grey canvas drawn at 30 dpi and
// blown up to the preview's resolution so that the reduction to the
// detection image gives the canvas back, with the finders' marks drawn
// where their centres are to be found.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/frame_detection.h"

namespace imaging_test {

class Canvas {
public:
    Canvas(int width, int height, uint8_t fill) : m_width(width), m_height(height), m_pixels(size_t(width) * height, fill) {}
    int width() const { return m_width; }
    int height() const { return m_height; }
    void fill(int left, int top, int right, int bottom, uint8_t v) {  // right and bottom exclusive
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (x >= 0 && y >= 0 && x < m_width && y < m_height)
                    m_pixels[size_t(y) * m_width + x] = v;
    }
    // A strip-rail mark that the 8 x 8 scan centres at (x, y).
    void strip_mark(int x, int y) { fill(x - 3, y - 3, x + 3, y + 3, 255); }
    // A frame-holder hole that the 6 x 6 scan centres at (x, y).
    void holder_hole(int x, int y) { fill(x - 2, y - 2, x + 2, y + 2, 255); }
    uint8_t at(int x, int y) const { return m_pixels[size_t(y) * m_width + x]; }

    // The preview at scale x 30 dpi: each canvas pixel a scale x scale
    // block, rows shifted by half a block, as the reduction takes them.
    std::vector<uint8_t> preview(int scale) const {
        const int w = m_width * scale, h = m_height * scale;
        std::vector<uint8_t> rgb(size_t(w) * h * 3);
        for (int y = 0; y < h; ++y) {
            const int cy = std::min(m_height - 1, (y + scale / 2) / scale);
            for (int x = 0; x < w; ++x) {
                const uint8_t v = at(x / scale, cy);
                uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
                p[0] = v;
                p[1] = static_cast<uint8_t>(v ^ 1);  // the finders read red only
                p[2] = 7;
            }
        }
        return rgb;
    }

private:
    int m_width, m_height;
    std::vector<uint8_t> m_pixels;
};

// A detection source over pixels kept alive by the caller.
inline imaging::DetectionSource source_of(const std::vector<uint8_t>& rgb, int width, int height, int resolution) {
    imaging::DetectionSource s;
    s.width = width;
    s.height = height;
    s.pixels = rgb.data();
    s.resolution = resolution;
    return s;
}

}  // namespace imaging_test

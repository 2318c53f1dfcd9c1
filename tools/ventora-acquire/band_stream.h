// A memory transfer's rows on their way to the file: strips are gathered
// into the writer's bands, and each band goes on as soon as the strips have
// passed it, so the host holds one band whatever the page size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ventora-acquire/acquired_image.h"

namespace acquire {

// Where the bands of one image go.
class BandSink {
public:
    virtual ~BandSink() = default;
    // Before the first strip, with the image's shape (its pixels empty).
    virtual bool begin(const AcquiredImage& shape, std::string& error) = 0;
    // Whole lines from first_line on, top to bottom; data may be changed.
    virtual bool band(uint32_t first_line, uint32_t rows, uint8_t* data, std::string& error) = 0;
    // After the last band, and after a failed one, so the file is closed.
    virtual bool end(std::string& error) = 0;
    // How many lines of row_bytes one band holds.
    virtual uint32_t rows_per_band(uint32_t row_bytes) const = 0;
};

class BandStream {
public:
    BandStream(BandSink& sink, uint32_t row_bytes, uint32_t height);

    // Places length bytes at line y, x_bytes into the line. Without tiles a
    // source sends its strips top to bottom, so a line above the band
    // already handed on is refused rather than lost in silence.
    bool put(uint64_t y, uint64_t x_bytes, const uint8_t* data, uint64_t length, std::string& error);
    // Hands on every band left, lines no strip reached as zeros, as the
    // whole image held before would have had them.
    bool finish(std::string& error);

private:
    bool hand_on(std::string& error);

    BandSink& m_sink;
    uint32_t m_row_bytes;
    uint32_t m_height;
    uint32_t m_band_rows;
    uint32_t m_first = 0;  // the band's first line; lines above it are in the file
    std::vector<uint8_t> m_band;
};

}  // namespace acquire

#include "tools/ventora-acquire/band_stream.h"

#include <algorithm>
#include <cstring>

namespace acquire {

BandStream::BandStream(BandSink& sink, uint32_t row_bytes, uint32_t height)
    : m_sink(sink),
      m_row_bytes(row_bytes),
      m_height(height),
      m_band_rows(std::max<uint32_t>(1, sink.rows_per_band(row_bytes))),
      m_band(static_cast<size_t>(m_band_rows) * row_bytes, 0) {}

bool BandStream::hand_on(std::string& error) {
    const uint32_t rows = std::min(m_band_rows, m_height - m_first);
    if (!m_sink.band(m_first, rows, m_band.data(), error))
        return false;
    m_first += rows;
    std::fill(m_band.begin(), m_band.end(), uint8_t{0});
    return true;
}

bool BandStream::put(uint64_t y, uint64_t x_bytes, const uint8_t* data, uint64_t length, std::string& error) {
    if (y >= m_height || x_bytes >= m_row_bytes)
        return true;  // outside the announced image: nothing of it is kept
    if (y < m_first) {
        error = "the data source sent line " + std::to_string(y) + " after the lines below it";
        return false;
    }
    while (y >= static_cast<uint64_t>(m_first) + m_band_rows) {
        if (!hand_on(error))
            return false;
    }
    const uint64_t n = std::min<uint64_t>(length, m_row_bytes - x_bytes);
    std::memcpy(m_band.data() + (y - m_first) * m_row_bytes + x_bytes, data, n);
    return true;
}

bool BandStream::finish(std::string& error) {
    while (m_first < m_height) {
        if (!hand_on(error))
            return false;
    }
    return true;
}

}  // namespace acquire

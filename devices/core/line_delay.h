// Line-delay reassembly (QVFireWire variant 2, the bridge's scanner): in the
// fine mode the scanner sends A raw lines per line, which are averaged; its
// colour rows lie G lines apart; in the high mode each raw line holds the
// even pixels, then the odd ones, the even half E lines behind, and the
// rebuilt lines pass a smoothing stage. Reads keep the raw lines a later
// output line still needs as a carry, so no raw line is read twice.
#pragma once

#include <cstdint>
#include <vector>

#include "devices/core/colour_reassembly.h"
#include "interfaces/device_module.h"

namespace devcore {

class LineDelayReassembly {
public:
    // Starts a frame from its window and the INQUIRY data (512 bytes);
    // changes frame.Lines to the lines asked from the scanner.
    void setup(ScanFrameParameters& frame, const uint8_t* inquiry);
    bool fine() const { return m_fine; }
    bool high() const { return m_high; }
    // The frame's output lines (T).
    uint32_t total_lines() const { return m_total_lines; }
    uint32_t bytes_per_line() const { return m_bytes_per_line; }

    // n bytes of output into out; -1 when a read fails.
    int32_t read(uint8_t* out, uint32_t n, const RawReader& read_raw);

private:
    void average_into(const uint8_t* raw, uint8_t* out, uint32_t lines);
    void rebuild_line(const uint8_t* lines, uint32_t i, uint8_t* out) const;

    bool m_fine = false;
    bool m_high = false;
    bool m_first = true;
    uint32_t m_total_lines = 0;
    uint32_t m_bytes_per_line = 0;
    uint32_t m_sample_bytes = 1;
    uint32_t m_channels = 1;
    uint32_t m_pixels = 0;
    uint32_t m_average = 1;
    uint32_t m_offset[3] = {0, 0, 0};  // red, green, blue: lines ahead
    uint32_t m_stagger = 0;
    uint32_t m_carry_lines = 0;
    std::vector<uint8_t> m_raw;     // one read's raw lines
    std::vector<uint8_t> m_lines;   // averaged lines: the carry at the front
    std::vector<uint32_t> m_sums;   // one line's sums of 16-bit samples, sized at setup
    std::vector<uint16_t> m_sums8;  // the same for 8-bit samples
};

// The smoothing stage over a block of rebuilt lines, in place; the last
// line's lower neighbour is itself.
void smooth_lines(uint8_t* lines, uint32_t count, uint32_t pixels, uint32_t channels,
                  uint32_t sample_bytes);

}  // namespace devcore

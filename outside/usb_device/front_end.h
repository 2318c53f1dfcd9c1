// The analogue front end of the stand-in USB scanner, as the calibration
// commands see it: per-channel DC offsets and gains within the ranges that
// 807 and 806 report, and the lines that 810 reads. Left of the shield edge
// every pixel shows the black level, which rises with the DC offset; right
// of it the lamp, whose peak rises with the gain. The lamp can flicker so
// that no two warm-up rounds agree. Two calibration windows read images of
// the lamp strip instead of the chart: the reference-edge strip (bright
// above a scripted line, dark below) and the 66-line shading strip (each
// column a steady value with a little noise and one stray line).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "interfaces/device_module.h"

namespace outside {

struct FrontEndScript {
    uint32_t offset_range[3] = {255, 128, 0};  // upper, start, lower
    uint32_t gain_range[3] = {63, 20, 0};
    uint16_t black_start = 4;     // capabilities +86
    uint16_t black_end = 52;      // +88
    uint16_t shield_start = 37;   // +90: the shield's edge search starts at 2a + 1
    uint32_t shield_edge = 77;    // the lit pixels begin at 2a + 1 + edge + 1
    uint32_t reference_edge = 93; // first dark line of the reference strip
    uint16_t distance = 12;       // what 824 reports in +70
    uint32_t flicker_period = 0;  // line reads between lamp changes; 0 a steady lamp
};

class FrontEnd {
public:
    explicit FrontEnd(const FrontEndScript& script);

    // 802, 803: channel 1 to 3.
    void set_offset(uint8_t channel, uint32_t value);
    void set_gain(uint8_t channel, uint32_t value);
    uint32_t offset(uint8_t channel) const;
    uint32_t gain(uint8_t channel) const;

    int black_level(uint8_t channel) const;
    int lamp_level(uint8_t channel) const;

    // 810 into the record's data block, never past its length.
    void read_line(DriverCommandRecord& record);

    // The two lamp-strip images, line after line.
    static bool is_reference_window(const ScanFrameParameters& frame);
    static bool is_shading_window(const ScanFrameParameters& frame);
    std::vector<uint8_t> reference_image(uint32_t pixels, uint32_t lines) const;
    // 8-bit samples, 3 per pixel for colour.
    std::vector<uint8_t> shading_image(uint32_t pixels, uint32_t lines, bool colour) const;
    // The value the shading strip shows in column x, channel c (0 to 2).
    static uint8_t shading_value(uint32_t x, int channel);

    const FrontEndScript& script() const { return m_script; }

private:
    FrontEndScript m_script;
    uint32_t m_offset[3];
    uint32_t m_gain[3];
    uint64_t m_lines_read = 0;
};

}  // namespace outside

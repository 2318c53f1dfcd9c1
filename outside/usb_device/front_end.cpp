/*
 * Models the scanner's analogue front end as plain arithmetic: offsets and gains per channel go
 * in, pixel levels come out. read_line() draws on both levels and counts its calls, and that count
 * drives the lamp's flicker. The window tests tell a caller when to serve one of the generated
 * strip images instead of a scan.
 */
#include "outside/usb_device/front_end.h"

#include <algorithm>

#include "interfaces/calibrate_scanner_record.h"

namespace outside {

namespace {

// The offset at which each channel's black level leaves zero, and each
// channel's lamp lift: unequal, so a swapped channel shows.
constexpr int kOffsetBase[3] = {90, 100, 110};
constexpr int kLampLift[3] = {20, 22, 25};
constexpr int kGainSlope = 3;

int clamp8(int v) { return std::clamp(v, 0, 255); }

// Channels 1 to 3 become 0 to 2; any other number falls on the middle channel, so the arrays are
// never indexed out of range.
int index_of(uint8_t channel) { return channel >= 1 && channel <= 3 ? channel - 1 : 1; }

}  // namespace

FrontEnd::FrontEnd(const FrontEndScript& script) : m_script(script) {
    for (int c = 0; c < 3; ++c) {
        // Element 1 is the range's start value, so the defaults begin at offset 128 and gain 20.
        m_offset[c] = script.offset_range[1];
        m_gain[c] = script.gain_range[1];
    }
}

void FrontEnd::set_offset(uint8_t channel, uint32_t value) { m_offset[index_of(channel)] = value; }
void FrontEnd::set_gain(uint8_t channel, uint32_t value) { m_gain[index_of(channel)] = value; }
uint32_t FrontEnd::offset(uint8_t channel) const { return m_offset[index_of(channel)]; }
uint32_t FrontEnd::gain(uint8_t channel) const { return m_gain[index_of(channel)]; }

int FrontEnd::black_level(uint8_t channel) const {
    const int c = index_of(channel);
    // Capped at 1000 before the cast, so a huge unsigned value cannot turn negative. Offset 128
    // gives 38, 28 and 18 for the three channels; anything up to 90 leaves the first at 0.
    return clamp8(static_cast<int>(std::min<uint32_t>(m_offset[c], 1000)) - kOffsetBase[c]);
}

int FrontEnd::lamp_level(uint8_t channel) const {
    const int c = index_of(channel);
    int level = kLampLift[c] + kGainSlope * static_cast<int>(std::min<uint32_t>(m_gain[c], 1000));
    // A flickering lamp is a tenth darker in every other period.
    if (m_script.flicker_period != 0 && (m_lines_read / m_script.flicker_period) % 2 == 1)
        level = level * 9 / 10;
    return clamp8(level);
}

void FrontEnd::read_line(DriverCommandRecord& record) {
    auto* out = static_cast<uint8_t*>(record.Data);
    const bool colour = QV_AFE_READ_MODE(&record) == QV_AFE_READ_COLOUR;
    const size_t pixel_bytes = colour ? 3 : 1;
    const size_t wanted = size_t{record.Value52} * pixel_bytes;
    const size_t bytes = out == nullptr ? 0 : std::min<size_t>(wanted, record.DataLength);
    // With the defaults this is 2 * 37 + 1 + 77 + 1 = 153, so pixel 152 is the last black one.
    const uint64_t lit_from = uint64_t{2} * m_script.shield_start + 1 + m_script.shield_edge + 1;
    const int black[3] = {black_level(1), black_level(2), black_level(3)};
    const int lamp[3] = {lamp_level(1), lamp_level(2), lamp_level(3)};
    const int grey_channel = index_of(record.ColorChannel);
    for (size_t i = 0; i < bytes; ++i) {
        // Counted from the record's start pixel, so a read beginning at 150 turns bright at its
        // fourth pixel. In colour three bytes share one pixel number.
        const uint64_t pixel = record.Value58 + i / pixel_bytes;
        const int c = colour ? static_cast<int>(i % 3) : grey_channel;
        out[i] = static_cast<uint8_t>(pixel < lit_from ? black[c] : lamp[c]);
    }
    // Advances even when no byte was written, so flicker follows calls, not data.
    ++m_lines_read;
}

bool FrontEnd::is_reference_window(const ScanFrameParameters& f) {
    return f.Source == 17 && f.ColorMode == 2 && f.ResolutionX == 300 && f.ResolutionY == 600 &&
           f.Width == 1200 && f.Length == 180 && f.UpperLeftX == 1200 && f.UpperLeftY == 84;
}

bool FrontEnd::is_shading_window(const ScanFrameParameters& f) { return f.Length == 66 && f.Lines == 66; }

// One byte per pixel. With the default edge, rows 0 to 92 hold 200 to 206 and the rest 30 to 34.
std::vector<uint8_t> FrontEnd::reference_image(uint32_t pixels, uint32_t lines) const {
    std::vector<uint8_t> image(size_t{pixels} * lines);
    for (uint32_t y = 0; y < lines; ++y)
        for (uint32_t x = 0; x < pixels; ++x)
            image[size_t{y} * pixels + x] =
                static_cast<uint8_t>(y < m_script.reference_edge ? 200 + (x % 7) : 30 + (x % 5));
    return image;
}

uint8_t FrontEnd::shading_value(uint32_t x, int channel) {
    // Stays within 60 to 209, so noise of one cannot wrap a byte. Column 10 of channel 1 gives 60
    // + (70 + 31) % 150 = 161.
    return static_cast<uint8_t>(60 + (x * 7 + static_cast<uint32_t>(channel) * 31) % 150);
}

std::vector<uint8_t> FrontEnd::shading_image(uint32_t pixels, uint32_t lines, bool colour) const {
    const size_t channels = colour ? 3 : 1;
    std::vector<uint8_t> image(size_t{pixels} * lines * channels);
    for (uint32_t y = 0; y < lines; ++y) {
        for (uint32_t x = 0; x < pixels; ++x) {
            for (size_t c = 0; c < channels; ++c) {
                // Grey uses the middle channel's pattern.
                const int channel = colour ? static_cast<int>(c) : 1;
                int v = shading_value(x, channel);
                // Noise of one either side on a few lines, and a stray bright line.
                if (y % 11 == 3)
                    v += 1;
                else if (y % 11 == 7)
                    v -= 1;
                if (y == 5)
                    v = 255;
                image[(size_t{y} * pixels + x) * channels + c] = static_cast<uint8_t>(v);
            }
        }
    }
    return image;
}

}  // namespace outside

// The DC offset and gain adjustments of the calibrating device.
#include "engine/calibrate_levels.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/calibrating_device.h"
#include "interfaces/status.h"
#include "platform/win/responder.h"

namespace engine {

namespace {

// Tunes the front end's DC offset and gain until each channel in use meets its target level.
// CalibrateDcOffset and CalibrateVgaGain run the same loop: send one trial value per channel, read
// a line, and feed each channel's measurement to its LevelSearch, which picks the next value.
// Offsets are judged by the mean of the black pixels, gains by the peak. Results go to the
// device's members and to the calibration settings, where the next run finds its start values.
// Commands share the one m_command record, so its fields are filled before each send.
constexpr int kMaxRounds = 600;  // well above the steps of any 8-bit range
constexpr int kDropRound = 3;
constexpr double kStoredMiss = 4.0;
constexpr char kLetters[] = "RGB";

}  // namespace

// A stored value outside the reported range is dropped, and the search then begins at the device's
// start value. Steps of one suit a stored value because it is expected to be near the goal;
// otherwise halving is used unless always_step is set.
void LevelSearch::start(const uint32_t range[3], int32_t stored, bool always_step) {
    m_upper = range[0];
    m_lower = range[2];
    m_always_step = always_step;
    m_from_stored = stored != kNoStoredValue && stored >= m_lower && stored <= m_upper;
    m_value = m_from_stored ? stored : static_cast<int32_t>(range[1]);
    m_stepping = m_from_stored || always_step;
    m_done = false;
}

// Assumes that a higher value gives a higher level. Each measured value becomes the upper or lower
// bound, so the interval only shrinks. With bounds 0 and 255 and a value of 128 that is too high,
// the next value is 64; if that is too low, it is 96. Once the search is done, further calls
// change nothing, so a finished channel can be fed while others go on.
void LevelSearch::feed(double level, double target, int round) {
    if (m_done)
        return;
    // The accepted band is open below and closed above: for a target of 5, a level of 4.6 or 5.0
    // ends the search, while 4.0 and 5.1 don't.
    if (level <= target && level > target - 1) {
        m_done = true;
        return;
    }
    // The bounds from the first two rounds are kept. A stored 100 that is too high in a range from
    // 0 goes to 99 and 98; if 98 is still 4 or more off, the next value is 49.
    if (round == kDropRound && m_from_stored && !m_always_step && std::fabs(level - target) >= kStoredMiss)
        m_stepping = false;
    const bool lower_it = level > target;
    if (lower_it)
        m_upper = m_value;
    else
        m_lower = m_value;
    // No untried value is left between the bounds. m_value is left alone, so value() reports the
    // setting measured last, not an untested one.
    if (m_upper - m_lower <= 1) {
        m_done = true;
        return;
    }
    int64_t next;
    if (m_stepping)
        next = lower_it ? int64_t{m_value} - 1 : int64_t{m_value} + 1;
    else
        next = lower_it ? (m_lower + m_value) / 2 : (m_value + m_upper) / 2;
    m_value = static_cast<int32_t>(std::clamp(next, m_lower, m_upper));
}

// Bounds are in 1200 dpi units: 16 and 80 at 300 dpi give a pitch of 4 and 64 / 4 = 16 pixels. An
// end not after the start counts as an empty span and yields 1, so callers can divide by the
// result.
uint32_t optical_black_pixels(uint16_t start, uint16_t end, uint16_t x_resolution, uint32_t limit) {
    const uint32_t pitch = std::max<uint32_t>(1, x_resolution == 0 ? 1 : 1200u / x_resolution);
    const uint32_t span = end > start ? static_cast<uint32_t>(end - start) : 0;
    return std::clamp<uint32_t>(span / pitch, 1, std::max<uint32_t>(limit, 1));
}

namespace {

// Channel numbers a search runs over: all three for colour, green for grey.
struct ChannelSet {
    // Channel numbers count from 1 while the arrays count from 0, hence the ch - 1 in the loops.
    // Grey uses channel 2, so its result lands in index 1 and the other two entries stay as they
    // were.
    uint8_t first, last;
};

}  // namespace

// Sweeps the whole range from the lower bound up and writes one line of measurements per value
// into the calibration settings. It leaves the front end at the last value swept; the searches
// send their own values before each read, so they don't depend on that.
int32_t AfeUsbScannerDevice::level_test_series(bool gain_series, uint32_t pixels, uint16_t start, uint32_t black) {
    const bool is_colour = colour();
    const ChannelSet set = is_colour ? ChannelSet{1, 3} : ChannelSet{2, 2};
    const uint32_t* range = gain_series ? m_gainRange : m_offsetRange;
    const char* section = gain_series ? "QAPI_VGA_TEST" : "QAPI_DC_TEST";
    int step = calibration_int(section, gain_series ? "VGARange " : "DCRange ", 1);
    // A step of 0 or less would keep the sweep from ever reaching the upper bound.
    if (step < 1)
        step = 1;
    const size_t pixel_bytes = is_colour ? 3 : 1;
    auto* line = static_cast<uint8_t*>(heap_alloc(pixels * pixel_bytes));
    if (line == nullptr)
        return 0;
    for (int64_t v = range[2]; v <= range[0]; v += step) {
        for (uint8_t ch = set.first; ch <= set.last; ++ch) {
            m_command->ColorChannel = ch;
            if (gain_series) {
                m_command->Value36 = static_cast<uint32_t>(v);
                (void)send(QV_AFE_CMD_SET_GAIN);
            } else {
                m_command->Value28 = m_command->Value32 = static_cast<uint32_t>(v);
                (void)send(QV_AFE_CMD_SET_OFFSET);
            }
        }
        (void)read_line(line, static_cast<uint32_t>(pixels * pixel_bytes), pixels, m_frame->ResolutionX, start,
                        is_colour ? QV_AFE_READ_COLOUR : QV_AFE_READ_GREY);
        // The same measure as the search: the black pixels' mean for the
        // offsets, the peak for the gains; in tenths.
        int tenths[3] = {};
        for (int c = 0; c < 3; ++c) {
            // A grey line has one sample per pixel, so the same measurement is written under R, G
            // and B.
            const size_t at = is_colour ? static_cast<size_t>(c) : 0;
            if (black > 0) {
                uint64_t sum = 0;
                for (uint32_t p = 0; p < black; ++p)
                    sum += line[p * pixel_bytes + at];
                // Tenths are kept as whole numbers and cut, not rounded: a sum of 83 over 16
                // pixels gives 51, written as 5.1.
                tenths[c] = static_cast<int>(sum * 10 / black);
            } else {
                uint8_t peak = 0;
                for (uint32_t p = 0; p < pixels; ++p)
                    peak = std::max(peak, line[p * pixel_bytes + at]);
                tenths[c] = peak * 10;
            }
        }
        const std::string key = gain_series ? formatted("SetVGA[%d]", static_cast<int>(v))
                                            : formatted("Set%d", static_cast<int>(v));
        write_calibration_text(section, key,
                               formatted("R[%d.%d],G[%d.%d], B[%d.%d] ", tenths[0] / 10, tenths[0] % 10,
                                         tenths[1] / 10, tenths[1] % 10, tenths[2] / 10, tenths[2] % 10));
    }
    (void)platform::MessageBoxA(nullptr,
                                gain_series ? "VGA Test is finish, Please cancel this process"
                                            : "DC Test is finish, Please cancel this process",
                                "Calibration", MB_OK);
    return 1;
}

namespace {

// For chips 6, 8 and 11 the values are kept per resolution, as in AFEParam-Reflective-300; other
// chips share one section for all resolutions. Reading and writing both go through this name, so a
// change here loses the stored start values.
std::string front_end_section(int32_t chip, bool film, uint16_t x_resolution) {
    const char* kind = film ? "Transmissive" : "Reflective";
    if (chip == 6 || chip == 8 || chip == 11)
        return formatted("AFEParam-%s-%d", kind, x_resolution);
    return formatted("AFEParam-%s", kind);
}

}  // namespace

// m_offsetRange must already hold the device's range, as it isn't requested here. Type 2 moves in
// steps of one throughout, and where it has no stored value of its own it starts from the one type
// 1 saved.
int32_t AfeUsbScannerDevice::CalibrateDcOffset(int type) {
    if (!m_frame || !m_command || !m_capabilities)
        return 0;
    const bool is_colour = colour();
    const ChannelSet set = is_colour ? ChannelSet{1, 3} : ChannelSet{2, 2};
    const uint16_t x = m_frame->ResolutionX;
    const uint32_t cap = static_cast<uint32_t>(8.5 * x);
    // The line is capped by the resolution: colour at 75 dpi reads 637 pixels, at 300 dpi the full
    // 750. The same count limits the black pixels, so their sum stays inside the line.
    const uint32_t pixels = std::max<uint32_t>(1, std::min<uint32_t>(is_colour ? 750 : 2500, cap));
    const uint32_t black =
        optical_black_pixels(m_capabilities->Network86, m_capabilities->Network88, x, pixels);
    const size_t pixel_bytes = is_colour ? 3 : 1;
    auto* line = static_cast<uint8_t*>(heap_alloc(pixels * pixel_bytes));
    if (line == nullptr)
        return 0;
    const std::string section = front_end_section(m_chipVendor, film(), x);
    if (calibration_int("QAPI_DC_TEST", "DCTest", 0) == 1)
        (void)level_test_series(false, pixels, static_cast<uint16_t>(m_capabilities->Network86 + 1), black);

    LevelSearch search[3];
    double target[3] = {};
    for (uint8_t ch = set.first; ch <= set.last; ++ch) {
        const int i = ch - 1;
        target[i] = calibration_int("OFFSET_THRESHOLD", formatted("OFFSET_FLB%d_%c", type, kLetters[i]), 5);
        int32_t stored = calibration_int(section, formatted("DCOffset%d[%d]", type, ch), kNoStoredValue);
        if (type == 2 && stored == kNoStoredValue)
            stored = calibration_int(section, formatted("DCOffset1[%d]", ch), kNoStoredValue);
        search[i].start(m_offsetRange, stored, type == 2);
    }
    bool all_done = false;
    for (int round = 1; round <= kMaxRounds && !all_done; ++round) {
        // Every channel in use gets its value before the read, so one line measures them together.
        // Finished channels are sent their final value again.
        for (uint8_t ch = set.first; ch <= set.last; ++ch) {
            m_command->ColorChannel = ch;
            m_command->Value28 = m_command->Value32 = static_cast<uint32_t>(search[ch - 1].value());
            (void)send(QV_AFE_CMD_SET_OFFSET);
        }
        if (read_line(line, static_cast<uint32_t>(pixels * pixel_bytes), pixels, x,
                      static_cast<uint16_t>(m_capabilities->Network86 + 1),
                      is_colour ? QV_AFE_READ_COLOUR : QV_AFE_READ_GREY) != status::kOk)
            return 0;
        if (m_settings.save_dc_raw)
            SaveDebugDump(line, pixels * pixel_bytes, type == 1 ? "DCRaw1.raw" : "DCRaw2.raw");
        all_done = true;
        for (uint8_t ch = set.first; ch <= set.last; ++ch) {
            const int i = ch - 1;
            uint64_t sum = 0;
            for (uint32_t p = 0; p < black; ++p)
                sum += line[p * pixel_bytes + (is_colour ? static_cast<size_t>(i) : 0)];
            search[i].feed(static_cast<double>(sum) / black, target[i], round);
            all_done = all_done && search[i].done();
        }
    }
    // Running out of rounds returns before anything is stored, so the values of an earlier
    // calibration survive.
    if (!all_done)
        return 0;
    std::string data;
    for (uint8_t ch = set.first; ch <= set.last; ++ch) {
        const int32_t value = search[ch - 1].value();
        m_dcLevel[ch - 1] = value;
        write_calibration_int(section, formatted("DCOffset%d[%d]", type, ch), value);
        m_command->ColorChannel = ch;
        m_command->Value28 = m_command->Value32 = static_cast<uint32_t>(value);
        (void)send(QV_AFE_CMD_SET_OFFSET);
        data += formatted("%c=%d\n", kLetters[ch - 1], value);
    }
    if (type == 2)
        (void)send(QV_AFE_CMD_OFFSET_DONE);
    if (m_settings.save_dc_data)
        SaveDebugDump(data.data(), data.size(), type == 1 ? "DCData1.txt" : "DCData2.txt");
    show_status(formatted("DC offsets (%d): %s", type, data.c_str()));
    return 1;
}

// Works like the offset search, but asks the device for the range first and measures the brightest
// pixel. Peaks are whole numbers, so with a target of 105 only a peak of exactly 105 ends the
// search by level; otherwise it ends when the bounds are one apart.
int32_t AfeUsbScannerDevice::CalibrateVgaGain() {
    if (!m_frame || !m_command)
        return 0;
    const bool is_colour = colour();
    const ChannelSet set = is_colour ? ChannelSet{1, 3} : ChannelSet{2, 2};
    const uint16_t x = m_frame->ResolutionX;
    const uint32_t pixels = std::max<uint32_t>(1, static_cast<uint32_t>(film() ? 4.0 * x : 8.5 * x));
    const size_t pixel_bytes = is_colour ? 3 : 1;
    auto* line = static_cast<uint8_t*>(heap_alloc(pixels * pixel_bytes));
    if (line == nullptr)
        return 0;
    m_command->ColorChannel = 1;
    (void)send(QV_AFE_CMD_GAIN_RANGE);
    // The reply arrives through the record's pointers. This one range, requested with channel 1,
    // serves each channel's search.
    m_gainRange[0] = *m_command->InOut16;
    m_gainRange[1] = *m_command->InOut20;
    m_gainRange[2] = *m_command->InOut24;
    const std::string section = front_end_section(m_chipVendor, film(), x);

    LevelSearch search[3];
    double target[3] = {};
    for (uint8_t ch = set.first; ch <= set.last; ++ch) {
        const int i = ch - 1;
        // Source 221 has a fixed target, while the other sources read theirs from the settings,
        // with 75 for source 255 and 105 for the rest as defaults.
        if (m_frame->Source == 221)
            target[i] = 240;
        else if (m_frame->Source == 255)
            target[i] = calibration_int("GAIN_THRESHOLD", formatted("VGA_TRANSMISSIVE_%c", kLetters[i]), 75);
        else
            target[i] = calibration_int("GAIN_THRESHOLD", formatted("VGA_FLB_%c", kLetters[i]), 105);
        search[i].start(m_gainRange, calibration_int(section, formatted("VGAGain[%d]", ch), kNoStoredValue), false);
    }
    // m_xOffset comes from FindSer and is signed. Without the clamp, -5 would turn into 65531 in
    // the 16-bit start.
    const uint16_t start = static_cast<uint16_t>(std::clamp<int32_t>(m_xOffset, 0, 0xFFFF));
    // A black count of 0 makes the series measure peaks, as the gain search does.
    if (calibration_int("QAPI_VGA_TEST", "VGATest", 0) == 1)
        (void)level_test_series(true, pixels, start, 0);
    bool all_done = false;
    for (int round = 1; round <= kMaxRounds && !all_done; ++round) {
        for (uint8_t ch = set.first; ch <= set.last; ++ch) {
            m_command->ColorChannel = ch;
            m_command->Value36 = static_cast<uint32_t>(search[ch - 1].value());
            (void)send(QV_AFE_CMD_SET_GAIN);
        }
        if (read_line(line, static_cast<uint32_t>(pixels * pixel_bytes), pixels, x, start,
                      is_colour ? QV_AFE_READ_COLOUR : QV_AFE_READ_GREY) != status::kOk)
            return 0;
        all_done = true;
        for (uint8_t ch = set.first; ch <= set.last; ++ch) {
            const int i = ch - 1;
            uint8_t peak = 0;
            for (uint32_t p = 0; p < pixels; ++p)
                peak = std::max(peak, line[p * pixel_bytes + (is_colour ? static_cast<size_t>(i) : 0)]);
            search[i].feed(peak, target[i], round);
            all_done = all_done && search[i].done();
        }
    }
    if (!all_done)
        return 0;
    std::string data;
    for (uint8_t ch = set.first; ch <= set.last; ++ch) {
        const int32_t value = search[ch - 1].value();
        m_gain[ch - 1] = value;
        write_calibration_int(section, formatted("VGAGain[%d]", ch), value);
        m_command->ColorChannel = ch;
        m_command->Value36 = static_cast<uint32_t>(value);
        (void)send(QV_AFE_CMD_SET_GAIN);
        data += formatted("%c=%d\n", kLetters[ch - 1], value);
    }
    if (m_settings.save_vga_data)
        SaveDebugDump(data.data(), data.size(), "VGAData.txt");
    show_status(formatted("Gains: %s", data.c_str()));
    return 1;
}

}  // namespace engine

// AfeUsbScannerDevice::WarmupTest: lines read once a second until the lamp
// is steady, or for at most 80 seconds; every wait runs on the clock.
#include "engine/calibrate_warmup.h"

#include <cmath>

#include "engine/calibrating_device.h"
#include "interfaces/status.h"
#include "platform/win/clock.h"

namespace engine {

// The allowance scales with the earlier sum: after 1000000 a sum of 1011000 agrees and 1013000
// does not. A previous sum of 0 agrees only with another 0, and one channel out of range is enough
// to fail the round.
bool warmup_rounds_agree(const uint64_t* previous, const uint64_t* current, int channels) {
    for (int c = 0; c < channels; ++c) {
        const double before = static_cast<double>(previous[c]);
        if (std::fabs(static_cast<double>(current[c]) - before) > kWarmupAgreement * before)
            return false;
    }
    return true;
}

int32_t AfeUsbScannerDevice::WarmupTest() {
    if (!m_frame || !m_command)
        return 0;
    const bool is_colour = colour();
    const bool on_film = film();
    uint32_t width;
    uint16_t resolution;
    if (m_chipVendor == 8 || m_chipVendor == 11) {
        width = on_film ? 4800 : 9600;
        resolution = 1200;
    } else {
        width = on_film ? 2400 : 4800;
        resolution = 600;
    }
    const int lines = is_colour ? 6 : 3;
    const size_t pixel_bytes = is_colour ? 3 : 1;
    const uint32_t line_bytes = static_cast<uint32_t>(width * pixel_bytes);
    uint8_t* buffers[6] = {};
    for (uint8_t*& b : buffers) {
        // heap_alloc gives null when the device has no heap, so the test then ends with 0. The
        // buffers are not freed one by one; destroy_heap releases them with the whole heap.
        b = static_cast<uint8_t*>(heap_alloc(line_bytes));
        if (b == nullptr)
            return 0;
    }
    const bool log_rounds = calibration_int("QAPI_WARMUP_TEST", "TEST_WARMUP", 0) == 1;
    const int channels = is_colour ? 3 : 1;
    uint64_t previous[3] = {};
    bool have_previous = false;
    const uint64_t start = platform::Clock::now_ms();
    for (;;) {
        const uint64_t elapsed = platform::Clock::now_ms() - start;
        if (elapsed >= kWarmupLimitMs)
            break;
        // The limit check above keeps elapsed under 80000, so the unsigned subtraction cannot
        // wrap; the wait is 1000 ms at the start and 960 ms after 40 seconds.
        platform::Clock::sleep_ms((1000000 - elapsed) / 1000);
        uint64_t sums[3] = {};
        for (int l = 0; l < lines; ++l) {
            (void)read_line(buffers[l], line_bytes, width, resolution, 0,
                            is_colour ? QV_AFE_READ_COLOUR : QV_AFE_READ_GREY);
            // Colour bytes are interleaved, so i % 3 picks the channel; grey lines add up in
            // sums[0] alone. At 9600 pixels, 6 lines and 255 per sample a channel reaches
            // 14688000.
            for (uint32_t i = 0; i < line_bytes; ++i)
                sums[is_colour ? i % 3 : 0] += buffers[l][i];
        }
        if (log_rounds) {
            const uint64_t ticks = (platform::Clock::now_ms() - start) / 60;
            write_calibration_text("QAPI_WARMUP_TEST", formatted("Range[%llu]", static_cast<unsigned long long>(ticks)),
                                   formatted("%llu,%llu,%llu", static_cast<unsigned long long>(sums[0]),
                                             static_cast<unsigned long long>(sums[1]),
                                             static_cast<unsigned long long>(sums[2])));
        }
        // The first round has nothing to compare with, so ending early takes at least two. Running
        // into the time limit also returns 1.
        if (have_previous && warmup_rounds_agree(previous, sums, channels))
            break;
        for (int c = 0; c < 3; ++c)
            previous[c] = sums[c];
        have_previous = true;
    }
    show_status(formatted("Warm-up: %llu ms", static_cast<unsigned long long>(platform::Clock::now_ms() - start)));
    return 1;
}

}  // namespace engine

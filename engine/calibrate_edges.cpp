// The reference edge (FindLer) and the shield edge (FindSer).
#include "engine/calibrate_edges.h"

#include <algorithm>
#include <vector>

#include "engine/calibrating_device.h"
#include "engine/module_binding.h"
#include "interfaces/status.h"
#include "platform/win/responder.h"

namespace engine {

namespace {

// Locates two positions from brightness steps in scanned lines and leaves them in the device for
// other calibration steps. FindLer scans a strip, has reference_position reduce it through
// reference_edge_line, and stores the carriage position with the y offset and targets for film or
// non-film. FindSer reads one grey line, takes its largest_rise and lets shield_x_offset turn that
// into the x offset, where CalibrateVgaGain starts its lines. Both return 1 on success and 0 on
// failure, and store positions only after a complete read.
constexpr uint32_t kSampleStep = 20;
constexpr uint32_t kGroupLines = 10;
constexpr uint32_t kShieldPixels = 250;
constexpr uint16_t kShieldResolution = 600;
constexpr uint32_t kShieldFarRise = 141;

}  // namespace

int32_t reference_edge_line(const uint8_t* image) {
    double means[kLerLines];
    for (uint32_t y = 0; y < kLerLines; ++y) {
        const uint8_t* line = image + size_t{y} * kLerPixels;
        uint32_t sum = 0;
        for (uint32_t x = 0; x < kLerPixels; x += kSampleStep)
            sum += line[x];
        means[y] = static_cast<double>(sum) / (kLerPixels / kSampleStep);
    }
    constexpr uint32_t groups = kLerLines / kGroupLines;
    double sums[groups] = {};
    for (uint32_t y = 0; y < kLerLines; ++y)
        sums[y / kGroupLines] += means[y];
    uint32_t group = 0;
    double drop = sums[0] - sums[1];
    for (uint32_t g = 1; g + 1 < groups; ++g)
        if (sums[g] - sums[g + 1] > drop) {
            drop = sums[g] - sums[g + 1];
            group = g;
        }
    // The edge may lie in the chosen group or in the next one, since a partly dark group shares
    // the drop with its neighbour. Thirty lines from one group earlier cover both cases.
    const uint32_t first = group >= 1 ? (group - 1) * kGroupLines : 0;
    const uint32_t last = std::min(first + 30, kLerLines - 1);  // the drop after it must be in the strip
    uint32_t line = first;
    drop = means[first] - means[first + 1];
    for (uint32_t y = first + 1; y < last; ++y)
        if (means[y] - means[y + 1] > drop) {
            drop = means[y] - means[y + 1];
            line = y;
        }
    return static_cast<int32_t>(line);
}

int32_t reference_position(const uint8_t* image) {
    return static_cast<int32_t>(kLerLines) - reference_edge_line(image);
}

// Differences are taken as int, so a line that only falls still yields its mildest fall. Equal
// rises keep the first index, and fewer than two pixels give 0.
uint32_t largest_rise(const uint8_t* line, size_t count) {
    uint32_t best = 0;
    int best_rise = count >= 2 ? line[1] - line[0] : 0;
    for (size_t c = 1; c + 1 < count; ++c)
        if (line[c + 1] - line[c] > best_rise) {
            best_rise = line[c + 1] - line[c];
            best = static_cast<uint32_t>(c);
        }
    return best;
}

// The rise is counted in 600 dpi pixels and scaled to the base resolution by a whole factor. With
// a = 10, rise = 40 and base 1200 the result is 20 + 40 * 2 + 61 = 161, or 2860 for film. From a
// rise of 141 the position is ignored and a fixed distance is used: 301, or 2883 for film.
int32_t shield_x_offset(uint32_t a, uint32_t rise, uint32_t base_resolution, bool film) {
    const int32_t start = static_cast<int32_t>(2 * a);
    if (rise < kShieldFarRise)
        return start + static_cast<int32_t>(rise * (base_resolution / kShieldResolution)) + (film ? 2760 : 61);
    return start + 1 + (film ? 2862 : 2 * 140);
}

int32_t AfeUsbScannerDevice::FindLer() {
    constexpr uint32_t bytes = kLerPixels * kLerLines;
    if (m_settings.test_even_odd) {
        // Even and odd pixels come through separate paths of the sensor;
        // their means per channel show a mismatch.
        auto* small = static_cast<uint8_t*>(heap_alloc(300));
        auto* large = static_cast<uint8_t*>(heap_alloc(4000));
        if (small != nullptr && large != nullptr) {
            (void)read_line(small, 300, 100, 300, 0, QV_AFE_READ_COLOUR);
            (void)read_line(large, 4000, 1333, 300, 0, QV_AFE_READ_COLOUR);
            for (int c = 0; c < 3; ++c) {
                double even = 0, odd = 0;
                size_t evens = 0, odds = 0;
                for (size_t p = 0; p * 3 + c < 3999; ++p) {
                    if (p % 2 == 0) {
                        even += large[p * 3 + c];
                        ++evens;
                    } else {
                        odd += large[p * 3 + c];
                        ++odds;
                    }
                }
                m_evenMean[c] = evens ? even / evens : 0;
                m_oddMean[c] = odds ? odd / odds : 0;
            }
            const std::string text = formatted("Even/Odd R %.2f/%.2f G %.2f/%.2f B %.2f/%.2f", m_evenMean[0],
                                               m_oddMean[0], m_evenMean[1], m_oddMean[1], m_evenMean[2], m_oddMean[2]);
            (void)platform::MessageBoxA(nullptr, text.c_str(), "Calibration", MB_OK);
        }
    }
    // The strip's window is set up in a copy, so *m_frame keeps the scan's own parameters. The
    // size in bytes counts one byte per pixel, which ties it to the 8 bits set here.
    ScanFrameParameters window = *m_frame;
    window.Source = 17;
    window.ColorMode = 2;
    window.ImageComposition = 2;
    window.BitsPerSample = 8;
    window.ResolutionX = 300;
    window.ResolutionY = 600;
    window.Width = window.PixelsPerLine = kLerPixels;
    window.Length = window.Lines = kLerLines;
    window.UpperLeftX = 1200;
    window.UpperLeftY = 84;
    auto* image = static_cast<uint8_t*>(heap_alloc(bytes));
    if (image == nullptr)
        return 0;
    if (LLSetScanFrameParameter(&window) != status::kOk)
        return 0;
    if (LLScan(QVD_SCAN_PREVIEW) != status::kOk)
        return 0;
    uint32_t done = 0;
    int32_t rc = status::kOk;
    // A read may deliver less than asked, so the loop goes on from where the last one ended. A
    // count of 0 or one beyond the space left ends it, and the short total then fails the call
    // after I/O is stopped.
    while (done < bytes) {
        uint32_t n = bytes - done;
        rc = LLRawRead(image + done, &n, QVD_DATA_IMAGE, nullptr);
        if (rc != status::kOk || n == 0 || n > bytes - done)
            break;
        done += n;
    }
    (void)LLStopIO();
    if (done < bytes)
        return 0;
    if (m_settings.save_ler_raw)
        SaveDebugDump(image, bytes, "LerRaw.raw");
    // CalibrateShading adds its own line count to this value, so it has to be set first.
    m_lineCount = reference_position(image);
    const bool on_film = film();
    m_yOffset = on_film ? 2854 : 130;
    m_targets[0] = on_film ? 2050 : -321;
    m_targets[1] = -321;
    return 1;
}

int32_t AfeUsbScannerDevice::FindSer() {
    if (!m_capabilities)
        return 0;
    const uint32_t a = m_capabilities->Network90;
    uint8_t line[kShieldPixels] = {};
    if (read_line(line, sizeof line, kShieldPixels, kShieldResolution, static_cast<uint16_t>(2 * a + 1),
                  QV_AFE_READ_GREY) != status::kOk)
        return 0;
    if (m_settings.save_ser_raw)
        SaveDebugDump(line, sizeof line, "SerRaw.raw");
    const uint32_t rise = largest_rise(line, kShieldPixels);
    m_xOffset = shield_x_offset(a, rise, m_baseResolution, film());
    return 1;
}

}  // namespace engine

// AfeUsbScannerDevice::CalibrateShading: a strip of 66 lines under the lamp,
// reduced column by column to the values the front end evens out.
#include "engine/calibrate_shading.h"

#include <algorithm>
#include <cstring>

#include "engine/calibrating_device.h"
#include "engine/module_binding.h"
#include "interfaces/status.h"

namespace engine {

namespace {

// Scans a strip of 66 lines and gives the front end one representative value per column and
// channel, with the level to reach. CalibrateShading sets up the scan window, reads the strip
// completely, then reduces and sends one channel after another. shading_column_value and
// shading_column_value16 do the reduction: they find the most common level through mode_bin and
// average only the samples near it, so dust or a stray line hardly counts. The lines it moves are
// added to m_lineCount, which FindLer sets.
constexpr uint32_t kShadingLines = 66;
constexpr int kNearMode = 2;  // samples this close to the mode count in its mean
constexpr char kLetters[] = "RGB";

// The bin with the most samples, counting its two neighbours; the first of
// equals wins.
size_t mode_bin(const uint32_t* histogram, size_t bins) {
    size_t best = 0;
    uint32_t best_count = 0;
    for (size_t v = 0; v < bins; ++v) {
        const uint32_t count = histogram[v] + (v > 0 ? histogram[v - 1] : 0) + (v + 1 < bins ? histogram[v + 1] : 0);
        if (count > best_count) {
            best_count = count;
            best = v;
        }
    }
    return best;
}

}  // namespace

// With 30 samples of 200 and 36 of 201, bins 200 and 201 both count 66 and the first wins. The
// mean over bins 198 to 202 is 13236 / 66, rounded to 201. A sample of 90 in the column would be
// left out. A count of 0 gives 0.
uint8_t shading_column_value(const uint8_t* samples, size_t count, size_t stride) {
    uint32_t histogram[256] = {};
    for (size_t i = 0; i < count; ++i)
        ++histogram[samples[i * stride]];
    const size_t mode = mode_bin(histogram, 256);
    uint64_t sum = 0, weight = 0;
    for (size_t v = mode >= kNearMode ? mode - kNearMode : 0; v <= std::min<size_t>(255, mode + kNearMode); ++v) {
        sum += v * histogram[v];
        weight += histogram[v];
    }
    return weight == 0 ? 0 : static_cast<uint8_t>((sum + weight / 2) / weight);
}

// A mode of 128 takes in samples from 0x7E00 to 0x82FF. The stride counts 16-bit samples, not
// bytes.
uint16_t shading_column_value16(const uint16_t* samples, size_t count, size_t stride) {
    // The mode is found on the high byte; the mean takes the full values.
    uint32_t histogram[256] = {};
    for (size_t i = 0; i < count; ++i)
        ++histogram[samples[i * stride] >> 8];
    const size_t mode = mode_bin(histogram, 256);
    uint64_t sum = 0, weight = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t high = samples[i * stride] >> 8;
        // Adding to the high byte instead of subtracting from the mode keeps the unsigned
        // comparison from wrapping when the mode is 0 or 1.
        if (high + kNearMode >= mode && high <= mode + kNearMode) {
            sum += samples[i * stride];
            ++weight;
        }
    }
    return weight == 0 ? 0 : static_cast<uint16_t>((sum + weight / 2) / weight);
}

int32_t AfeUsbScannerDevice::CalibrateShading() {
    if (!m_frame || !m_command)
        return 0;
    const bool is_colour = colour();
    const bool wide = m_frame->BitsPerSample > 8;
    const uint16_t resolution = m_frame->ResolutionX == 100 ? 1200 : 300;
    // A width of 850 at 300 dpi gives 2550 pixels. The product is formed in 64 bits so that a
    // large width can't overflow before the division.
    const uint32_t pixels = static_cast<uint32_t>(uint64_t{m_frame->Width} * resolution / 100);
    if (pixels == 0)
        return 0;
    const size_t channels = is_colour ? 3 : 1;
    const size_t sample_bytes = wide ? 2 : 1;
    const size_t line_bytes = pixels * channels * sample_bytes;
    const size_t bytes = line_bytes * kShadingLines;
    auto* image = static_cast<uint8_t*>(heap_alloc(bytes));
    auto* column = static_cast<uint8_t*>(heap_alloc(size_t{pixels} * sample_bytes));
    // Each read passes its length in 32 bits, so a larger strip is refused.
    if (image == nullptr || column == nullptr || bytes > 0xFFFFFFFFu)
        return 0;

    ScanFrameParameters window = *m_frame;
    window.UpperLeftX = m_frame->UpperLeftX * 12;
    window.UpperLeftY = m_frame->UpperLeftY * 12;
    window.ResolutionX = window.ResolutionY = resolution;
    window.Width = window.PixelsPerLine = pixels;
    window.Length = window.Lines = kShadingLines;
    if (LLSetScanFrameParameter(&window) != status::kOk)
        return 0;
    (void)send(QV_AFE_CMD_POSITION);
    // The record's line count is taken right after the position command, before another send can
    // reuse the record.
    m_lineCount += m_command->LineCount;
    if (LLScan(QVD_SCAN_PREVIEW) != status::kOk)
        return 0;
    size_t done = 0;
    while (done < bytes) {
        uint32_t n = static_cast<uint32_t>(bytes - done);
        if (LLRawRead(image + done, &n, QVD_DATA_IMAGE, nullptr) != status::kOk || n == 0 || n > bytes - done)
            break;
        done += n;
    }
    (void)LLStopIO();
    if (done < bytes)
        return 0;
    if (m_settings.save_shading_raw)
        SaveDebugDump(image, bytes, "ShadingRaw.raw");

    for (size_t c = 0; c < channels; ++c) {
        const uint8_t channel = is_colour ? static_cast<uint8_t>(c + 1) : 2;
        for (uint32_t x = 0; x < pixels; ++x) {
            if (wide) {
                const auto* first = reinterpret_cast<const uint16_t*>(image) + size_t{x} * channels + c;
                // The stride leads from one line to the same column and channel in the next. For
                // 2550 colour pixels of 16 bits a line has 15300 bytes, so the stride is 7650
                // samples; the 8-bit call takes it in bytes.
                const uint16_t v = shading_column_value16(first, kShadingLines, line_bytes / 2);
                std::memcpy(column + size_t{x} * 2, &v, 2);
            } else {
                column[x] = shading_column_value(image + size_t{x} * channels + c, kShadingLines, line_bytes);
            }
        }
        uint32_t target;
        if (m_frame->Source == 221)
            target = 250;
        else if (m_frame->Source == 255)
            target = static_cast<uint32_t>(
                calibration_int("SHADING_THRESHOLD", formatted("PGA_TRANSMISSIVE_%c", kLetters[channel - 1]), 75));
        else
            target = static_cast<uint32_t>(
                calibration_int("SHADING_THRESHOLD", formatted("PGA_FLB_%c", kLetters[channel - 1]), 105));
        if (m_settings.save_shading_data)
            SaveDebugDump(column, size_t{pixels} * sample_bytes, formatted("ShadingData%c.raw", kLetters[channel - 1]).c_str());
        DriverCommandRecord& cmd = *m_command;
        cmd.DataLength = static_cast<uint32_t>(size_t{pixels} * sample_bytes);
        // The buffer is filled again for the next channel, so each channel has to be sent before
        // the loop moves on.
        cmd.Data = column;
        cmd.ColorChannel = channel;
        cmd.Value40 = target;
        cmd.Value52 = pixels;
        cmd.Value64 = wide ? 2 : 1;
        (void)send(QV_AFE_CMD_SHADING);
    }
    // The record outlives this call, so its pointer to the column buffer is cleared before
    // returning.
    m_command->Data = nullptr;
    m_command->DataLength = 0;
    return 1;
}

}  // namespace engine

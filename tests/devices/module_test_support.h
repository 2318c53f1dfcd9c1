// Shared by the device module tests: a scan frame for a chart window, and a
// recorder of what a reader thread reports. The still-image service as a
// fake module is in still_image_fake.h.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/device_module.h"
#include "simulated/scanner/chart.h"

namespace module_test {

struct ModeCase {
    const char* name;
    uint8_t colour_mode;   // 1 colour, 2 grey, 3 line art
    uint8_t composition;   // 5, 2, 0
    uint8_t bits;
    scanner::ChartMode chart;
};

inline constexpr ModeCase kLineArt{"line art", 3, 0, 1, scanner::ChartMode::LineArt};
inline constexpr ModeCase kGrey8{"grey 8", 2, 2, 8, scanner::ChartMode::Grey8};
inline constexpr ModeCase kColour24{"colour 24", 1, 5, 8, scanner::ChartMode::Colour24};
inline constexpr ModeCase kColour48{"colour 48", 1, 5, 16, scanner::ChartMode::Colour48};

// A final (not preview) frame for the chart window at x/y dpi.
inline ScanFrameParameters frame_for(const scanner::ChartWindow& window, uint16_t x_dpi,
                                     uint16_t y_dpi, const ModeCase& mode) {
    ScanFrameParameters frame{};
    frame.UpperLeftX = window.left;
    frame.UpperLeftY = window.top;
    frame.PixelsPerLine = window.pixels;
    frame.Lines = window.lines;
    frame.ResolutionX = x_dpi;
    frame.ResolutionY = y_dpi;
    frame.Width = window.pixels * 1200u / x_dpi;
    frame.Length = window.lines * 1200u / y_dpi;
    frame.ColorMode = mode.colour_mode;
    frame.ImageComposition = mode.composition;
    frame.BitsPerSample = mode.bits;
    frame.PaddingType = mode.colour_mode == 3 ? 131 : 3;
    frame.FineScan = 1;
    return frame;
}

// What a reader thread reported through record_callback; one recorder is
// current at a time (ReaderReports::current).
struct ReaderReports {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int32_t> states;
    std::vector<int32_t> lengths;
    int32_t data_bytes = 0;
    bool ended = false;
    // Run on the reader thread after the first data chunk.
    std::function<void()> after_first_chunk;

    static ReaderReports*& current() {
        static ReaderReports* reports = nullptr;
        return reports;
    }
    bool wait_for_end(std::chrono::seconds deadline) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, deadline, [this] { return ended; });
    }
    std::vector<int32_t> seen_states() {
        std::lock_guard<std::mutex> lock(mutex);
        return states;
    }
};

inline void record_callback(uint8_t*, int32_t length, int32_t state) {
    ReaderReports& r = *ReaderReports::current();
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        r.states.push_back(state);
        r.lengths.push_back(length);
        if (state == QVD_READ_DATA) {
            r.data_bytes += length;
            hook = std::move(r.after_first_chunk);
            r.after_first_chunk = nullptr;
        }
        if (state != QVD_READ_STARTED && state != QVD_READ_DATA)
            r.ended = true;
    }
    r.changed.notify_all();
    if (hook)
        hook();
}

}  // namespace module_test

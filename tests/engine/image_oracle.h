// Oracles of the engine's scan tests: the image the simulated scanner draws
// for a window, with the gamma tables the engine sent, and an output file
// as Pillow reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/scan_job.h"
#include "interfaces/scanner_capabilities.h"
#include "simulated/scanner/chart.h"

namespace engine_test {

// The simulator's gamma tables after the engine's download for job: the
// last one-table block of a colour job, the grey block as it is.
bool expected_gamma(const ScanJob& job, const ScannerCapabilities& caps, std::vector<uint8_t>& block);

// The chart the scanner delivers for the window, through the tables when given.
scanner::ChartImage chart_through(const scanner::ChartWindow& window, uint32_t dpi, scanner::ChartMode mode,
                                  const std::vector<uint8_t>& gamma_block);

// Turns an image of whole bytes per pixel a quarter turn clockwise.
std::vector<uint8_t> turn_clockwise(const std::vector<uint8_t>& data, uint32_t width, uint32_t height,
                                    uint32_t bytes_per_pixel);

struct PillowImage {
    bool ok = false;
    uint32_t width = 0;
    uint32_t height = 0;
    std::string mode;
    std::vector<uint8_t> data;  // converted to the mode asked for
};
// Opens path with Pillow and converts it to mode ("RGB", "L").
PillowImage read_with_pillow(const std::string& path, const std::string& mode);

}  // namespace engine_test

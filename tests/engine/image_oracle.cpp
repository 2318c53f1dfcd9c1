// Gamma, chart and Pillow oracles.
#include "tests/engine/image_oracle.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "interfaces/gamma.h"
#include "platform/win/library.h"
#include "simulated/scanner/gamma_tables.h"

namespace engine_test {

// Produces the expected results that scan tests compare with the engine's output. The gamma block
// comes from running the calibration library's own curve generator on a copy of the job, and the
// chart renderer can then draw a window through that block. A separate helper reorders image bytes
// for a quarter turn. Finished files are decoded by Pillow in a Python process, so that reading
// does not rest on the engine's own code.
bool expected_gamma(const ScanJob& job, const ScannerCapabilities& caps, std::vector<uint8_t>& block) {
    HMODULE module = platform::LoadLibraryA("QVGammaCalibration.dll");
    if (module == nullptr)
        return false;
    auto generate = reinterpret_cast<GenerateGammaCurveProc>(platform::GetProcAddress(module, "GenerateGammaCurve"));
    std::vector<uint8_t> buffer(QV_GAMMA_BUFFER_SIZE, 0);
    ScanJob copy = job;
    int32_t length = 0;
    if (generate != nullptr)
        generate(&copy, &caps, reinterpret_cast<GammaTableBlock*>(buffer.data()), &length);
    platform::FreeLibrary(module);
    // The block starts with 6 bytes ahead of the tables, so a length of 6 or less carries no
    // table. The module is already freed here; generate is only compared with null, not called.
    if (generate == nullptr || length <= 6)
        return false;
    if (job.ImageKind == QV_IMAGE_GREY) {
        block.assign(buffer.begin(), buffer.begin() + length);
        return true;
    }
    // Three equal tables follow the first 6 bytes. With length 774 each has 256 bytes, and the
    // third, bytes 518 to 773, is kept.
    const size_t table = (static_cast<size_t>(length) - 6) / 3;
    block.assign(buffer.begin(), buffer.begin() + 6);
    block[0] = 0x2D;
    block.insert(block.end(), buffer.begin() + 6 + 2 * table, buffer.begin() + 6 + 3 * table);
    return true;
}

scanner::ChartImage chart_through(const scanner::ChartWindow& window, uint32_t dpi, scanner::ChartMode mode,
                                  const std::vector<uint8_t>& gamma_block) {
    scanner::GammaTables tables;
    if (!gamma_block.empty())
        (void)tables.load(gamma_block.data(), gamma_block.size());
    return scanner::render_chart(window, {dpi, dpi}, mode, gamma_block.empty() ? nullptr : &tables);
}

std::vector<uint8_t> turn_clockwise(const std::vector<uint8_t>& data, uint32_t width, uint32_t height,
                                    uint32_t bpp) {
    // For width 2 and height 3, output pixel (0, 0) comes from input (0, 2), the bottom left
    // corner.
    std::vector<uint8_t> out(data.size());
    // Output is height wide and width high: out(x, y) = in(y, height - 1 - x).
    for (uint32_t y = 0; y < width; ++y)
        for (uint32_t x = 0; x < height; ++x)
            for (uint32_t b = 0; b < bpp; ++b)
                out[(size_t{y} * height + x) * bpp + b] = data[(size_t{height - 1 - x} * width + y) * bpp + b];
    return out;
}

PillowImage read_with_pillow(const std::string& path, const std::string& mode) {
    PillowImage image;
    const std::string raw = path + ".pillow";
    const std::string command = "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                                "print(im.size[0], im.size[1], im.mode); "
                                "open(sys.argv[3], 'wb').write(im.convert(sys.argv[2]).tobytes())\" '" +
                                path + "' " + mode + " '" + raw + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return image;
    char line[512] = {};
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    const int rc = ::pclose(pipe);
    // Standard error shares the pipe, so a Python error message also fills the line; the exit
    // status tells it from a real answer.
    if (!got || rc != 0)
        return image;
    std::istringstream fields(line);
    fields >> image.width >> image.height >> image.mode;
    std::ifstream in(raw, std::ios::binary);
    image.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(raw.c_str());
    image.ok = true;
    return image;
}

}  // namespace engine_test

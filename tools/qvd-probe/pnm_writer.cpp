#include "tools/qvd-probe/pnm_writer.h"

#include <string>

#include "platform/win/atomic_replace.h"
#include "platform/win/fd_io.h"

namespace probe {

size_t bytes_per_line(uint32_t pixels, ScanMode mode) {
    switch (mode) {
    case ScanMode::LineArt: return (pixels + 7) / 8;
    case ScanMode::Grey8: return pixels;
    case ScanMode::Colour24: return size_t{pixels} * 3;
    case ScanMode::Colour48: return size_t{pixels} * 6;
    }
    return 0;
}

bool write_pnm(const std::string& path, uint32_t pixels, uint32_t lines, ScanMode mode,
               const std::vector<uint8_t>& data) {
    const size_t line_bytes = bytes_per_line(pixels, mode);
    if (pixels == 0 || lines == 0 || data.size() < line_bytes * lines)
        return false;
    // Written under a temporary name and renamed, so a failed run leaves no
    // half file under the name asked for.
    platform::ReplacementFile file;
    if (!file.create(path, 0644))
        return false;
    const char* magic = mode == ScanMode::LineArt ? "P4" : mode == ScanMode::Grey8 ? "P5" : "P6";
    std::string header = std::string(magic) + "\n" + std::to_string(pixels) + " " + std::to_string(lines) + "\n";
    if (mode == ScanMode::Grey8 || mode == ScanMode::Colour24)
        header += "255\n";
    if (mode == ScanMode::Colour48)
        header += "65535\n";
    bool ok = platform::write_fully(file.fd(), header.data(), header.size()).error == 0;
    if (mode == ScanMode::LineArt) {
        // The modules hand line art on leftmost pixel in the high bit, as
        // PBM wants it, with 1 for white where PBM has black; the bits behind
        // the last pixel stay clear.
        std::vector<uint8_t> row(line_bytes);
        const uint8_t last_mask = pixels % 8 ? static_cast<uint8_t>(0xFF << (8 - pixels % 8)) : 0xFF;
        for (uint32_t y = 0; ok && y < lines; ++y) {
            for (size_t i = 0; i < line_bytes; ++i)
                row[i] = static_cast<uint8_t>(~data[y * line_bytes + i]);
            row[line_bytes - 1] &= last_mask;
            ok = platform::write_fully(file.fd(), row.data(), line_bytes).error == 0;
        }
    } else {
        ok = ok && platform::write_fully(file.fd(), data.data(), line_bytes * lines).error == 0;
    }
    return ok && file.commit(platform::Durability::None);
}

}  // namespace probe

// Pillow as the outside oracle of the image tests: the test writes an image
// as PNM, a fixed script under Debian's python3 reads it with Pillow, does
// one operation and writes the answer back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace image_test {

// Whether /usr/bin/python3 can import Pillow (tests skip otherwise).
bool pillow_available();

// Writes a binary PGM (channels 1) or PPM (channels 3) of 8-bit samples.
bool write_pnm(const std::string& path, int width, int height, int channels, const std::vector<uint8_t>& pixels);

// The counts of Image.histogram() (256 per band), then ImageStat's mean
// and standard deviation per band.
struct PillowStatistics {
    std::vector<uint32_t> counts;
    std::vector<double> mean;
    std::vector<double> std_dev;
};
bool pillow_histogram(const std::string& image, PillowStatistics* out);

// Image.transpose with a Transpose member name (ROTATE_90, FLIP_LEFT_RIGHT,
// ...); the result's bytes.
bool pillow_transpose(const std::string& image, const std::string& method, std::vector<uint8_t>* out);
// Image.rotate(angle, BILINEAR) with white outside; the result's bytes.
bool pillow_rotate(const std::string& image, double angle, std::vector<uint8_t>* out);

// Image.open as Pillow sees the file: mode, size, the palette's values
// (r, g, b ...; empty without one) and getdata() flattened, rows top first.
struct PillowDescription {
    std::string mode;
    int width = 0;
    int height = 0;
    std::vector<int> palette;
    std::vector<int> values;
};
bool pillow_describe(const std::string& image, PillowDescription* out);

std::vector<uint8_t> read_all(const std::string& path);

}  // namespace image_test

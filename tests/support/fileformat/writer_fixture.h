// Shared test helpers for the image-file writer: asymmetric test images,
// begin records with palettes, band plans, and the outside readers that
// check what was written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/file_format.h"
#include "platform/win/temp_system_folder.h"
#include "platform/win/types.h"
#include "support/fileformat/image_spec.h"

namespace fileformat::fixture {

struct TestImage {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t mode = 0;
    uint16_t bits_per_pixel = 0;
    uint16_t bits_per_sample = 0;
    size_t line_length = 0;
    std::vector<uint8_t> data;  // lines top to bottom

    uint32_t samples() const { return bits_per_pixel / bits_per_sample; }
    // Sample c of pixel (x, y); 16-bit samples are little-endian in data.
    uint32_t sample(uint32_t x, uint32_t y, uint32_t c) const;
};

// Different values in every channel, row and column (no symmetry).
TestImage make_image(uint16_t mode, uint16_t bits_per_pixel, uint16_t bits_per_sample,
                     uint32_t width, uint32_t height);
// A smooth diagonal gradient in three (or one) channels.
TestImage make_gradient(uint16_t mode, uint32_t width, uint32_t height);

// Palette memory from the platform's global memory, freed on destruction.
class PaletteMemory {
public:
    explicit PaletteMemory(const std::vector<PaletteEntry>& entries);
    ~PaletteMemory();
    PaletteMemory(const PaletteMemory&) = delete;
    PaletteMemory& operator=(const PaletteMemory&) = delete;
    HGLOBAL handle() const { return m_handle; }
    uint16_t entries() const { return m_entries; }

private:
    HGLOBAL m_handle = nullptr;
    uint16_t m_entries = 0;
};
std::vector<PaletteEntry> distinct_palette(size_t entries);

FileFormatRecord make_record(uint16_t format, const TestImage& image, uint32_t reorder = 0,
                             const PaletteMemory* palette = nullptr, uint16_t quality = 3);

// How the bands are handed over: top to bottom in bands of 5, 7 and 11
// lines; or staged, as bands placed at their first line from the bottom
// up; or staged as two vertical stripes.
enum class BandPlan { Straight, StagedAtLine, StagedStripes };
const char* plan_name(BandPlan plan);

struct WriteResult {
    int32_t status = 0;          // the first failing command's status, or 0
    int32_t failed_command = 0;  // 0 when all succeeded
};
// Creates path, writes image through the writer's commands, closes it.
WriteResult write_file(const std::string& path, const FileFormatRecord& record,
                       const TestImage& image, BandPlan plan);
// Writes the bands of image to an open descriptor with command 2.
int32_t write_bands(int fd, const TestImage& image, BandPlan plan);

std::vector<uint8_t> read_file(const std::string& path);
uint16_t le16(const std::vector<uint8_t>& b, size_t at);
uint32_t le32(const std::vector<uint8_t>& b, size_t at);
uint16_t be16(const std::vector<uint8_t>& b, size_t at);
uint32_t be32(const std::vector<uint8_t>& b, size_t at);

struct CommandResult {
    int exit_code = -1;
    std::string output;  // standard output
    std::string errors;  // standard error
};
// Runs argv directly (no shell).
CommandResult run_command(const std::vector<std::string>& argv);
bool tool_exists(const std::string& path);

// What Pillow reads from a file.
struct PillowImage {
    bool ok = false;
    std::string error;
    std::string mode;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bytes;    // Image.tobytes()
    std::vector<uint8_t> palette;  // RGB triples of a "P" image
};
bool pillow_available();
PillowImage pillow_read(const std::string& path);

// libtiff's complaints about a file, less the ones the writer's fixed
// directory always draws: its private tags 37458 to 37461 and Predictor on
// uncompressed data (tags libtiff does not know), and the zero bytes that
// pad the fixed-length text fields.
std::string unexpected_libtiff_warnings(const std::string& errors);

// ImageMagick's raw samples of a file ("gray", "rgb", "cmyk"), little-endian.
struct MagickRaw {
    bool ok = false;
    std::string errors;
    std::vector<uint8_t> bytes;
};
bool imagemagick_available();
MagickRaw imagemagick_raw(const std::string& path, const std::string& map, int depth);

// A binary PNM (P5 or P6) as djpeg writes it.
struct Pnm {
    bool ok = false;
    uint32_t width = 0, height = 0, channels = 0;
    std::vector<uint8_t> pixels;
};
Pnm parse_pnm(const std::string& bytes);

// A temporary system folder, sealed with nothing shipped in it, and a
// scratch folder for the output files.
class WriterTest {
public:
    WriterTest();
    ~WriterTest();
    std::string file(const std::string& name) const { return m_system.scratch_path() + name; }
    const std::string& folder() const { return m_system.scratch_path(); }
    const std::string& user_folder() const { return m_system.user_path(); }
    // Names in the scratch and user folders other than the output files given.
    std::vector<std::string> leftovers(const std::vector<std::string>& outputs) const;

private:
    platform::TempSystemFolder m_system;
};

}  // namespace fileformat::fixture

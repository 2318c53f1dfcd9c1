// Shared by the image tests: a private system folder with the localised
// texts, the warnings shown, and small asymmetric images and raw files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/temp_system_folder.h"
#include "source/jobs/buffer_file.h"

namespace image_test {

class ImageFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string path(const std::string& name) const { return m_folder->scratch_path() + name; }
    // The names in the scratch folder, where path() puts files, sorted;
    // hidden ones too.
    std::vector<std::string> files() const;

    std::unique_ptr<platform::TempSystemFolder> m_folder;
};

// The texts of the message boxes shown since the test began.
std::vector<std::string> warning_texts();
// The localised text of a text id.
std::string text_of(int id);

// A header for width × lines pixels of a pixel type (0, 2 or 6) and depth,
// at 1200 units per inch, placed at (300, 600) on the bed.
BufferFileHeader make_header(int pixel_type, int bits, int width, int lines, int x_dpi = 100, int y_dpi = 100);

// Samples that differ per position and channel: no flip, turn or channel
// swap maps the image onto itself.
std::vector<uint8_t> pattern(int width, int height, int channels);

// A raw image file: the header's bytes, then pixels.
bool write_raw_file(const std::string& path, const BufferFileHeader& header, const std::vector<uint8_t>& pixels);
// The pixels of a raw image file and its header (false when too short).
bool read_raw_file(const std::string& path, BufferFileHeader* header, std::vector<uint8_t>* pixels);

}  // namespace image_test

/*
 * Sets up and clears the state around each image test, and supplies the headers, pixels and raw
 * files the tests work on. The message log and the free space provider live outside the fixture,
 * so both are reset between tests, and warning_texts relies on that. Images start from make_header
 * and pattern, whose packed line layouts agree for 8-bit grey and RGB.
 */
#include "image_fixture.h"

#include <dirent.h>

#include <algorithm>
#include <fstream>

#include "platform/win/disk.h"
#include "platform/ui/resources.h"
#include "platform/win/responder.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/string_table.h"
#include "tests/shipped_texts.h"

namespace image_test {

void ImageFixture::SetUp() {
    // A failure here leaves SetUp at once, and the framework then skips the test body, so tests
    // can rely on m_folder.
    ASSERT_TRUE(load_shipped_texts(m_folder));
    platform::responder_clear();
}

void ImageFixture::TearDown() {
    // A test may have put in its own free space provider; left in place, it would decide the saves
    // of later tests.
    platform::set_free_space_provider(nullptr);
    platform::responder_clear();
    m_folder.reset();
}

std::vector<std::string> ImageFixture::files() const {
    std::vector<std::string> names;
    DIR* dir = ::opendir(m_folder->scratch_path().c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    // readdir promises no order, so sorting is what lets tests compare the list with a fixed one.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> warning_texts() {
    std::vector<std::string> texts;
    for (const auto& record : platform::responder_log())
        if (record.kind == platform::responder_kind::kMessageBox)
            texts.push_back(record.text);
    return texts;
}

std::string text_of(int id) { return CLocalizer().GetText(id); }

BufferFileHeader make_header(int pixel_type, int bits, int width, int lines, int x_dpi, int y_dpi) {
    BufferFileHeader header = buffer_file::empty_header();
    header.pixel_type = pixel_type;
    header.bits_per_sample = bits;
    header.origin_unit = 1200;
    header.origin_x = 300;
    header.origin_y = 600;
    // Depths above 8 bits take two bytes a sample, so 11 RGB pixels at 16 bits need 66 bytes. Line
    // art ignores the depth and rounds up to whole bytes.
    const int sample_bytes = bits > 8 ? 2 : 1;
    if (pixel_type == buffer_file::kLineArt)
        header.bytes_per_line = (width + 7) / 8;
    else if (pixel_type == buffer_file::kRgb)
        header.bytes_per_line = width * 3 * sample_bytes;
    else
        header.bytes_per_line = width * sample_bytes;
    header.lines = lines;
    header.x_dpi = x_dpi;
    header.y_dpi = y_dpi;
    return header;
}

std::vector<uint8_t> pattern(int width, int height, int channels) {
    // Samples are interleaved by channel, line after line without padding, and values wrap at 256.
    // Channel 1 at (2, 1) is 82 + 57 + 8 + 40 + 1 = 188.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * channels);
    size_t i = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                pixels[i++] = static_cast<uint8_t>(x * (31 + 10 * c) + y * (7 + 50 * c) + x * y * (c + 3) + 40 * c + 1);
    return pixels;
}

bool write_raw_file(const std::string& path, const BufferFileHeader& header, const std::vector<uint8_t>& pixels) {
    uint8_t raw[buffer_file::kHeaderSize];
    buffer_file::encode(header, raw);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(raw), sizeof raw);
    out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    return static_cast<bool>(out);
}

bool read_raw_file(const std::string& path, BufferFileHeader* header, std::vector<uint8_t>* pixels) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing file reads as no bytes and ends here too, with both outputs untouched. A bare
    // header passes and gives empty pixels.
    if (bytes.size() < buffer_file::kHeaderSize)
        return false;
    *header = buffer_file::decode(bytes.data());
    pixels->assign(bytes.begin() + buffer_file::kHeaderSize, bytes.end());
    return true;
}

}  // namespace image_test

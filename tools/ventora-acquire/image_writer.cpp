#include "tools/ventora-acquire/image_writer.h"

#include <dlfcn.h>

#include "interfaces/file_format.h"
#include <algorithm>

#include "platform/twain/twain.h"

namespace acquire {
namespace {

// The writer's bands are whole lines; it may change them in place, so each
// band is a copy.
constexpr size_t kBandBytes = 1 << 20;

uint16_t format_code(Format format) {
    switch (format) {
    case Format::Bmp:
        return FILEFORMAT_BMP;
    case Format::Jpeg:
        return FILEFORMAT_JPEG;
    case Format::Tiff:
        break;
    }
    return FILEFORMAT_TIFF;
}

}  // namespace

ImageWriter::ImageWriter(platform::UniqueDl handle, Entry entry) : m_handle(std::move(handle)), m_entry(entry) {}

std::unique_ptr<ImageWriter> ImageWriter::load(const std::string& folder, std::string& error) {
    const std::string path = folder + "libQVFileFormat.so";
    platform::UniqueDl handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (handle.get() == nullptr) {
        error = "the file writer " + path + " did not load";
        return nullptr;
    }
    auto entry = reinterpret_cast<Entry>(dlsym(handle.get(), "FileFormat"));
    if (entry == nullptr) {
        error = "the file writer " + path + " has no FileFormat entry";
        return nullptr;
    }
    return std::unique_ptr<ImageWriter>(new ImageWriter(std::move(handle), entry));
}

bool ImageWriter::write(const AcquiredImage& image, Format format, int fd, const std::string& name,
                        std::string& error) {
    if (image.width == 0 || image.height == 0) {
        error = "the image is empty";
        return false;
    }
    if (format == Format::Jpeg && image.bits_per_pixel == 1) {
        error = "JPEG cannot hold a black-and-white image; choose tiff or bmp";
        return false;
    }
    FileFormatRecord record{};
    record.format = format_code(format);
    record.width = image.width;
    record.height = image.height;
    record.color_mode = image.bits_per_pixel == 24  ? FILEFORMAT_RGB
                        : image.bits_per_pixel == 8 ? FILEFORMAT_GREY
                                                    : FILEFORMAT_LINE_ART;
    record.bits_per_pixel = image.bits_per_pixel;
    record.bits_per_sample = image.bits_per_pixel == 1 ? 1 : 8;
    record.x_resolution = image.x_dpi;
    record.y_resolution = image.y_dpi;
    record.jpeg_quality = 4;
    int32_t status = m_entry(FILEFORMAT_BEGIN, fd, &record);

    const uint32_t row = image.row_bytes();
    const uint32_t rows_per_band = static_cast<uint32_t>(kBandBytes / row > 0 ? kBandBytes / row : 1);
    std::vector<uint8_t> band;
    for (uint32_t y = 0; status == 0 && y < image.height; y += rows_per_band) {
        const uint32_t rows = std::min(rows_per_band, image.height - y);
        band.assign(image.pixels.begin() + static_cast<long>(y) * row,
                    image.pixels.begin() + static_cast<long>(y + rows) * row);
        FileFormatBand piece{};
        piece.first_line = static_cast<int32_t>(y);
        piece.bytes = rows * row;
        piece.bytes_per_line = row;
        piece.mode = FILEFORMAT_BAND_APPEND;
        piece.data = band.data();
        status = m_entry(FILEFORMAT_WRITE_BAND, fd, &piece);
    }
    int32_t nothing = 0;
    const int32_t ended = m_entry(FILEFORMAT_END, fd, &nothing);
    if (status != 0 || ended != 0) {
        error = "the file writer failed on " + name + " (status " + std::to_string(status != 0 ? status : ended) +
                ")";
        return false;
    }
    return true;
}

std::string numbered_path(const std::string& path, int index, int count) {
    if (count <= 1)
        return path;
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = has_extension ? path.substr(0, dot) : path;
    const std::string extension = has_extension ? path.substr(dot) : "";
    return stem + "-" + std::to_string(index) + extension;
}

}  // namespace acquire

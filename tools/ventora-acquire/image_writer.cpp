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

bool ImageWriter::begin(const AcquiredImage& shape, Format format, int fd, const std::string& name,
                        std::string& error) {
    if (shape.width == 0 || shape.height == 0) {
        error = "the image is empty";
        return false;
    }
    if (format == Format::Jpeg && shape.bits_per_pixel == 1) {
        error = "JPEG cannot hold a black-and-white image; choose tiff or bmp";
        return false;
    }
    FileFormatRecord record{};
    record.format = format_code(format);
    record.width = shape.width;
    record.height = shape.height;
    record.color_mode = shape.bits_per_pixel == 24  ? FILEFORMAT_RGB
                        : shape.bits_per_pixel == 8 ? FILEFORMAT_GREY
                                                    : FILEFORMAT_LINE_ART;
    record.bits_per_pixel = shape.bits_per_pixel;
    record.bits_per_sample = shape.bits_per_pixel == 1 ? 1 : 8;
    record.x_resolution = shape.x_dpi;
    record.y_resolution = shape.y_dpi;
    record.jpeg_quality = 4;
    m_fd = fd;
    m_name = name;
    m_row_bytes = shape.row_bytes();
    m_status = m_entry(FILEFORMAT_BEGIN, fd, &record);
    if (m_status == 0)
        return true;
    // A refused start still ends, so the writer lets the file go.
    (void)end(error);
    return false;
}

bool ImageWriter::write_band(uint32_t first_line, uint32_t rows, uint8_t* data, std::string& error) {
    if (m_status != 0)
        return failed(m_status, error);
    FileFormatBand piece{};
    piece.first_line = static_cast<int32_t>(first_line);
    piece.bytes = rows * m_row_bytes;
    piece.bytes_per_line = m_row_bytes;
    piece.mode = FILEFORMAT_BAND_APPEND;
    piece.data = data;
    m_status = m_entry(FILEFORMAT_WRITE_BAND, m_fd, &piece);
    return m_status == 0 || failed(m_status, error);
}

bool ImageWriter::end(std::string& error) {
    int32_t nothing = 0;
    const int32_t ended = m_entry(FILEFORMAT_END, m_fd, &nothing);
    const int32_t status = m_status != 0 ? m_status : ended;
    m_status = 0;
    m_fd = -1;
    return status == 0 || failed(status, error);
}

bool ImageWriter::failed(int32_t status, std::string& error) const {
    error = "the file writer failed on " + m_name + " (status " + std::to_string(status) + ")";
    return false;
}

bool ImageWriter::write(const AcquiredImage& image, Format format, int fd, const std::string& name,
                        std::string& error) {
    if (!begin(image, format, fd, name, error))
        return false;
    const uint32_t row = image.row_bytes();
    const uint32_t rows_per_band = band_rows(row);
    std::vector<uint8_t> band;
    bool ok = true;
    for (uint32_t y = 0; ok && y < image.height; y += rows_per_band) {
        const uint32_t rows = std::min(rows_per_band, image.height - y);
        band.assign(image.pixels.begin() + static_cast<long>(y) * row,
                    image.pixels.begin() + static_cast<long>(y + rows) * row);
        ok = write_band(y, rows, band.data(), error);
    }
    std::string end_error;
    if (!end(end_error)) {
        error = end_error;
        return false;
    }
    return ok;
}

uint32_t band_rows(uint32_t row_bytes) {
    return static_cast<uint32_t>(row_bytes != 0 && kBandBytes / row_bytes > 0 ? kBandBytes / row_bytes : 1);
}

bool FileBands::begin(const AcquiredImage& shape, std::string& error) {
    m_used = true;
    return m_writer.begin(shape, m_format, m_fd, m_name, error);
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

// Writes an acquired image as TIFF, BMP or JPEG through the suite's file
// writer, loaded by name from the program's folder.
#pragma once

#include <memory>
#include <string>

#include "platform/win/unique_handle.h"
#include "tools/ventora-acquire/acquired_image.h"
#include "tools/ventora-acquire/band_stream.h"
#include "tools/ventora-acquire/options.h"

namespace acquire {

class ImageWriter {
public:
    // folder + "libQVFileFormat.so"; null with error set when it is missing.
    static std::unique_ptr<ImageWriter> load(const std::string& folder, std::string& error);

    // Writes the whole file into fd, which the caller owns; name is for
    // messages. false with error set when the writer reported a failure.
    bool write(const AcquiredImage& image, Format format, int fd, const std::string& name, std::string& error);

    // The same in three steps, for an image that arrives band by band:
    // begin with its shape, each band top to bottom, then end, which runs
    // after a failed band too and reports the first failure.
    bool begin(const AcquiredImage& shape, Format format, int fd, const std::string& name, std::string& error);
    bool write_band(uint32_t first_line, uint32_t rows, uint8_t* data, std::string& error);
    bool end(std::string& error);

private:
    using Entry = int32_t (*)(int32_t command, int32_t file, void* record);
    ImageWriter(platform::UniqueDl handle, Entry entry);

    bool failed(int32_t status, std::string& error) const;

    platform::UniqueDl m_handle;
    Entry m_entry = nullptr;
    // The file being written.
    int m_fd = -1;
    std::string m_name;
    uint32_t m_row_bytes = 0;
    int32_t m_status = 0;  // the first failure the writer reported
};

// The lines of the writer's bands: about a megabyte, never less than one.
uint32_t band_rows(uint32_t row_bytes);

// A memory transfer's bands, written into fd as they arrive.
class FileBands : public BandSink {
public:
    FileBands(ImageWriter& writer, Format format, int fd, std::string name)
        : m_writer(writer), m_format(format), m_fd(fd), m_name(std::move(name)) {}
    // Whether the image went to the file this way.
    bool used() const { return m_used; }

    bool begin(const AcquiredImage& shape, std::string& error) override;
    bool band(uint32_t first_line, uint32_t rows, uint8_t* data, std::string& error) override {
        return m_writer.write_band(first_line, rows, data, error);
    }
    bool end(std::string& error) override { return m_writer.end(error); }
    uint32_t rows_per_band(uint32_t row_bytes) const override { return band_rows(row_bytes); }

private:
    ImageWriter& m_writer;
    Format m_format;
    int m_fd;
    std::string m_name;
    bool m_used = false;
};

// The output path of image `index` (from 1) of `count`: the path as given
// for a single image, else "name-2.ext" and so on, numbered from 1.
std::string numbered_path(const std::string& path, int index, int count);

}  // namespace acquire

// Writes an acquired image as TIFF, BMP or JPEG through the suite's file
// writer, loaded by name from the program's folder.
#pragma once

#include <memory>
#include <string>

#include "platform/win/unique_handle.h"
#include "tools/ventora-acquire/acquired_image.h"
#include "tools/ventora-acquire/options.h"

namespace acquire {

class ImageWriter {
public:
    // folder + "libQVFileFormat.so"; null with error set when it is missing.
    static std::unique_ptr<ImageWriter> load(const std::string& folder, std::string& error);

    // Writes the whole file into fd, which the caller owns; name is for
    // messages. false with error set when the writer reported a failure.
    bool write(const AcquiredImage& image, Format format, int fd, const std::string& name, std::string& error);

private:
    using Entry = int32_t (*)(int32_t command, int32_t file, void* record);
    ImageWriter(platform::UniqueDl handle, Entry entry);

    platform::UniqueDl m_handle;
    Entry m_entry = nullptr;
};

// The output path of image `index` (from 1) of `count`: the path as given
// for a single image, else "name-2.ext" and so on, numbered from 1.
std::string numbered_path(const std::string& path, int index, int count);

}  // namespace acquire

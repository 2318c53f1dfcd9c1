/*
 * Writes scan data to files for debugging. dump_calibration builds a 24-bit bitmap in memory when
 * the geometry from the sense data fits the bytes, and otherwise passes them to dump_plain, which
 * writes them raw. Failures are reported through DebugMessages and not returned, so a failed write
 * does not change the result of the exchange.
 */
#include "devices/usbbridge/data_dumps.h"

#include <new>
#include <vector>

#include "devices/usbbridge/bridge_settings.h"
#include "platform/win/files.h"
#include "platform/win/unique_handle.h"

namespace bridge {
namespace {

// Bitmap fields are little-endian, so the low byte goes first: 54 becomes 36 00 in hex.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

bool write_all(HANDLE file, const uint8_t* data, uint32_t length) {
    DWORD written = 0;
    return platform::WriteFile(file, data, length, &written, nullptr) && written == length;
}

}  // namespace

void dump_plain(const DebugMessages& debug, const std::string& path, const uint8_t* data,
                uint32_t length, bool append) {
    const platform::UniqueKernelHandle file(platform::CreateFileA(
        path.c_str(), GENERIC_WRITE, 0, nullptr, append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        debug.always("Can't opening file", path);
        return;
    }
    if (platform::SetFilePointer(file.get(), 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER) {
        debug.always("Error seek file to end", path);
        return;
    }
    DWORD written = 0;
    if (!platform::WriteFile(file.get(), data, length, &written, nullptr))
        debug.always("Can't write file", path);
    else if (written != length)
        debug.always("Not all data written to file!", path);
}

void dump_calibration(const DebugMessages& debug, const std::string& path, const uint8_t* data,
                      uint32_t length, const ShadingGeometry& geometry, bool append) {
    // The width counts bytes per line, three to a pixel: 15300 gives 5100 pixels.
    const uint32_t pixels = geometry.width / 3;
    // The size test below multiplies in 64 bits, so that a huge width cannot wrap round to a small
    // product and let the row loop read past the data.
    const uint32_t lines = geometry.lines;
    // The geometry must describe the data that came, else the bytes go out
    // as they are.
    const bool fits = geometry.from_sense && geometry.format == 1 && pixels > 0 && lines > 0 &&
                      uint64_t{geometry.width} * lines <= length;
    if (!fits) {
        dump_plain(debug, path, data, length, append);
        return;
    }
    // Bitmap rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, and (15 + 3) &
    // ~3 is 16.
    const uint32_t row = (pixels * 3 + 3) & ~3u;
    const uint32_t image_size = row * lines;
    std::vector<uint8_t> bytes;
    try {
        // The file header of 14 bytes and the information header of 40 make up the 54.
        bytes.reserve(54 + static_cast<size_t>(image_size));
    } catch (const std::bad_alloc&) {
        debug.always("Failed to allocate memory!", path);
        return;
    }
    bytes.push_back('B');             // signature "BM"
    bytes.push_back('M');
    put32(bytes, 54 + image_size);    // file size
    put32(bytes, 0);                  // reserved
    put32(bytes, 54);                 // pixel data offset
    put32(bytes, 40);                 // information header size
    put32(bytes, pixels);             // width
    put32(bytes, lines);              // height: bottom-up
    put16(bytes, 1);                  // planes
    put16(bytes, 24);                 // bits per pixel
    put32(bytes, 0);                  // no compression
    put32(bytes, image_size);         // image size
    put32(bytes, 23622);              // 600 dpi across
    put32(bytes, 23622);              // and down
    put32(bytes, 0);                  // no palette
    put32(bytes, 0);                  // all colours important
    // A positive height means that the bottom row is stored first, so the lines are taken from
    // last to first.
    for (uint32_t y = lines; y-- > 0;) {
        const uint8_t* line = data + static_cast<size_t>(y) * geometry.width;
        // The source advances by the full width while only whole pixels are copied: at width 16,
        // 15 bytes are copied and one zero is added.
        bytes.insert(bytes.end(), line, line + pixels * 3);
        bytes.insert(bytes.end(), row - pixels * 3, 0);
    }
    // append plays no part here: each bitmap replaces the file, since a second one added to it
    // would not be readable as an image.
    const platform::UniqueKernelHandle file(platform::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        debug.always("Can't cereate file!", QV_BRIDGE_DISPLAY_NAME);
        return;
    }
    if (!write_all(file.get(), bytes.data(), static_cast<uint32_t>(bytes.size())))
        debug.always("Not all data written to file!", path);
}

}  // namespace bridge

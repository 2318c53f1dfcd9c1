/*
 * Builds the list of file types a scan mode allows as pointers into one constant table, so a
 * copied or long-kept Offered stays valid. The filter text, the search by id and the lookup by
 * index all walk that same vector. That keeps the dialog's 1-based index in step with the 0-based
 * entry.
 */
#include "source/control/output_formats.h"

#include <algorithm>

#include "source/twain/common/common_helpers.h"

namespace output_formats {

namespace {

constexpr OutputFormat kOutputFormats[] = {
    {0, "Bitmap (*.BMP)|*.bmp|", "BMP"},
    {1, "TIFF (*.TIF)|*.tif|", "TIF"},
    {2, "PCX (*.PCX)|*.pcx|", "PCX"},
    {3, "Photoshop 2.5 (*.PSD)|*.psd|", "PSD"},
    {4, "Targa (*.TGA)|*.tga|", "TGA"},
    {5, "JPEG (*.JPG)|*.jpg|", "JPG"},
};

}  // namespace

std::string Offered::filter() const {
    std::string out;
    for (const OutputFormat* format : formats)
        out += format->filter;
    return out;
}

int Offered::entry_of(int id) const {
    const auto found = std::find_if(formats.begin(), formats.end(),
                                    [id](const OutputFormat* format) { return format->id == id; });
    return found == formats.end() ? -1 : static_cast<int>(found - formats.begin());
}

int Offered::id_at(int filter_index) const {
    if (formats.empty())
        return -1;
    // With three formats, index 0 gives entry 0 and index 9 gives entry 2. The empty check comes
    // first because clamp needs an upper bound of at least 1.
    const int entry = std::clamp(filter_index, 1, static_cast<int>(formats.size())) - 1;
    return formats[static_cast<size_t>(entry)]->id;
}

Offered offered_formats(int scan_mode, BOOL more_bits, bool tiff_only) {
    Offered offered;
    for (const OutputFormat& format : kOutputFormats) {
        if (tiff_only && format.id != kFormatTiff)
            continue;
        if (IsFileFormatAllowed(scan_mode, format.id, more_bits))
            offered.formats.push_back(&format);
    }
    return offered;
}

}  // namespace output_formats

// The image-file types a job can be written in, in the order the save
// dialogs list them, and the choice of those a job's scan mode allows: the
// filter text the dialog shows and the format id behind each of its entries.
// The output-file command and the proof's Save As both offer them.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

namespace output_formats {

inline constexpr int kFormatBmp = 0;
inline constexpr int kFormatTiff = 1;
inline constexpr int kFormatJpeg = 5;

struct OutputFormat {
    int id;
    const char* filter;     // "name|pattern|"
    const char* extension;  // the default extension, three letters
};

struct Offered {
    std::vector<const OutputFormat*> formats;  // in the dialog's order
    // The filter texts joined, as the dialog takes them.
    std::string filter() const;
    // The 0-based entry of format id, or -1 when it is not offered.
    int entry_of(int id) const;
    // The format id behind a 1-based filter index; an index outside the
    // list is held to it. -1 when nothing is offered.
    int id_at(int filter_index) const;
};

// The formats IsFileFormatAllowed takes for the mode; with tiff_only (the
// separation program reads nothing else) TIFF alone, if allowed.
Offered offered_formats(int scan_mode, BOOL more_bits, bool tiff_only);

}  // namespace output_formats

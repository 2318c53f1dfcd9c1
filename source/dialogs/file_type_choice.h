// The save-option dialog's arithmetic, apart from its window: the extension
// a file-type entry names, the file name that follows a change of type, and
// the JPEG quality levels the dialog offers.
#pragma once

#include <string>

namespace file_dialogs {

// The one type whose quality choice is live.
inline constexpr char kJpegType[] = "JPEG (*.JPG)";
inline constexpr int kQualityLowest = 1;
inline constexpr int kQualityHighest = 5;

// "TIFF (*.TIF)" names ".TIF": what stands between "(" and ")" after its
// "*". Empty when the text names none.
std::string extension_of_type(const std::string& type);

// The name up to its first "." followed by the type's extension, so
// "my.scan.tif" with JPEG becomes "my.JPG". A name without a base part, or
// a type without an extension, gives an empty name or the name unchanged.
std::string name_for_type(const std::string& name, const std::string& type);

// Only the exact JPEG entry enables the quality: a user's own filter
// that merely mentions JPEG does not.
inline bool is_jpeg_type(const std::string& type) { return type == kJpegType; }

// Jobs may carry any number; the dialog checks one of its five radios.
int clamp_quality(int quality);

}  // namespace file_dialogs

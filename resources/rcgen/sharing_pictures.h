// The sharing program's pictures, drawn by pattern: the scanner on its
// settings pages, the clear, set and greyed check images of the permission
// box, and the account picture of the user list on its magenta key.
#pragma once

#include <cstdint>

namespace rcgen {

// Bitmap 134, 48 x 36.
uint32_t shared_scanner_picture(int x, int y, int w, int h);
// Bitmap 137, three 13 x 13 images side by side.
uint32_t check_images(int x, int y, int w, int h);
// Bitmap 149, one 18 x 16 image per account kind.
uint32_t account_strip(int x, int y, int w, int h);

}  // namespace rcgen

// The suite's own cursor pictures, drawn at build time as 32 x 32
// monochrome cursor resources (RT_CURSOR): hot spot, then a 1-bit DIB of
// twice the height holding the colour mask and the transparency mask.
#pragma once

#include <vector>

#include "resource_writer.h"

namespace rcgen {

// The hands, pickers, move, rotate and zoom cursors of the windows
// (314-321, 328, 329), the status window's busy frames (322-327) and the
// file writer's busy frames (757-762).
std::vector<Blob> cursor_resources();

}  // namespace rcgen

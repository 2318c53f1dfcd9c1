// Menu descriptions (resources/menus/*.menu) to MENUITEMTEMPLATE bytes.
//
// Lines (blank lines and lines starting with # skipped; indentation is
// only for the reader):
//   MENU <id>                          starts a menu resource
//   POPUP "<text>" [GRAYED]            opens a popup; its items follow
//   ITEM <id> "<text>" [GRAYED] [CHECKED]
//   SEPARATOR
//   END                                closes the innermost open popup
#pragma once

#include <string>
#include <vector>

#include "resource_writer.h"

namespace rcgen {

// Appends one RT_MENU blob per menu of the file; false (with a message on
// standard error) for a line it cannot read or popups left open.
bool read_menus(const std::string& path, std::vector<Blob>& out);

}  // namespace rcgen

// The text of one row of the chooser's scanner list.
#pragma once

#include <string>

#include "interfaces/scanner_list.h"

// The product text and two blanks; a network row adds the server's host
// name. Each field is read at most to its own end, so a record whose field
// lacks its terminator shows cut instead of running into the next field.
std::string ChooserRowText(const ScannerListRecord& record, bool network);

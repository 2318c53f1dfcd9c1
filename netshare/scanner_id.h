// The scanner id text that ties a listed scanner to its record in the
// scanner file: a USB scanner's instance-id tail, for every other
// connection the 64-bit device id as a signed decimal number.
#pragma once

#include <string>

#include "interfaces/scanner_list.h"

namespace netshare {

// At most 31 characters.
std::string scanner_id_text(const ScannerListRecord& record);

}  // namespace netshare

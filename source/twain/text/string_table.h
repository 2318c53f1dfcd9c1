// The data source's string-table resource: the key names of the
// localisation file under their text ids, the help pages and the product
// title. Generated at build time from text_ids.list and the string file,
// resources/strings/ventora_strings.txt.
#pragma once

#include <cstddef>

#include "platform/ui/resources.h"

// The table and, through count, its number of entries. The data source
// registers it with platform::register_string_table when it is loaded.
const platform::StringResource* ventora_string_table(size_t* count);

// The enhancement dialog's tab pictures, one per page, on the transparent
// grey 0xC0C0C0: levels 265, curves 160, neutralise 273 (greyed 274),
// hue/saturation/lightness 138 (greyed 139), colour balance 144 (greyed
// 145). A grey job shows the greyed ones of the pages it cannot use.
#pragma once

#include <vector>

#include "enhancement_pictures.h"

namespace rcgen {

std::vector<EnhancementPicture> enhancement_tab_pictures();

}  // namespace rcgen

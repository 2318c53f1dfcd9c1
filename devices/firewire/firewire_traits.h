// What makes the still-image module QVFireWire: IEEE-1394 records of the
// maker's company id, the scanner picked by the unique id of its vital
// product data, the model variants and their line reassembly.
#pragma once

#include "devices/core/sti_module.h"

namespace firewire {

devcore::StiModuleTraits firewire_traits();

}  // namespace firewire

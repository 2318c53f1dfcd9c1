// What makes the still-image module QVScsi: SCSI records, the scanner
// picked by its SCSI address, the caller's scan flags, reads over 60000
// bytes in even pieces, and the sense of the last command kept for the
// engine's sense read.
#pragma once

#include "devices/core/sti_module.h"

namespace scsi {

devcore::StiModuleTraits scsi_traits();

}  // namespace scsi

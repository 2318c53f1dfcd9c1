// Which capabilities the source negotiates: the handler of each capability
// id. Every id without a handler is refused with TWCC_BADCAP for every
// message.
#pragma once

#include "source/twain/protocol/capability_handlers.h"

namespace twain {

// Null for a capability the source does not negotiate.
CapabilityHandler FindCapabilityHandler(TW_UINT16 cap);

}  // namespace twain

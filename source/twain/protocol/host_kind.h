// Recognition of the host application from the identity it opens us with.
// A few hosts need their own behaviour (transfer watchdog, separation
// hand-off, no progress window), decided once at MSG_OPENDS.
#pragma once

#include "platform/twain/twain.h"

namespace twain {

enum HostKind : int {
    kHostPhotoshop = 0,
    kHostDururazi = 1,
    kHostHallit = 2,
    kHostOmniPage = 3,
    kHostOther = 4,
};

// The tests run in order and the first that holds wins; each is a
// case-sensitive prefix test of the identity's field.
HostKind RecogniseHost(const TW_IDENTITY& application);

}  // namespace twain

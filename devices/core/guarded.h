// Runs an export's body so that nothing thrown inside crosses the module
// boundary: out of memory answers -2, anything else 5.
#pragma once

#include <cstdint>

#include "interfaces/device_module.h"
#include "platform/win/export_guard.h"

namespace devcore {

template <typename Body>
int32_t guarded(Body&& body) noexcept {
    return platform::guarded(body, QVD_NO_MEMORY, QVD_FAILURE);
}

}  // namespace devcore

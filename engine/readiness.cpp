// Readiness check through the module's wait-until-ready query.
#include "engine/readiness.h"

#include "engine/module_binding.h"
#include "interfaces/status.h"

namespace engine {

int32_t readiness_check() {
    uint8_t ready = 0;
    uint32_t length = 1;
    const int32_t rc = LLGetStatus(kQueryWaitReady, &ready, &length);
    if (rc != status::kOk)
        return rc;
    if (length == 1 && ready == 0)
        return status::kDeviceFailure;
    return status::kOk;
}

}  // namespace engine

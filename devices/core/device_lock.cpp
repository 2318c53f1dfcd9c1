#include "devices/core/device_lock.h"

#include <cstring>

#include "interfaces/device_module.h"
#include "platform/win/responder.h"

namespace devcore {

int32_t DeviceLock::take() {
    if (m_lock.held())
        return QVD_BUSY;
    switch (m_lock.acquire()) {
    case platform::NamedLock::kAcquired: return QVD_OK;
    case platform::NamedLock::kHeldElsewhere: return QVD_BUSY;
    case platform::NamedLock::kDenied: report_denied(); return QVD_FAILURE;
    default: return QVD_FAILURE;
    }
}

// Not a busy device: waiting would never help, and only the machine's
// administrator can mend the folder, so the box names it and why.
void DeviceLock::report_denied() const {
    const std::string text = "The scanner cannot be locked for your use: " + m_lock.failed_path() + " (" +
                             std::strerror(m_lock.failed_errno()) +
                             "). The folder must exist and be writable by every user (mode 1777).";
    (void)platform::MessageBoxA(nullptr, text.c_str(), "Device lock", MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace devcore

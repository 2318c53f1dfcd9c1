// The module's cross-process lock: set by a successful QVdCreateScannerObject
// check and cleared only by QVdReleaseScannerObject, as flock on a lock file
// in the machine's lock folder (platform/win/named_lock.h), so two users
// never drive one device. Held by this process it answers "busy" as it does
// when another process holds it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/named_lock.h"

namespace devcore {

class DeviceLock {
public:
    explicit DeviceLock(std::string name) : m_lock(std::move(name)) {}

    // 0 when taken now; 2 when it is already held, here or elsewhere; 5 when
    // the lock file cannot be used, after a box that says why when this user
    // may not use the lock folder.
    int32_t take();
    void clear() { m_lock.release(); }
    bool held() const { return m_lock.held(); }

private:
    void report_denied() const;

    platform::NamedLock m_lock;
};

}  // namespace devcore

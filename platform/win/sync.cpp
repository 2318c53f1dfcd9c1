#include "platform/win/sync.h"

#include <memory>
#include <string>

#include "platform/win/kernel_object.h"
#include "platform/win/last_error.h"
#include "platform/win/named_lock.h"

namespace platform {
namespace {

uint64_t timeout_of(DWORD timeout_ms) { return timeout_ms == INFINITE ? kNoTimeout : timeout_ms; }

class EventObject : public kernel::KernelObject {
public:
    EventObject(bool manual_reset, bool initial_state)
        : event(manual_reset ? Event::Reset::Manual : Event::Reset::Auto, initial_state) {}
    kernel::HandleKind kind() const override { return kernel::HandleKind::Event; }
    DWORD wait_for(uint64_t timeout_ms) override {
        return event.wait(timeout_ms) == WaitResult::Signalled ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    }
    Event event;
};

class MutexObject : public kernel::KernelObject {
public:
    explicit MutexObject(std::unique_ptr<NamedLock> lock) : m_lock(std::move(lock)) {}
    kernel::HandleKind kind() const override { return kernel::HandleKind::Mutex; }
    // A named mutex is taken when its lock file is free now; it does not
    // wait for another process to let go.
    DWORD wait_for(uint64_t) override {
        if (!m_lock)
            return WAIT_OBJECT_0;
        return m_lock->acquire() == NamedLock::kAcquired ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    }
    void release() {
        if (m_lock)
            m_lock->release();
    }

private:
    std::unique_ptr<NamedLock> m_lock;
};

std::shared_ptr<EventObject> event_of(HANDLE handle) {
    auto event = kernel::find_as<EventObject>(handle, kernel::HandleKind::Event);
    if (!event)
        SetLastError(ERROR_INVALID_HANDLE);
    return event;
}

}  // namespace

HANDLE CreateEventA(void* security, BOOL manual_reset, BOOL initial_state, LPCSTR name) {
    SetLastError(ERROR_SUCCESS);
    return kernel::insert(std::make_shared<EventObject>(manual_reset != 0, initial_state != 0));
}

BOOL SetEvent(HANDLE handle) {
    auto event = event_of(handle);
    if (!event)
        return FALSE;
    event->event.set();
    return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
    auto event = event_of(handle);
    if (!event)
        return FALSE;
    event->event.reset();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD timeout_ms) {
    // The table's reference keeps the object alive if another thread closes
    // the handle during the wait.
    std::shared_ptr<kernel::KernelObject> object = kernel::find(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return object->wait_for(timeout_of(timeout_ms));
}

HANDLE CreateMutexA(void* security, BOOL initial_owner, LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_SUCCESS);
        return kernel::insert(std::make_shared<MutexObject>(nullptr));
    }
    std::string file_name = name;
    for (char& c : file_name) {
        if (c == '/' || c == '\\')
            c = '_';
    }
    auto lock = std::make_unique<NamedLock>(file_name);
    const int state = lock->acquire();
    if (state != NamedLock::kAcquired && state != NamedLock::kHeldElsewhere) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const HANDLE handle = kernel::insert(std::make_shared<MutexObject>(std::move(lock)));
    SetLastError(state == NamedLock::kHeldElsewhere ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReleaseMutex(HANDLE handle) {
    auto mutex = kernel::find_as<MutexObject>(handle, kernel::HandleKind::Mutex);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The lock file stays held: it marks the mutex as existing for as long
    // as the handle is open, which is what single-instance checks rely on.
    return TRUE;
}

}  // namespace platform

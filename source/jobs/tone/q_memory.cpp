#include "source/jobs/tone/q_memory.h"

#include "platform/win/memory.h"

QMemory::QMemory(DWORD bytes, UINT flags) : m_handle(platform::GlobalAlloc(flags, bytes)) {
    if (m_handle)
        m_data = platform::GlobalLock(m_handle.get());
}

QMemory::~QMemory() {
    if (m_data)
        platform::GlobalUnlock(m_handle.get());
}

// A movable global memory block, locked for its whole life, that owns its
// handle. The tone tables keep their entries in one; image buffers and file
// writers allocate pixel memory through it too.
#pragma once

#include "platform/win/types.h"
#include "platform/win/unique_handle.h"

class QMemory {
public:
    // Size first, flags second (GMEM_* of platform/win/memory.h). On failure
    // both the handle and the data stay null and nothing is reported: the
    // creator checks GetData().
    QMemory(DWORD bytes, UINT flags);
    virtual ~QMemory();
    QMemory(const QMemory&) = delete;
    QMemory& operator=(const QMemory&) = delete;

    void* GetData() const { return m_data; }
    HGLOBAL GetHandle() const { return m_handle.get(); }

private:
    platform::UniqueGlobal m_handle;
    void* m_data = nullptr;
};

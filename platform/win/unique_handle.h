// One owner template for platform handles, with a short traits struct per
// kind (descriptor, dlopen handle, FILE*, file and device HANDLE, memory
// block), so every early return cleans up.
#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "platform/win/files.h"
#include "platform/win/memory.h"

namespace platform {

template <typename Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;
    UniqueHandle() = default;
    explicit UniqueHandle(Handle h) : m_h(h) {}
    UniqueHandle(UniqueHandle&& o) noexcept : m_h(o.release()) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        reset(o.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    Handle get() const { return m_h; }
    bool valid() const { return m_h != Traits::invalid(); }
    explicit operator bool() const { return valid(); }
    [[nodiscard]] Handle release() { return std::exchange(m_h, Traits::invalid()); }
    void reset(Handle h = Traits::invalid()) {
        if (m_h != Traits::invalid() && m_h != h)
            Traits::close(m_h);
        m_h = h;
    }

private:
    Handle m_h = Traits::invalid();
};

struct FdTraits {
    using Handle = int;
    static int invalid() { return -1; }
    static void close(int fd) { ::close(fd); }
};
using UniqueFd = UniqueHandle<FdTraits>;

struct DlTraits {
    using Handle = void*;
    static void* invalid() { return nullptr; }
    static void close(void* handle) { ::dlclose(handle); }
};
using UniqueDl = UniqueHandle<DlTraits>;

struct FileTraits {
    using Handle = FILE*;
    static FILE* invalid() { return nullptr; }
    static void close(FILE* file) { std::fclose(file); }
};
using UniqueFile = UniqueHandle<FileTraits>;

// Handles that fail as INVALID_HANDLE_VALUE: files and devices from
// CreateFileA.
struct KernelHandleTraits {
    using Handle = HANDLE;
    static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE handle) { CloseHandle(handle); }
};
using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;

// A GlobalAlloc block; freeing it also ends any lock still held on it.
struct GlobalTraits {
    using Handle = HGLOBAL;
    static HGLOBAL invalid() { return nullptr; }
    static void close(HGLOBAL block) { GlobalFree(block); }
};
using UniqueGlobal = UniqueHandle<GlobalTraits>;

}  // namespace platform

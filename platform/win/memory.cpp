#include "platform/win/memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

namespace platform {
namespace {

struct Block {
    size_t size;
    UINT flags;
    UINT locks;
};

struct GlobalTable {
    std::mutex mutex;
    std::map<void*, Block> blocks;
    size_t bad_frees = 0;
};

GlobalTable& globals() {
    static GlobalTable t;
    return t;
}

struct Heap {
    std::set<void*> blocks;
};

struct HeapTable {
    std::mutex mutex;
    std::set<Heap*> heaps;
};

HeapTable& heaps() {
    static HeapTable t;
    return t;
}

// Win32 never returns null for a zero-byte request that succeeds; one byte
// keeps the block a distinct, freeable address.
size_t allocation_size(size_t bytes) { return bytes == 0 ? 1 : bytes; }

// Tests' stand-in for memory running out; 0: none.
std::atomic<size_t>& alloc_limit() {
    static std::atomic<size_t> limit{0};
    return limit;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
    const size_t limit = alloc_limit().load();
    if (limit != 0 && bytes > limit)
        return nullptr;
    void* block = (flags & GMEM_ZEROINIT) ? std::calloc(1, allocation_size(bytes))
                                          : std::malloc(allocation_size(bytes));
    if (!block)
        return nullptr;
    GlobalTable& t = globals();
    std::lock_guard<std::mutex> guard(t.mutex);
    // An address the host freed with free() may come back: the new block
    // replaces the stale entry.
    t.blocks[block] = Block{bytes, flags, 0};
    return block;
}

void* GlobalLock(HGLOBAL mem) {
    GlobalTable& t = globals();
    std::lock_guard<std::mutex> guard(t.mutex);
    auto it = t.blocks.find(mem);
    if (it == t.blocks.end())
        return nullptr;
    if ((it->second.flags & GMEM_MOVEABLE) && it->second.locks < GMEM_LOCKCOUNT)
        ++it->second.locks;
    return mem;
}

BOOL GlobalUnlock(HGLOBAL mem) {
    GlobalTable& t = globals();
    std::lock_guard<std::mutex> guard(t.mutex);
    auto it = t.blocks.find(mem);
    if (it == t.blocks.end())
        return FALSE;
    if (!(it->second.flags & GMEM_MOVEABLE))
        return TRUE;
    if (it->second.locks > 0)
        --it->second.locks;
    return it->second.locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, size_t bytes, UINT flags) {
    GlobalTable& t = globals();
    std::lock_guard<std::mutex> guard(t.mutex);
    auto it = t.blocks.find(mem);
    if (it == t.blocks.end())
        return nullptr;
    if (flags & GMEM_MODIFY) {
        it->second.flags = (it->second.flags & ~GMEM_MOVEABLE) | (flags & GMEM_MOVEABLE);
        return mem;
    }
    const Block old = it->second;
    void* block = std::realloc(mem, allocation_size(bytes));
    if (!block)
        return nullptr;
    if ((flags & GMEM_ZEROINIT) && bytes > old.size)
        std::memset(static_cast<char*>(block) + old.size, 0, bytes - old.size);
    t.blocks.erase(it);
    t.blocks[block] = Block{bytes, old.flags, old.locks};
    return block;
}

size_t GlobalSize(HGLOBAL mem) {
    GlobalTable& t = globals();
    std::lock_guard<std::mutex> guard(t.mutex);
    auto it = t.blocks.find(mem);
    return it == t.blocks.end() ? 0 : it->second.size;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    if (!mem)
        return nullptr;
    GlobalTable& t = globals();
    std::lock_guard<std::mutex> guard(t.mutex);
    auto it = t.blocks.find(mem);
    if (it == t.blocks.end()) {
        // Freeing it again would corrupt the allocator.
        ++t.bad_frees;
        return mem;
    }
    t.blocks.erase(it);
    std::free(mem);
    return nullptr;
}

UINT GlobalFlags(HGLOBAL mem) {
    GlobalTable& t = globals();
    std::lock_guard<std::mutex> guard(t.mutex);
    auto it = t.blocks.find(mem);
    if (it == t.blocks.end())
        return GMEM_INVALID_HANDLE;
    return it->second.locks & GMEM_LOCKCOUNT;
}

HGLOBAL GlobalHandle(const void* address) {
    GlobalTable& t = globals();
    std::lock_guard<std::mutex> guard(t.mutex);
    auto it = t.blocks.find(const_cast<void*>(address));
    return it == t.blocks.end() ? nullptr : it->first;
}

size_t global_live_count() {
    GlobalTable& t = globals();
    std::lock_guard<std::mutex> guard(t.mutex);
    return t.blocks.size();
}

size_t global_bad_free_count() {
    GlobalTable& t = globals();
    std::lock_guard<std::mutex> guard(t.mutex);
    return t.bad_frees;
}

HANDLE HeapCreate(DWORD options, size_t initial_size, size_t maximum_size) {
    auto* heap = new Heap;
    HeapTable& t = heaps();
    std::lock_guard<std::mutex> guard(t.mutex);
    t.heaps.insert(heap);
    return heap;
}

BOOL HeapDestroy(HANDLE handle) {
    if (handle == GetProcessHeap())
        return FALSE;
    HeapTable& t = heaps();
    std::lock_guard<std::mutex> guard(t.mutex);
    auto it = t.heaps.find(static_cast<Heap*>(handle));
    if (it == t.heaps.end())
        return FALSE;
    for (void* block : (*it)->blocks)
        std::free(block);
    delete *it;
    t.heaps.erase(it);
    return TRUE;
}

void* HeapAlloc(HANDLE handle, DWORD flags, size_t bytes) {
    HeapTable& t = heaps();
    std::lock_guard<std::mutex> guard(t.mutex);
    auto it = t.heaps.find(static_cast<Heap*>(handle));
    if (it == t.heaps.end())
        return nullptr;
    void* block = (flags & HEAP_ZERO_MEMORY) ? std::calloc(1, allocation_size(bytes))
                                             : std::malloc(allocation_size(bytes));
    if (block)
        (*it)->blocks.insert(block);
    return block;
}

BOOL HeapFree(HANDLE handle, DWORD flags, void* block) {
    if (!block)
        return TRUE;
    HeapTable& t = heaps();
    std::lock_guard<std::mutex> guard(t.mutex);
    auto it = t.heaps.find(static_cast<Heap*>(handle));
    if (it == t.heaps.end() || (*it)->blocks.erase(block) == 0)
        return FALSE;
    std::free(block);
    return TRUE;
}

HANDLE GetProcessHeap() {
    // An object of its own rather than a block: a library that carries this
    // layer and is unloaded takes it along instead of leaving it behind.
    static Heap process_heap_object;
    static Heap* process_heap = [] {
        HeapTable& t = heaps();
        std::lock_guard<std::mutex> guard(t.mutex);
        t.heaps.insert(&process_heap_object);
        return &process_heap_object;
    }();
    return process_heap;
}

void set_global_alloc_limit(size_t bytes) { alloc_limit().store(bytes); }

}  // namespace platform

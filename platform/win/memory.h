// Global memory handles. A handle is its block's own address, and the block
// is a plain malloc/calloc block, so a host may release it with free(); the
// sizes, flags and lock counts live in a thread-safe side table.
#pragma once

#include <cstddef>

#include "platform/win/types.h"

namespace platform {

// GMEM_FIXED, GMEM_MOVEABLE, GMEM_ZEROINIT and their combinations (0x42).
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// The block's address; counts a lock on movable blocks. Null when unknown.
void* GlobalLock(HGLOBAL mem);
// TRUE while the block stays locked; FALSE once unlocked or when unknown.
BOOL GlobalUnlock(HGLOBAL mem);
// May move the block: use the handle returned. Null on failure, the old
// block kept. GMEM_ZEROINIT clears the grown part; GMEM_MODIFY only
// changes the flags.
HGLOBAL GlobalReAlloc(HGLOBAL mem, size_t bytes, UINT flags);
// 0 for an unknown handle.
size_t GlobalSize(HGLOBAL mem);
// Null on success. An unknown handle (a double free) is returned unchanged
// and counted.
HGLOBAL GlobalFree(HGLOBAL mem);
// The lock count (GMEM_LOCKCOUNT bits); GMEM_INVALID_HANDLE when unknown.
UINT GlobalFlags(HGLOBAL mem);
// The handle of a block's address (they are the same); null when unknown.
HGLOBAL GlobalHandle(const void* address);

// Private heaps become plain allocations tracked per heap, so destroying a
// heap releases what is left in it.
#define HEAP_ZERO_MEMORY 0x00000008u
HANDLE HeapCreate(DWORD options, size_t initial_size, size_t maximum_size);
BOOL HeapDestroy(HANDLE heap);
void* HeapAlloc(HANDLE heap, DWORD flags, size_t bytes);
BOOL HeapFree(HANDLE heap, DWORD flags, void* block);
HANDLE GetProcessHeap();

// Test hooks.
size_t global_live_count();
size_t global_bad_free_count();
// GlobalAlloc refuses a block of more than bytes, as when memory runs out;
// 0 lifts the limit.
void set_global_alloc_limit(size_t bytes);

}  // namespace platform

#define GMEM_INVALID_HANDLE 0x8000u

/*
 * Works out a byte budget from the physical pages free at the moment of the call, and finds by
 * trial how much of it one allocation can get. The trial block is a temporary, so the answer is a
 * measurement and reserves nothing. A limit set through the override stays in force for later
 * calls until it is set back to 0.
 */
#include "source/jobs/file_turn/memory_budget.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "platform/win/memory.h"
#include "platform/win/unique_handle.h"
#include "source/jobs/rotate_raw_file.h"

namespace file_turn {
namespace {

constexpr uint64_t kMegabyte = 1024 * 1024;

uint64_t g_memory_limit = 0;

}  // namespace

uint64_t half_available_memory() {
    if (g_memory_limit != 0)
        return g_memory_limit;
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0)
        return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size) / 2;
}

uint64_t grantable_block(uint64_t limit) {
    // The memory layer sizes blocks in 32 bits.
    uint64_t budget = std::min<uint64_t>(limit, std::numeric_limits<uint32_t>::max());
    // A limit of 2.5 MB is tried at 2.5, 1.5 and 0.5 MB, then ends in 0; comparing before
    // subtracting keeps the unsigned budget from wrapping.
    while (budget > 0) {
        if (platform::UniqueGlobal(platform::GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(budget))))
            return budget;
        budget = budget > kMegabyte ? budget - kMegabyte : 0;
    }
    return 0;
}

void advise_huge_pages(void* data, uint64_t bytes) {
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    // The start rounds up and the end rounds down: 3 MB starting at address 1 MB advise only 2 to
    // 4 MB.
    const auto begin = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace file_turn

namespace rotate_file {

void set_memory_limit_override(uint64_t bytes) { file_turn::g_memory_limit = bytes; }

}  // namespace rotate_file

// How much memory a file turn may take: half the available physical memory
// (or the figure a test puts in its place), no more than the memory layer
// grants in one block.
#pragma once

#include <cstdint>

namespace file_turn {

// Half the available physical memory, or the override of
// rotate_file::set_memory_limit_override; 0 when the system gives no figure.
uint64_t half_available_memory();

// The largest block of at most limit bytes that a movable allocation gets,
// tried downwards in steps of 1 MB; 0 when not even that is granted.
uint64_t grantable_block(uint64_t limit);

// Asks for large pages under the whole 2 MB pages of a block that is
// touched page after page over and over: with them those touches stay
// within the address translation cache.
void advise_huge_pages(void* data, uint64_t bytes);

}  // namespace file_turn

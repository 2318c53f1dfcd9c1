// The profile catalogue behind QCM_Command: one per process, on the
// caller's thread. It loads the profile library, counts the profiles of
// each device class and answers the information, select and transform
// commands; it has no colour engine of its own.
#pragma once

#include <cstdint>

namespace colorprofile {

uint32_t run_command(uint32_t command, void* block);
// Tests: closes the catalogue whatever its state.
void reset_catalogue_for_tests();

}  // namespace colorprofile

// The debug texts of each command, one per step that can fail.
#pragma once

#include <cstdint>

namespace bridge {

struct CommandMessages {
    uint8_t opcode;
    const char* command_failed;     // command phase (and data out) not done
    const char* first_status_lost;  // first status not read
    const char* status_unknown;     // first status neither 0 nor 2
    const char* data_failed;        // data in (or image) not read
    const char* final_status_lost;  // final status not read
};

// Null for an opcode without texts (SEND DIAGNOSTIC, refused codes).
const CommandMessages* command_messages(uint8_t opcode);

}  // namespace bridge

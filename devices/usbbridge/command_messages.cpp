/*
 * Looks up the texts shown when a step of a command fails, from a constant table keyed by opcode.
 */
#include "devices/usbbridge/command_messages.h"

namespace bridge {
namespace {

// The strings follow the field order of CommandMessages: command, first status, unknown status,
// data, final status. A null marks a step without a text, such as data_failed for SEND, whose data
// phase reports command_failed instead. Two swapped strings would still compile and show the wrong
// message.
constexpr CommandMessages kMessages[] = {
    {0x00, "TestUnitReady: write command fail!", "TestUnitReady: read status fail!",
     "TestUnitReady: status unknown!", nullptr, nullptr},
    {0x03, "RequestSense: write command fail!", "RequestSense: read command status fail!",
     "RequestSense: status unknown!", "RequestSense: read data fail!", "RequestSense: read data status fail!"},
    {0x12, "Inquiry: write command fail!", "Inquiry: read command status fail!", "Inquiry: status unknown!",
     "Inquiry: read data fail!", "Inquiry: read data status fail!"},
    {0x16, "ReserveUnit: write command fail!", "ReserveUnit: read status fail!", "ReserveUnit: status unknown!",
     nullptr, nullptr},
    {0x17, "ReleaseUnit: write command fail!", "ReleaseUnit: read status fail!", "ReleaseUnit: status unknown!",
     nullptr, nullptr},
    {0x1B, "Scan: write command fail!", "Scan: read status fail!", "Scan: status unknown!", nullptr, nullptr},
    {0x24, "SetWindow: write command,data fail!", "SetWindow: read command status fail!",
     "SetWindow: status unknown!", nullptr, "SetWindow: read data status fail!"},
    {0x2A, "Send: write command,data fail!", "Send: read command status fail!", "Send: status unknown!", nullptr,
     "Send: read data status fail!"},
    {0x31, "ObjectPosition: write command fail!", "ObjectPosition: read status fail!",
     "ObjectPosition: status unknown!", nullptr, nullptr},
    {0x28, "Read: write command fail!", "Read: read command status fail!", "Read: status unknown!",
     "Read: read data fail!", "Read: read data status fail!"},
};

}  // namespace

// The result points into the static table, so a Run can keep it without owning it. Callers must
// test for null: opcode 0x1D, for one, has no entry.
const CommandMessages* command_messages(uint8_t opcode) {
    for (const CommandMessages& m : kMessages)
        if (m.opcode == opcode)
            return &m;
    return nullptr;
}

}  // namespace bridge

// The colour-profile module's one export.
#include "interfaces/colour_profile_module.h"

#include "platform/win/export_guard.h"
#include "support/colorprofile/profile_catalogue.h"

// The command runs inside platform::guarded, which also receives QCM_NO_MEMORY and
// QCM_UNKNOWN_COMMAND as answers; C linkage keeps the exported name undecorated.
extern "C" __attribute__((visibility("default"))) uint32_t QCM_Command(uint32_t command, void* block) {
    return platform::guarded([&] { return colorprofile::run_command(command, block); }, QCM_NO_MEMORY,
                             QCM_UNKNOWN_COMMAND);
}

// The colour-profile module's one export.
#include "interfaces/colour_profile_module.h"

#include <new>

#include "support/colorprofile/profile_catalogue.h"

extern "C" __attribute__((visibility("default"))) uint32_t QCM_Command(uint32_t command, void* block) {
    try {
        return colorprofile::run_command(command, block);
    } catch (const std::bad_alloc&) {
        return QCM_NO_MEMORY;
    } catch (...) {
        return QCM_UNKNOWN_COMMAND;
    }
}

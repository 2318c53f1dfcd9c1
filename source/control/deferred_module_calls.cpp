/*
 * Sends two calls to the global functions of the same names; the leading :: keeps them from
 * calling themselves.
 */
#include "source/control/deferred_module_calls.h"

#include "source/control/ipm_preset.h"

int DeferredModuleCalls::LoadIpmPreset(CJob& job, int warn) { return ::LoadIpmPreset(job, warn); }

int DeferredModuleCalls::InstallIpmFromCd() { return ::InstallIpmFromCd(); }

DeferredModuleCalls& NoDeferredModules() {
    static DeferredModuleCalls none;
    return none;
}

#include "source/control/deferred_module_calls.h"

DeferredModuleCalls& NoDeferredModules() {
    static DeferredModuleCalls none;
    return none;
}

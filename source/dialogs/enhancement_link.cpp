#include "source/dialogs/enhancement_link.h"

namespace {

EnhancementPageHost* g_host = nullptr;

}  // namespace

EnhancementPageHost* EnhancementHost() { return g_host; }
void SetEnhancementHost(EnhancementPageHost* host) { g_host = host; }

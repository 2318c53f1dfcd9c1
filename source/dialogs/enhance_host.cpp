#include "source/dialogs/enhance_host.h"

namespace {
// Set and cleared on the user-interface thread around each run of the dialog.
EnhanceHost* g_host = nullptr;
}  // namespace

EnhanceHost* GetEnhanceHost() { return g_host; }

void SetEnhanceHost(EnhanceHost* host) { g_host = host; }

void RefreshEnhanceSamples(int index) {
    if (g_host != nullptr) g_host->RefreshSamples(index);
}

void EndEnhanceFromPanel() {
    if (g_host != nullptr) g_host->OkFromPanel();
}

#include "source/dialogs/enhancement_link.h"

namespace {
// Set and cleared on the user-interface thread around each run of the dialog.
ColorPickHost* g_host = nullptr;
}  // namespace

ColorPickHost* GetColorPickHost() { return g_host; }

void SetColorPickHost(ColorPickHost* host) { g_host = host; }

void StartEnhanceColorPick() {
    if (g_host != nullptr)
        g_host->StartColorPick();
}

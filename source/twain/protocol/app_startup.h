// Start-up inside the host process: the application object, the one scanner
// source, the hidden control window, and the accessor every part of the data
// source reaches the control window through.
#pragma once

#include "platform/ui/afx.h"
#include "platform/win/types.h"

class QVgVentoraControl;
namespace twain {
class CScannerSource;
}

class CVENTORAOPTApp : public platform::CWinApp {
public:
    CVENTORAOPTApp();
    QVgVentoraControl* GetControlWindow();
};

// The control window; null until process attach has run and after detach.
QVgVentoraControl* GetControlWindow();

// The one scanner source of the process; null outside load and unload.
twain::CScannerSource* GetScannerSource();

// GetDataSourceName: an empty string, then the display name cut to 20
// characters and terminated, so at most 21 bytes; 1 when a name was written.
int WriteDataSourceName(char* buffer);

BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

// Loading and unloading in the order the runtime would follow: the
// application object, then the source, then process attach; and back.
// The library calls these when it is loaded and unloaded; tests call them
// directly.
BOOL ventora_module_load(HINSTANCE module);
void ventora_module_unload();

#include "source/twain/protocol/app_startup.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"
#include "platform/win/system_info.h"
#include "source/control/ventora_control.h"
#include "source/dialogs/dialog_setting_calls.h"
#include "source/twain/protocol/scanner_source.h"
#include "source/twain/text/string_table.h"

namespace {

constexpr UINT kIconLarge = 337;
// The host must provide room for the name and its terminator.
constexpr size_t kDataSourceNameLength = 20;

QVgVentoraControl* g_control = nullptr;
std::unique_ptr<CVENTORAOPTApp> g_app;
std::unique_ptr<twain::CScannerSource> g_source;

}  // namespace

CVENTORAOPTApp::CVENTORAOPTApp() : platform::CWinApp(nullptr) {}

QVgVentoraControl* CVENTORAOPTApp::GetControlWindow() {
    return g_control;
}

QVgVentoraControl* GetControlWindow() {
    auto* app = static_cast<CVENTORAOPTApp*>(platform::AfxGetApp());
    return app != nullptr ? app->GetControlWindow() : nullptr;
}

twain::CScannerSource* GetScannerSource() {
    return g_source.get();
}

int WriteDataSourceName(char* buffer) {
    if (buffer == nullptr)
        return 0;
    buffer[0] = '\0';
    std::string name;
    if (g_source == nullptr || !g_source->GetDisplayName(name))
        return 0;
    const size_t length = std::min(name.size(), kDataSourceNameLength);
    std::memcpy(buffer, name.data(), length);
    buffer[length] = '\0';
    return 1;
}

BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH: {
        std::string command_line = platform::GetCommandLineA();
        if (!platform::AfxWinInit(module, nullptr, command_line.data(), 0))
            return FALSE;
        g_control = new QVgVentoraControl();
        g_control->SetSettingDialogs(&DialogSettings());
        LPCSTR window_class = platform::AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr, nullptr, nullptr);
        const RECT nowhere{0, 0, 0, 0};
        g_control->Create(window_class, nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, nowhere);
        g_control->SetIcon(platform::LoadIconA(module, MAKEINTRESOURCEA(kIconLarge)), TRUE);
        std::string title;
        g_control->QPreferences::GetProductName(title);
        g_control->SetWindowText(title.c_str());
        g_control->MoveWindow(-100, -100, 50, 50, TRUE);
        return TRUE;
    }
    case DLL_PROCESS_DETACH:
        if (g_control != nullptr) {
            delete g_control;
            g_control = nullptr;
        }
        return TRUE;
    default:
        return TRUE;
    }
}

BOOL ventora_module_load(HINSTANCE module) {
    size_t count = 0;
    const platform::StringResource* strings = ventora_string_table(&count);
    platform::register_string_table(module, strings, count);
    platform::register_string_table(nullptr, strings, count);
    g_app = std::make_unique<CVENTORAOPTApp>();
    g_source = std::make_unique<twain::CScannerSource>();
    if (DllMain(module, DLL_PROCESS_ATTACH, nullptr))
        return TRUE;
    g_source.reset();
    g_app.reset();
    return FALSE;
}

void ventora_module_unload() {
    // The control window must be back on this thread before it goes.
    if (g_source != nullptr)
        g_source->EndInterfaceThread();
    DllMain(nullptr, DLL_PROCESS_DETACH, nullptr);
    g_source.reset();
    g_app.reset();
}

// Whether the data source's windows can be worth making: someone must be
// able to see them, or the one who runs the host must ask for them anyway,
// as the suite's tests do to drive them headless.
#pragma once

namespace twain {

// Set to 1 (any value but empty or "0"): ShowUI TRUE makes the windows
// even when no presenter shows them.
constexpr const char* kHeadlessWindowsVariable = "VENTORA_HEADLESS_WINDOWS";

bool HeadlessWindowsRequested();

// A presenter shows the windows, or headless windows were asked for.
bool UserInterfaceCanBeShown();

}  // namespace twain

// What the application shell needs of the window that hosts it, in one
// record: the owner of its boxes and dialogs, the preferences file, the
// device state the error dialog explains, stopping a running preview or
// scan, the preview frame to bring forward, and whether the host wants
// progress shown. The control window installs its record at start-up and
// removes it at close; without one the shell shows its windows unowned.
#pragma once

#include <functional>
#include <string>

#include "platform/win/types.h"

struct ShellServices {
    // The owner of message boxes and dialogs, and the window on whose thread
    // a status raised on another thread is shown; null while it has none.
    std::function<HWND()> owner_window;
    // The preferences file, where help finds its folder.
    std::function<std::string()> ini_path;
    // Keeps a device state (1 and above) for the error dialog; called on
    // any thread.
    std::function<void(int)> report_status;
    // The device state kept last; 0 when none was.
    std::function<int()> reported_status;
    // Stops the preview or scan the engine runs; false when none runs.
    std::function<bool()> stop_scan;
    // The preview frame, brought forward when the status window hides.
    std::function<HWND()> preview_frame;
    // False when the host asked for no progress indicators.
    std::function<bool()> progress_shown;
};

// Makes services the shell's; returns the record installed before. The
// record must stay alive and unchanged while it is installed: threads read
// it without a lock.
const ShellServices* install_shell_services(const ShellServices* services);
// Takes services out again, when they are the ones installed.
void remove_shell_services(const ShellServices* services);
// The record installed; null when none is.
const ShellServices* installed_shell_services();

// The installed services, each with its answer when none is installed or
// the record leaves it empty.
HWND shell_owner_window();
std::string shell_ini_path();
void shell_report_status(int status);
int shell_reported_status();
bool shell_stop_scan();
HWND shell_preview_frame();
bool shell_progress_shown();

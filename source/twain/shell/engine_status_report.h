// Showing an engine or device status from whichever thread it arrives on:
// windows are touched only on the host's thread, so a status raised on an
// engine thread waits in a small queue until a timer on the owner window
// shows it there.
#pragma once

// Host thread: a device state (1 or more) is kept as the reported status
// (shell_services.h) and shown in the engine error dialog, modally; a failure below 1
// is shown by ShowEngineError.
void ShowEngineStatus(int status);

// Any thread. On the owner window's thread the status is shown at once;
// elsewhere it is queued and shown from the host's thread when the owner
// window's report timer fires. False when nothing can show it (no owner
// window), so the caller knows the status was not reported.
bool ReportEngineStatus(int status);

// The owner window's timer that shows queued statuses.
inline constexpr unsigned kEngineStatusTimerId = 1010;

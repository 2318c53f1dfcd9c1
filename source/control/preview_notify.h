// The engine's notifications of an asynchronous preview: started, a band of
// lines, done, stopped or failed. They run on the engine's preview reader
// thread, copy each band into the control window's preview image and leave
// every window to the host's thread: the status window through a posted
// message, the rest through one-shot timers of the control window.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

class CImageBuffer;

namespace control {

// One-shot timers the preview arms on the control window.
inline constexpr UINT_PTR kTimerPreviewDone = 1000;   // run OnPreviewDone
inline constexpr UINT_PTR kTimerPreviewBand = 1001;   // a band arrived: repaint
inline constexpr UINT_PTR kTimerShowError = 1002;     // show the stored error
inline constexpr UINT kPreviewDoneDelayMs = 100;

// Posted to the control window for its status window: wParam the code
// (201 started, 202 a band with lParam the percentage, 203 for every end).
inline constexpr UINT kWmPreviewEvent = 0x8000 + 0x103;

// The geometry the engine delivers a preview frame in: pixels rounded down
// to a multiple of 4, three bytes each; lines at the preview resolution.
// Frame sizes in 1/1200 inch.
uint32_t PreviewBytesPerLine(int frame_width, int preview_dpi);
uint32_t PreviewExpectedLines(int frame_height, int preview_dpi);

// Host thread, before the engine is asked: the window the notification
// reports to, the image it fills and the frame's geometry. The image must
// stay until the preview has ended (IsPreviewActive false).
void BeginPreviewProgress(HWND control_window, CImageBuffer* image, int frame_width, int frame_height,
                          int preview_dpi);
// From the start until the engine's last notification of the preview.
bool IsPreviewActive();
// Host thread: the preview was not started after all, or the control
// window goes and nothing may reach its image any more.
void AbandonPreviewProgress();

// Set by the first band, cleared when the finished preview was handled;
// the status window's Abort stops the engine while it is set.
bool IsPreviewRunning();
void SetPreviewRunning(bool running);

// EngineNotifyProc of QVePreviewAsync.
void PreviewNotify(void* data, int32_t length, int32_t code);

}  // namespace control

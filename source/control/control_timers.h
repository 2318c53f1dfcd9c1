// The one-shot timers of the control window. The engine's threads and the
// value and frame commands arm them; OnTimer does their work on the host's
// thread. Arming one that runs restarts its delay, so work that keeps being
// asked for is done once, a moment after the last request.
#pragma once

#include "platform/win/types.h"

namespace control {

inline constexpr UINT_PTR kTimerHighlight = 100;  // correct the highlight or brightness
inline constexpr UINT_PTR kTimerShadow = 101;     // correct the shadow
inline constexpr UINT_PTR kTimerGamma = 102;      // correct the gamma
inline constexpr UINT_PTR kTimerRender = 103;     // render the preview again
inline constexpr UINT_PTR kTimerFrame = 106;      // the moved or turned frame
inline constexpr UINT_PTR kTimerProofClosed = 108;
inline constexpr UINT_PTR kTimerJobStarted = 1003;
inline constexpr UINT_PTR kTimerBatchEnded = 1004;
// The separation hand-off's warnings and its result wait's status window.
inline constexpr UINT_PTR kTimerSeparationWarning = 1010;
inline constexpr UINT_PTR kTimerSeparationStatus = 1011;

// A typed value is corrected only once the user has stopped typing.
inline constexpr UINT kValueFixDelayMs = 1700;
inline constexpr UINT kRenderDelayMs = 100;
inline constexpr UINT kFrameMoveDelayMs = 100;
inline constexpr UINT kFrameTurnDelayMs = 1700;
inline constexpr UINT kProofCloseDelayMs = 50;

}  // namespace control

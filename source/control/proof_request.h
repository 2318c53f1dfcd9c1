// What the control window hands the proof window when a proof starts: the
// frame on the scan bed, where it lies inside its turned bounding box, the
// turn and the orientation, and the preview the proof is cut from.
#pragma once

#include "platform/win/types.h"

class CImageBuffer;

struct ProofRequest {
    // 1/1200 inch on the scan bed.
    RECT frame{0, 0, 0, 0};
    RECT bounds{0, 0, 0, 0};
    // The frame's place inside bounds, never below 0.
    POINT offset{0, 0};
    // 0 up to (not including) 360.
    float degrees = 0.0f;
    // The orientation setting; the proof itself is neither flipped nor turned by it.
    int orientation = 0;
    CImageBuffer* image = nullptr;
};

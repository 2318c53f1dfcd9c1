// How a job's output size reaches the separation hand-off when its frame is
// turned: the engine cannot scan unequal scales and turn, so it scans at the
// larger scale and the program shrinks the other dimension, turns the image
// and keeps the crop worked out here.
#pragma once

#include "platform/win/types.h"
#include "source/twain/common/scale_info.h"

struct HandoffScale {
    // The settings' size as percentages of the frame at the scan resolution.
    float x_percent = 100.0f;
    float y_percent = 100.0f;
    // Unequal, unlocked and turned: the crop is taken from the scaled image.
    bool scaled_crop = false;
    // The settings are kept in percent from here on: a length or pixel size
    // no longer matches a turned frame's sides.
    bool to_percent = false;
    // What the program scales by: the smaller percentage relative to the
    // larger, which the engine already scanned at; else 100 each.
    int record_x = 100;
    int record_y = 100;
};

// settings against frame (1/1200 inch) scanned at dpi, the job turned by
// rotation_degrees.
HandoffScale handoff_scale(const CScaleInfo& settings, const RECT& frame, float rotation_degrees, int dpi);

// The settings in percent, the size they give unchanged.
CScaleInfo handoff_scale_in_percent(const CScaleInfo& settings, const HandoffScale& scale);

// The crop of the scaled image, in its pixels: the turned box at the scan
// resolution and the settings' percentages, on its side for a quarter turn,
// with the output (width by height) centred in it and kept inside it.
// Empty when the angle needs no crop.
RECT handoff_scaled_crop(const RECT& frame, float rotation_degrees, int flip_rotate_id, int width, int height,
                         const HandoffScale& scale, int dpi);

// A turn by a free angle (and any turn the axis plans cannot take): the
// target in bands of rows that fit the budget, each band in tiles whose
// source rows the row window holds, every pixel sampled through the
// transform.
#pragma once

#include <cstdint>

#include "platform/win/types.h"
#include "source/jobs/file_turn/turn_geometry.h"
#include "source/jobs/file_turn/turn_progress.h"

namespace file_turn {

// Target rows per band, target columns per tile and the row window's
// slots, for a budget.
struct FreeLayout {
    int band = 0;
    int tile_width = 0;
    int slots = 0;
};

// kTurnDone, or the low-memory text when the budget holds less than two
// rows of a band. Every turn is held to that, whichever way it runs.
int lay_out_free_turn(const TurnGeometry& geometry, uint64_t budget, FreeLayout* layout);

// The target's rows after its header, written to target_fd: kTurnDone,
// kTurnAborted or the text id of a failure.
int run_free_turn(const TurnGeometry& geometry, const FreeLayout& layout, HANDLE source, int target_fd,
                  TurnProgress& progress);

}  // namespace file_turn

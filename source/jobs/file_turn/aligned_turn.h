// A turn by whole quarters or a mirror, from its axis and band plans: each
// band reads its part of the source once, in file order, and fills its
// target rows from it with whole-pixel copies and exact midpoint blends.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/types.h"
#include "source/jobs/file_turn/band_planner.h"
#include "source/jobs/file_turn/turn_geometry.h"
#include "source/jobs/file_turn/turn_progress.h"

namespace file_turn {

class AlignedTurn {
public:
    AlignedTurn(const TurnGeometry& geometry, const AxisPlans& axes, uint64_t budget, TurnProgress& progress)
        : m_geometry(geometry), m_axes(axes), m_plan(plan_bands(geometry, axes, budget)), m_progress(progress) {}

    // The target's rows after its header, written to target_fd: kTurnDone,
    // kTurnAborted or the text id of a failure.
    int run(HANDLE source, int target_fd);

private:
    int turn_band(int fd, const Band& band);
    int turn_swapped_band(int fd, const Band& band);
    bool load_strip(int fd, const Band& band);
    void sample_aligned_row(int y, int x0, int x1, const Band& band, uint8_t* out) const;

    const TurnGeometry& m_geometry;
    const AxisPlans& m_axes;
    const BandPlan m_plan;
    TurnProgress& m_progress;
    int m_target_fd = -1;
    std::vector<size_t> m_column_offsets;  // per target column, into the strip
    uint8_t* m_block = nullptr;  // output rows
    uint8_t* m_strip = nullptr;  // source rows, or a chunk of them
};

}  // namespace file_turn

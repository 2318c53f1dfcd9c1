// The plans of a turn by whole quarters or a mirror. With cos or sin
// exactly 0 the source column depends on one target coordinate only and the
// source row on the other (swapped: the column on the target row), so each
// target column and row gets one plan along its source axis; the band
// planner then cuts the target into bands of rows that fit the budget and
// read their part of the source once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "source/jobs/file_turn/turn_geometry.h"

namespace file_turn {

enum class Sample : uint8_t { kWhite, kCopy, kBlend };

// How one target row or column samples the source along the one source
// axis it decides. A pixel is white when either of its two plans is, a
// copy of one source pixel when either is a copy, else a blend.
struct AxisPlan {
    int source;     // the source row or column read
    Sample sample;
    bool half;      // a blend midway to the next source row or column
};

// Target columns begin .. end - 1 that share one plan but for the source.
struct Run {
    int begin;
    int end;
    Sample sample;
    bool half;
};

// Target rows first .. last - 1 and the rectangle of the source they read
// (rows and columns low .. high; none when low > high).
struct Band {
    int first;
    int last;
    int row_low;
    int row_high;
    int column_low;
    int column_high;
    bool reads() const { return row_low <= row_high && column_low <= column_high; }
    size_t stride(int bytes_per_pixel) const {
        return static_cast<size_t>(column_high - column_low + 1) * static_cast<size_t>(bytes_per_pixel);
    }
    size_t bytes(int bytes_per_pixel) const {
        return reads() ? static_cast<size_t>(row_high - row_low + 1) * stride(bytes_per_pixel) : 0;
    }
};

// Output rows of a band that is not swapped: they and the source rows they
// read (one more) stay in the second-level cache between read and write.
constexpr int kTileRows = 32;
// A swapped band fills its target columns in groups of kTileColumns from a
// chunk of at most kChunkRows source rows (a group reads one row more than
// it has columns at scale 1). The rows of the chunk it crosses stay in the
// first-level cache from one target row to the next.
constexpr int kTileColumns = 64;
constexpr int kChunkRows = 72;
constexpr size_t kLine = 64;  // bytes in a cache line

// The axis plans of a turn, and the target columns that read the source,
// begin .. end - 1; ascend: their source rows (swapped) or columns grow
// with the target column.
struct AxisPlans {
    bool swapped = false;
    std::vector<AxisPlan> column_axis;  // per target column
    std::vector<AxisPlan> row_axis;     // per target row
    std::vector<Run> column_runs;
    int read_columns_begin = 0;
    int read_columns_end = 0;
    bool columns_ascend = true;
};

// False when the turn is not by whole quarters, or when its plans would
// not give the very values the transform gives per pixel.
bool plan_axes(const TurnGeometry& geometry, AxisPlans* plans);

struct BandPlan {
    int block_rows = 0;        // output rows of a band that is not swapped
    int chunk_rows = 0;        // source rows read at a time by a swapped band
    size_t output_stride = 0;  // bytes from one output row to the next in the block
    std::vector<Band> bands;
};

BandPlan plan_bands(const TurnGeometry& geometry, const AxisPlans& plans, uint64_t budget);

}  // namespace file_turn

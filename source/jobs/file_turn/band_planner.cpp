#include "source/jobs/file_turn/band_planner.h"

#include <algorithm>
#include <limits>

namespace file_turn {

// The plans give the very values the transform gives per pixel: with cos
// or sin exactly 0 the products that mix the axes are exactly 0. False
// when the turn is not by whole quarters.
bool plan_axes(const TurnGeometry& g, AxisPlans* plans) {
    AxisPlans& axes = *plans;
    axes.swapped = g.transform.cos_angle() == 0.0f;
    if (g.transform.cos_angle() != 0.0f && g.transform.sin_angle() != 0.0f)
        return false;
    bool exact = true;
    auto plan = [&](int px, int py, bool source_column) {
        int sx = 0;
        int sy = 0;
        int ix = 0;
        int iy = 0;
        float fx = 0.0f;
        float fy = 0.0f;
        g.transform.MapNearest(px, py, &sx, &sy);
        g.transform.MapBilinear(px, py, &ix, &iy, &fx, &fy);
        const int size = source_column ? g.source_width : g.source_height;
        if (!g.bilinear) {
            const int s = source_column ? sx : sy;
            if (s < -1 || s > size)
                return AxisPlan{0, Sample::kWhite, false};
            return AxisPlan{std::clamp(s, 0, size - 1), Sample::kCopy, false};
        }
        const int cell = source_column ? ix : iy;
        const float fraction = source_column ? fx : fy;
        if (fraction != 0.0f && fraction != 0.5f)
            exact = false;
        if (cell < -1 || cell >= size)
            return AxisPlan{0, Sample::kWhite, false};
        if (cell < 0 || cell + 1 >= size)
            return AxisPlan{std::max(cell, 0), Sample::kCopy, false};
        return AxisPlan{cell, Sample::kBlend, fraction != 0.0f};
    };
    axes.column_axis.resize(static_cast<size_t>(g.width));
    axes.row_axis.resize(static_cast<size_t>(g.height));
    for (int x = 0; x < g.width; ++x)
        axes.column_axis[static_cast<size_t>(x)] = plan(g.sample_x[static_cast<size_t>(x)], g.sample_y[0], !axes.swapped);
    for (int y = 0; y < g.height; ++y)
        axes.row_axis[static_cast<size_t>(y)] = plan(g.sample_x[0], g.sample_y[static_cast<size_t>(y)], axes.swapped);
    // The columns that read lie together, their sources in one order, so
    // that a band can read the source front to back.
    axes.read_columns_begin = 0;
    while (axes.read_columns_begin < g.width &&
           axes.column_axis[static_cast<size_t>(axes.read_columns_begin)].sample == Sample::kWhite)
        ++axes.read_columns_begin;
    axes.read_columns_end = g.width;
    while (axes.read_columns_end > axes.read_columns_begin &&
           axes.column_axis[static_cast<size_t>(axes.read_columns_end - 1)].sample == Sample::kWhite)
        --axes.read_columns_end;
    axes.columns_ascend = axes.read_columns_end - axes.read_columns_begin < 2 ||
                       axes.column_axis[static_cast<size_t>(axes.read_columns_begin)].source <=
                           axes.column_axis[static_cast<size_t>(axes.read_columns_end - 1)].source;
    for (int x = axes.read_columns_begin + 1; x < axes.read_columns_end; ++x) {
        const AxisPlan& before = axes.column_axis[static_cast<size_t>(x - 1)];
        const AxisPlan& here = axes.column_axis[static_cast<size_t>(x)];
        if (here.sample == Sample::kWhite || (axes.columns_ascend ? here.source < before.source : here.source > before.source))
            exact = false;
    }
    axes.column_runs.clear();
    for (int x = 0; x < g.width; ++x) {
        const AxisPlan& p = axes.column_axis[static_cast<size_t>(x)];
        if (!axes.column_runs.empty() && axes.column_runs.back().sample == p.sample && axes.column_runs.back().half == p.half)
            axes.column_runs.back().end = x + 1;
        else
            axes.column_runs.push_back(Run{x, x + 1, p.sample, p.half});
    }
    return exact;
}

// Bands of target rows that fit the budget. A band of a swapped turn
// keeps all its output rows and reads the source in file order, a chunk
// of rows at a time, each chunk only as wide as the band's source columns;
// otherwise a band is one block of output rows and the source rows it
// needs. Either way each band reads its part of the source once.
BandPlan plan_bands(const TurnGeometry& g, const AxisPlans& axes, uint64_t budget) {
    BandPlan plan;
    const uint64_t row_bytes = static_cast<uint64_t>(g.target_row_bytes);
    const auto bpp = g.bytes_per_pixel;
    const uint64_t source_row_bytes = uint64_t{static_cast<uint32_t>(g.source_width)} * static_cast<uint32_t>(bpp);
    plan.block_rows = static_cast<int>(std::clamp<uint64_t>(budget / 2 / row_bytes, 1, kTileRows));
    // A swapped band's rows start on cache lines, so that its groups of
    // columns fill whole lines and never share one.
    plan.output_stride = axes.swapped ? (static_cast<size_t>(row_bytes) + kLine - 1) / kLine *
                                      kLine
                                : static_cast<size_t>(row_bytes);
    plan.chunk_rows = static_cast<int>(std::clamp<uint64_t>(budget / 4 / source_row_bytes, 2, kChunkRows));
    // What the column plans read along their source axis, for every band.
    int fixed_low = std::numeric_limits<int>::max();
    int fixed_high = -1;
    for (const AxisPlan& p : axes.column_axis) {
        if (p.sample == Sample::kWhite)
            continue;
        fixed_low = std::min(fixed_low, p.source);
        fixed_high = std::max(fixed_high, p.source + (p.sample == Sample::kBlend && p.half ? 1 : 0));
    }
    auto band_of = [&](int first, int last, int low, int high) {
        return axes.swapped ? Band{first, last, fixed_low, fixed_high, low, high}
                         : Band{first, last, low, high, fixed_low, fixed_high};
    };
    auto too_big = [&](const Band& band) {
        if (axes.swapped)
            return static_cast<uint64_t>(band.last - band.first) * plan.output_stride +
                       static_cast<uint64_t>(plan.chunk_rows) * band.stride(bpp) >
                   budget;
        return band.last - band.first > plan.block_rows ||
               uint64_t{static_cast<uint32_t>(plan.block_rows)} * row_bytes + band.bytes(bpp) > budget;
    };
    plan.bands.clear();
    int first = 0;
    int low = std::numeric_limits<int>::max();
    int high = -1;
    for (int y = 0; y < g.height; ++y) {
        const AxisPlan& p = axes.row_axis[static_cast<size_t>(y)];
        int row_low = low;
        int row_high = high;
        if (p.sample != Sample::kWhite) {
            row_low = p.source;
            row_high = p.source + (p.sample == Sample::kBlend && p.half ? 1 : 0);
        }
        if (y > first && too_big(band_of(first, y + 1, std::min(low, row_low), std::max(high, row_high)))) {
            plan.bands.push_back(band_of(first, y, low, high));
            first = y;
            low = std::numeric_limits<int>::max();
            high = -1;
        }
        if (p.sample != Sample::kWhite) {
            low = std::min(low, row_low);
            high = std::max(high, row_high);
        }
    }
    plan.bands.push_back(band_of(first, g.height, low, high));
    return plan;
}

}  // namespace file_turn

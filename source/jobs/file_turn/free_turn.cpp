#include "source/jobs/file_turn/free_turn.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/win/fd_io.h"
#include "source/jobs/file_turn/free_sampler.h"
#include "source/jobs/file_turn/memory_budget.h"
#include "source/jobs/file_turn/row_window.h"
#include "source/jobs/tone/q_memory.h"
#include "source/twain/text/text_ids.h"

namespace file_turn {
namespace {

// The widest tile the loop works on. A turned tile reads one pixel from
// each of as many source rows as it is wide; kept this narrow, those rows'
// cache lines and pages stay cached from one target row to the next. The
// row window is still sized for the budget's tiles, which hold these.
constexpr int kCacheTileWidth = 64;

// The smallest and largest source row the tile's corners sample, with a
// row to spare on each side (two for bilinear sampling, which also reads
// the row below).
void plan_tile(const TurnGeometry& g, int x0, int x1, int y0, int y1, int* first, int* last) {
    const CRotateTransform& transform = g.transform;
    const int xs[2] = {g.sample_x[static_cast<size_t>(x0)], g.sample_x[static_cast<size_t>(x1 - 1)]};
    const int ys[2] = {g.sample_y[static_cast<size_t>(y0)], g.sample_y[static_cast<size_t>(y1 - 1)]};
    int low = std::numeric_limits<int>::max();
    int high = std::numeric_limits<int>::min();
    for (int px : xs) {
        for (int py : ys) {
            int sx = 0;
            int sy = 0;
            transform.MapNearest(px, py, &sx, &sy);
            low = std::min(low, sy);
            high = std::max(high, sy);
        }
    }
    const int margin = g.bilinear ? 2 : 1;
    *first = low - margin;
    *last = high + margin;
}

}  // namespace

int lay_out_free_turn(const TurnGeometry& g, uint64_t budget, FreeLayout* layout) {
    const double per_row =
        static_cast<double>(g.row_bytes) * 1.6 * g.y_divisor / g.scale + static_cast<double>(g.target_row_bytes);
    const double rows = static_cast<double>(budget) / per_row;
    if (!(rows >= 2.0))
        return text::kTextMemoryLow;
    int band = rows > g.height ? g.height + 1 : static_cast<int>(rows);
    int tile_width = 0;
    if (g.height < band) {
        band = g.height;
        tile_width = g.width;
    } else {
        tile_width = std::min(band, g.width);
    }
    const double m = std::max(static_cast<double>(g.scale) * band / g.x_divisor,
                              static_cast<double>(g.scale) * tile_width / g.y_divisor);
    const double wanted = std::ceil(m * 1.5 + (g.bilinear ? 2.0 : 0.0));
    int slots = wanted >= g.source_height ? g.source_height : static_cast<int>(wanted);
    // The rows a tile needs must fit the window whatever the angle: the
    // widest span over all tiles sets the floor.
    for (int y0 = 0; y0 < g.height; y0 += band) {
        const int y1 = std::min(y0 + band, g.height);
        for (int x0 = 0; x0 < g.width; x0 += tile_width) {
            int first = 0;
            int last = 0;
            plan_tile(g, x0, std::min(x0 + tile_width, g.width), y0, y1, &first, &last);
            first = std::max(first, 0);
            last = std::min(last, g.source_height - 1);
            if (last >= first)
                slots = std::max(slots, last - first + 1);
        }
    }
    layout->band = band;
    layout->slots = std::clamp(slots, 1, g.source_height);
    layout->tile_width = std::min(tile_width, kCacheTileWidth);
    return kTurnDone;
}

int run_free_turn(const TurnGeometry& g, const FreeLayout& layout, HANDLE source, int target_fd,
                  TurnProgress& progress) {
    const uint64_t cache_bytes = uint64_t{static_cast<uint32_t>(layout.slots)} * static_cast<uint32_t>(g.row_bytes);
    const uint64_t band_bytes =
        uint64_t{static_cast<uint32_t>(layout.band)} * static_cast<uint32_t>(g.target_row_bytes);
    const uint64_t block_bytes = cache_bytes + band_bytes;
    const uint64_t table_bytes = uint64_t{static_cast<uint32_t>(layout.slots)} * sizeof(RowSlot);
    if (block_bytes > std::numeric_limits<DWORD>::max() || table_bytes > std::numeric_limits<DWORD>::max())
        return text::kTextMemoryLow;
    QMemory block(static_cast<DWORD>(block_bytes), GMEM_MOVEABLE | GMEM_ZEROINIT);
    QMemory table(static_cast<DWORD>(table_bytes), GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (block.GetData() == nullptr || table.GetData() == nullptr)
        return text::kTextMemoryLow;
    auto* cache = static_cast<uint8_t*>(block.GetData());
    // A tile's rows walk down the row cache a page or more apart, and the
    // next tile walks down the same pages again.
    advise_huge_pages(cache, cache_bytes);
    auto* slots = static_cast<RowSlot*>(table.GetData());
    for (int i = 0; i < layout.slots; ++i)
        slots[i] = RowSlot{-1, cache + static_cast<size_t>(i) * static_cast<size_t>(g.row_bytes)};
    uint8_t* const band_buffer = cache + cache_bytes;
    RowSource rows(source, g.row_bytes, g.source_height);
    rows.attach(slots, layout.slots);
    const FreeSampler sampler(g);

    const int tiles_per_band = (g.width + layout.tile_width - 1) / layout.tile_width;
    const double steps = static_cast<double>(g.height) * tiles_per_band;
    const size_t target_row_bytes = static_cast<size_t>(g.target_row_bytes);
    int step = 0;
    for (int y0 = 0; y0 < g.height; y0 += layout.band) {
        const int y1 = std::min(y0 + layout.band, g.height);
        for (int x0 = 0; x0 < g.width; x0 += layout.tile_width) {
            const int x1 = std::min(x0 + layout.tile_width, g.width);
            int first = 0;
            int last = 0;
            plan_tile(g, x0, x1, y0, y1, &first, &last);
            if (!rows.load(first, last))
                return text::kTextMsgErrorReadFile;
            for (int y = y0; y < y1; ++y) {
                if (!progress.step(step++, steps))
                    return kTurnAborted;
                uint8_t* out = band_buffer + static_cast<size_t>(y - y0) * target_row_bytes +
                               static_cast<size_t>(x0) * static_cast<size_t>(g.bytes_per_pixel);
                sampler.sample_row(x0, x1, y, out, rows);
            }
        }
        if (platform::write_fully(target_fd, band_buffer, static_cast<size_t>(y1 - y0) * target_row_bytes).error != 0)
            return text::kTextMsgErrorWriteFile;
    }
    return kTurnDone;
}

}  // namespace file_turn
